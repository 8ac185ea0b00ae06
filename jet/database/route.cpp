#include "database.h"
#include "state.h"

#include "jet/file/case_fold.h"
#include "jet/read/catalog.h"
#include "jet/index/index.h"
#include "jet/index/index_lookup.h"
#include "jet/read/name_match.h"
#include "jet/file/page_reader.h"
#include "jet/read/table_definition.h"
#include "jet/read/table_rows.h"
#include "jet/file/text.h"
#include "jet/read/usage_map.h"
#include "jet/read/value_decode.h"

#include <algorithm>
#include <array>

namespace jet {

namespace {

// Compares one row's key column with the look-up's value, as the scan does.
class RowMatcher {
public:
    RowMatcher(const ColumnInfo& key, std::u16string_view value, std::optional<NumberParameter> number,
               TextEncoding encoding)
        : key_(key), folded_(foldCase(value)), text_(value, encoding), number_(std::move(number)) {}

    Result<bool> matches(PageReader& pages, const RowView& row, std::uint32_t page) const {
        if (key_.type == ColumnType::Text) {
            // The fast path: compare the stored bytes, decode nothing else.
            const auto stored = row.bytes(key_);
            return stored && text_.matches(*stored);
        }
        return decodedMatches(pages, row, page);
    }

private:
    Result<bool> decodedMatches(PageReader& pages, const RowView& row, std::uint32_t page) const {
        auto v = decodeValue(pages, key_, row, page);
        if (auto* err = std::get_if<Error>(&v))
            return *err;
        const auto& value = std::get<Value>(v);
        if (value.isNull())
            return false;
        if (number_)
            return numberEquals(value, *number_);
        return foldCase(value.text) == folded_;
    }

    const ColumnInfo& key_;
    std::u16string folded_;
    TextMatcher text_;
    std::optional<NumberParameter> number_;
};

// The key an entry holds for a value, when its characters have known codes.
std::optional<IndexKey> keyOfValue(const Value& value, const ColumnInfo& key, TextKeyLayout layout) {
    if (value.isNull())
        return nullIndexKey();
    if (key.type == ColumnType::Text)
        return textIndexKey(value.text, layout);
    if (key.type == ColumnType::Long) {
        const auto n = readNumberParameter(std::u16string(value.exact.begin(), value.exact.end()));
        if (!n)
            return std::nullopt;
        return numberKeyPrefix(key.type, *n).bytes;
    }
    if (key.type == ColumnType::Double && value.kind == Value::Kind::Double)
        return doubleIndexKey(value.number);
    return std::nullopt;
}

// The key an entry should hold for the row's value, when its characters have known codes.
std::optional<IndexKey> expectedKey(PageReader& pages, const ColumnInfo& key, const RowView& row,
                                    std::uint32_t page) {
    auto v = decodeValue(pages, key, row, page);
    if (std::holds_alternative<Error>(v))
        return std::nullopt;
    return keyOfValue(std::get<Value>(v), key, pages.format().textKeys);
}

// Whether an entry's key stands for the row's key: on an index over one column it is that key
// exactly, so that an entry which runs into the next (a lost entry-mask bit) does not pass; on
// one over more columns it begins with it.
bool keyAgrees(Bytes entryKey, const IndexKey& rowKey, const IndexInfo& index) {
    if (index.columns.size() == 1)
        return std::equal(entryKey.begin(), entryKey.end(), rowKey.begin(), rowKey.end());
    return entryKeyStartsWith(entryKey, rowKey);
}

// What an index search came to.
struct IndexAnswer {
    enum class Kind { Found, Miss, Unusable, Damaged } kind = Kind::Unusable;
    RowPages pages; // Found: the row's pages
    std::optional<RowView> row;
    std::uint32_t page = 0;
    std::string why; // Unusable
    Error failure;   // Damaged
};

// The failure when an entry names what the table does not hold there: for the value, or for
// one beside it.
Error contradiction(const IndexEntry& entry, const std::string& what, const char* forWhat = "the value") {
    return damaged(entry.page, "index page " + std::to_string(entry.leaf) + " names row " +
                                   std::to_string(entry.row) + " of data page " + std::to_string(entry.page) +
                                   " for " + forWhat + ", " + what);
}

// A failure met on the row an entry names, with the index page that named it.
Error onEntryRow(Error e, const IndexEntry& entry) {
    e.detail += " (the row index page " + std::to_string(entry.leaf) + " names for the value)";
    return e;
}

// Checks an entry against its row: the row is live and holds the value the key encodes.
// nullopt: the value cannot be encoded, so the entry says nothing either way.
std::optional<bool> entryAgrees(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                                const ColumnInfo& key, const IndexEntryView& entry) {
    RowPages buffers;
    std::uint32_t at = 0;
    auto row = readRowAt(pages, table, entry.page, entry.row, buffers, at);
    if (std::holds_alternative<Error>(row) || !std::get<std::optional<RowView>>(row))
        return false;
    const auto expected = expectedKey(pages, key, *std::get<std::optional<RowView>>(row), at);
    if (!expected)
        return std::nullopt;
    return keyAgrees(entry.key, *expected, index);
}

// Whether x's row comes before y's in the order the scan meets rows: page order, then row order.
bool inRowOrder(const IndexEntry& x, const IndexEntry& y) {
    return x.page != y.page ? x.page < y.page : x.row < y.row;
}

// What the checks below read whatever the rows hold, asked for at once: the rows of the entries
// around the wanted ones, then the first wanted row and the map page that must name its page,
// or for a miss the leaves beside the range; with them `also`, a page the walk reads next. Over
// a share that is one round trip, not one a page.
void readAhead(PageReader& pages, const TableInfo& table, const IndexRange& range, std::uint32_t also) {
    std::array<std::uint32_t, 6> wanted{};
    std::size_t count = 0;
    if (also != 0)
        wanted[count++] = also;
    for (const IndexEntry& e : range.around)
        wanted[count++] = e.page;
    if (!range.matches.empty()) {
        const std::uint32_t first = std::min_element(range.matches.begin(), range.matches.end(), inRowOrder)->page;
        wanted[count++] = first;
        if (const auto map = usageMapPageFor(pages, table.usageMap, first))
            wanted[count++] = *map;
    } else {
        if (!range.previousRead && range.firstPrevious != 0)
            wanted[count++] = range.firstPrevious;
        if (range.lastNext != 0)
            wanted[count++] = range.lastNext;
    }
    pages.readAhead(std::span(wanted.data(), count));
}

void searchIndex(PageReader& pages, const TableInfo& table, const IndexInfo& index, const ColumnInfo& key,
                 const IndexKey& prefix, std::u16string_view value, const RowMatcher& matcher,
                 IndexAnswer& answer) {
    answer.kind = IndexAnswer::Kind::Unusable;
    auto found = findIndexRange(pages, table, index, prefix, [&](const IndexRange& sofar, std::uint32_t next) {
        readAhead(pages, table, sofar, next);
    });
    if (auto* e = std::get_if<Error>(&found)) {
        answer.why = "the index is damaged: " + e->detail;
        return;
    }
    auto& range = std::get<IndexRange>(found);
    // The scan meets rows in page order, then row order: the first live match in that order.
    std::sort(range.matches.begin(), range.matches.end(), inRowOrder);
    readAhead(pages, table, range, 0);
    // Every entry for the value must lead to a live row of the table that holds what its key
    // says before any is taken: a garbled pointer sorts anywhere in row order, and the row it
    // stood for may come before the row a sound entry names. An entry that does not is damage,
    // whatever a scan would find: a row that lost its page, its slot, its flags or its value is
    // one the scan cannot see either.
    const TextKeyLayout layout = pages.format().textKeys;
    RowPages checked;
    const auto fail = [&](Error e) {
        answer.kind = IndexAnswer::Kind::Damaged;
        answer.failure = std::move(e);
        answer.row.reset();
    };
    for (const IndexEntry& e : range.matches) {
        if (e.page >= pages.pageCount())
            return fail(contradiction(e, "which lies past the end of the file"));
        RowPages& buffers = answer.row ? checked : answer.pages;
        std::uint32_t at = 0;
        auto row = readRowAt(pages, table, e.page, e.row, buffers, at);
        if (auto* err = std::get_if<Error>(&row))
            return fail(onEntryRow(*err, e));
        const auto& view = std::get<std::optional<RowView>>(row);
        if (!view)
            return fail(contradiction(e, "which is no live row of the table (not a data page of it, a row "
                                         "missing or deleted)"));
        // The scan meets only rows on the pages the table's usage map names.
        auto mapped = usageMapHolds(pages, table.usageMap, e.page);
        if (auto* err = std::get_if<Error>(&mapped))
            return fail(*err);
        if (!std::get<bool>(mapped))
            return fail(contradiction(e, "on a page the table's usage map does not name"));
        auto matches = matcher.matches(pages, *view, at);
        if (auto* err = std::get_if<Error>(&matches))
            return fail(onEntryRow(*err, e));
        auto decoded = decodeValue(pages, key, *view, at);
        if (auto* err = std::get_if<Error>(&decoded))
            return fail(onEntryRow(*err, e));
        const Value& stored = std::get<Value>(decoded);
        const bool matched = std::get<bool>(matches);
        if (const auto expected = keyOfValue(stored, key, layout)) {
            if (!keyAgrees(e.key, *expected, index))
                return fail(contradiction(e, "and the row holds another value"));
            // A value of known codes has the key of exactly the values it equals: one that has
            // the key and yet does not match reads as two values (its stored bytes and their
            // text disagree, such as a length one byte too long).
            if (!matched)
                return fail(contradiction(e, "and the row's value does not read as one value"));
        } else if (!matched) {
            // Another value with the same codes is passed over where its entry is not the
            // value's own key: on Jet 4.0 the marks after the codes tell them apart ("-1" for 1:
            // the hyphen adds only marks), so an entry of the value's own key leads to a row of
            // the value, or to one that changed under it. Jet 3 keys carry no marks for the
            // characters that share codes (a tab and a space, a superscript 3 and 3): there the
            // codes are all the entry says.
            const bool ownKey =
                layout == TextKeyLayout::Jet4 && keyAgrees(e.key, *textIndexKey(value, layout), index);
            if (ownKey || stored.kind != Value::Kind::Text || !onlyMarksApart(stored.text, value, layout))
                return fail(contradiction(e, "and the row holds another value"));
        }
        if (matched && !answer.row) {
            answer.row = *view;
            answer.page = at;
        }
    }
    // The neighbours of the wanted keys stand for the index as a whole: their rows must exist
    // and hold what their keys say. One that does not is an entry whose key changed (perhaps
    // one of the value's) or a row that changed under it, a page of the table written over
    // with another (then a scan meets rows twice or in another order and may answer another
    // row of the value): damage either way, which the look-up reports.
    for (const IndexEntry& e : range.around) {
        if (entryAgrees(pages, table, index, key, e.view()) == false)
            return fail(contradiction(e, "and the row does not hold it", "a value beside the one looked up"));
    }
    if (answer.row) {
        answer.kind = IndexAnswer::Kind::Found;
        return;
    }
    // A miss is believed only where the tree around it is what a correct one is.
    if (Error e = checkRangeNeighbours(pages, table, range)) {
        answer.why = "the index is damaged: " + e.detail;
        return;
    }
    answer.kind = IndexAnswer::Kind::Miss;
}

} // namespace

Result<std::optional<Row>> Database::findFirst(std::u16string_view tableName, std::u16string_view columnName,
                                               std::u16string_view value,
                                               std::span<const std::u16string> wanted, std::stop_token stop) {
    const unsigned reopened = d ? d->reopened : 0;
    auto found = findFirstOnce(tableName, columnName, value, wanted, stop);
    if (auto* e = std::get_if<Error>(&found); e && reopenIfChanged(*e)) {
        found = findFirstOnce(tableName, columnName, value, wanted, stop);
        if (auto* again = std::get_if<Error>(&found); again && again->detail.find(kChangedWhileRead) == std::string::npos)
            again->detail += kChangedWhileRead;
    }
    if (d && d->reopened != reopened)
        d->route.fileChanged = true; // here, or in the table read on the way
    return found;
}

Result<std::optional<Row>> Database::findFirstOnce(std::u16string_view tableName, std::u16string_view columnName,
                                                   std::u16string_view value,
                                                   std::span<const std::u16string> wanted, std::stop_token stop) {
    if (d)
        d->route = {};
    auto t = tableWithColumn(tableName, columnName);
    if (auto* e = std::get_if<Error>(&t))
        return *e;
    const TableInfo& info = *std::get<const TableInfo*>(t);
    const ColumnInfo* key = findColumn(info, columnName);
    std::optional<NumberParameter> number;
    if (isNumberColumn(key->type)) {
        number = readNumberParameter(value);
        if (!number)
            return Error{ErrorKind::WrongColumnType, 0, "type mismatch: the value is not a number"};
    } else if (key->type != ColumnType::Text && key->type != ColumnType::Memo) {
        return Error{ErrorKind::WrongColumnType, 0, "the column holds neither text nor numbers"};
    }
    std::vector<const ColumnInfo*> columns;
    for (const auto& name : wanted) {
        const ColumnInfo* c = findColumn(info, name);
        if (!c)
            return Error{ErrorKind::NoSuchColumn, 0, "no such column"};
        columns.push_back(c);
    }

    const RowMatcher matcher(*key, value, number, d->pages.text());
    std::optional<Row> found;
    Error failed;
    const auto decodeMatch = [&](const RowView& row, std::uint32_t page) {
        Row out;
        for (const ColumnInfo* c : columns) {
            auto v = decodeValue(d->pages, *c, row, page);
            if (auto* err = std::get_if<Error>(&v)) {
                failed = *err;
                return;
            }
            out.push_back(std::move(std::get<Value>(v)));
        }
        found = std::move(out);
    };

    if (stop.stop_requested())
        return Error{ErrorKind::Cancelled, 0, "stopped"};
    SearchRoute& route = d->route;
    const IndexChoice choice = d->useIndexes ? chooseIndex(d->pages.format(), info, *key)
                                             : IndexChoice{nullptr, {}, "asked to scan"};
    route.scanReason = choice.whyNot;
    if (choice.index) {
        const KeyPrefix prefix =
            number ? numberKeyPrefix(key->type, *number) : textKeyPrefix(value, d->pages.format().textKeys);
        route.scanReason = prefix.whyNot;
        if (prefix.bytes) {
            IndexAnswer answer;
            searchIndex(d->pages, info, *choice.index, *key, *prefix.bytes, value, matcher, answer);
            route.scanReason = answer.why;
            if (answer.kind == IndexAnswer::Kind::Damaged) {
                route.index = choice.index->name;
                return answer.failure;
            }
            if (answer.kind == IndexAnswer::Kind::Found) {
                route.index = choice.index->name;
                decodeMatch(*answer.row, answer.page);
                if (failed)
                    return failed;
                return found;
            }
            if (answer.kind == IndexAnswer::Kind::Miss) {
                if (missTrusted(info, *choice.index)) {
                    route.index = choice.index->name;
                    return std::optional<Row>();
                }
                route.scanReason = "the index's stored counts differ from the row count, so a miss is "
                                   "confirmed by a scan";
                route.missConfirmed = true;
            }
        }
    }

    std::uint64_t rows = 0;
    const Error e = scanRows(
        d->pages, info,
        [&](const RowView& row, std::uint32_t page) {
            ++rows;
            auto m = matcher.matches(d->pages, row, page);
            if (auto* err = std::get_if<Error>(&m)) {
                failed = *err;
                return false;
            }
            if (!std::get<bool>(m))
                return true;
            decodeMatch(row, page);
            return false;
        },
        stop);
    if (failed)
        return failed;
    if (e)
        return e;
    // A miss is believed only when the scan met every row the definition counts: fewer are rows
    // it could not see (its usage map lost pages or names another table's, a page passed over
    // that was the table's, a row count lowered).
    if (!found && rows < info.storedRowCount)
        return damaged(info.definitionPage, "the table's definition counts " + std::to_string(info.storedRowCount) +
                                                " rows and its pages hold " + std::to_string(rows) +
                                                ": rows are lost");
    return found;
}

Result<LookupPlan> Database::lookupPlan(std::u16string_view tableName, std::u16string_view columnName) {
    auto t = tableWithColumn(tableName, columnName);
    if (auto* e = std::get_if<Error>(&t))
        return *e;
    const TableInfo& info = *std::get<const TableInfo*>(t);
    const ColumnInfo* key = findColumn(info, columnName);
    LookupPlan plan;
    auto mapped = readUsageMap(d->pages, info.usageMap);
    if (auto* e = std::get_if<Error>(&mapped))
        return *e;
    plan.scanBytes = std::get<std::vector<std::uint32_t>>(mapped).size() * d->pages.pageSize();
    const IndexChoice choice = chooseIndex(d->pages.format(), info, *key);
    plan.why = choice.why;
    plan.whyNot = choice.whyNot;
    if (!choice.index)
        return plan;
    // The first entries stand for the index as a whole, as the neighbours do in a look-up.
    constexpr int kCheckedEntries = 3;
    int checked = 0;
    bool agrees = true;
    const Error e = jet::forEachIndexEntry(d->pages, info, *choice.index, [&](const IndexEntryView& entry) {
        const auto ok = entryAgrees(d->pages, info, *choice.index, *key, entry);
        if (ok == false)
            agrees = false;
        return agrees && ++checked < kCheckedEntries;
    });
    if (e) {
        plan.why = LookupPlan::WhyNot::Damaged;
        plan.whyNot = "the index is damaged: " + e.detail;
        plan.damagedPage = e.page;
        return plan;
    }
    if (!agrees) {
        plan.why = LookupPlan::WhyNot::Mismatch;
        plan.whyNot = "an index entry does not match its row";
        return plan;
    }
    plan.index = choice.index->name;
    plan.missTrusted = missTrusted(info, *choice.index);
    return plan;
}

} // namespace jet
