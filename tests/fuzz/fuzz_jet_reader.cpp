// Open + list + scan + look-up on arbitrary bytes: whatever the bytes, the reader must return
// a value (an Error or data) without a crash, undefined behaviour or an endless loop, and a
// look-up through an index must give the scan's answer (or a failure, or say why it scanned).

#include "jet/database/database.h"
#include "jet/index/index_key.h"
#include "jet/read/name_match.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace {

// Keeps one input's work small enough for many executions a second.
constexpr std::size_t kMaxTables = 8;
constexpr std::size_t kMaxRows = 5000;
constexpr std::size_t kMaxEntries = 5000;
constexpr std::size_t kMaxSampled = 8; // values of a table looked up, besides its last row's

bool sameValue(const jet::Value& a, const jet::Value& b) {
    return a.kind == b.kind && a.text == b.text && a.exact == b.exact && a.boolean == b.boolean &&
           a.binary == b.binary &&
           (a.number == b.number || (a.number != a.number && b.number != b.number));
}

// Whether every entry of the index whose key begins with the text value's is the value's own
// key: then a row the scan finds before the index's is one the index lists under another key
// (a row's bytes changed under an entry elsewhere), which no look-up through the index can see
// without reading the whole table.
bool indexSoundForValue(jet::Database& db, std::u16string_view table, std::u16string_view column,
                        std::u16string_view value) {
    const jet::Format* format = jet::formatOf(db.header().version);
    auto info = db.table(table);
    const auto* t = std::get_if<jet::TableInfo>(&info);
    if (!format || !t)
        return false;
    const jet::ColumnInfo* c = jet::findColumn(*t, column);
    if (!c || c->type != jet::ColumnType::Text)
        return false;
    const auto prefix = jet::textMatchPrefix(value, format->textKeys);
    const auto key = jet::textIndexKey(value, format->textKeys);
    if (!prefix || !key)
        return false;
    bool sound = true;
    std::size_t entries = 0;
    const jet::Error e = db.forEachIndexEntry(*t, db.lastRoute().index, [&](std::span<const std::uint8_t> k,
                                                                            std::uint32_t, std::uint8_t) {
        if (k.size() >= prefix->size() && std::equal(prefix->begin(), prefix->end(), k.begin()))
            sound = sound && std::equal(k.begin(), k.end(), key->begin(), key->end());
        else if (std::lexicographical_compare(prefix->begin(), prefix->end(), k.begin(), k.end()))
            return false; // past the value's entries
        return ++entries < kMaxEntries;
    });
    return sound && !e && entries < kMaxEntries;
}

// The key a value has in an ascending index over its column alone, where its codes are known.
std::optional<jet::IndexKey> columnKey(const jet::Value& v, const jet::Format& format) {
    switch (v.kind) {
    case jet::Value::Kind::Null:
        return jet::nullIndexKey();
    case jet::Value::Kind::Text:
        return jet::textIndexKey(v.text, format.textKeys);
    case jet::Value::Kind::Double:
        return jet::doubleIndexKey(v.number);
    case jet::Value::Kind::Exact: {
        char* end = nullptr;
        const long long n = std::strtoll(v.exact.c_str(), &end, 10);
        if (*end != 0 || n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return jet::longIndexKey(std::int32_t(n));
    }
    default:
        return std::nullopt;
    }
}

// Whether the index the last look-up used holds an entry whose key no row's value has: a row's
// bytes changed under its entry. A value the table then holds in that row is one the index
// cannot find, and no look-up through it sees that without reading the whole table. A table
// that does not read whole, or holds values without known key codes, or an index that does not
// walk whole, cannot be judged: true.
bool rowChangedUnderIndex(jet::Database& db, std::u16string_view table, std::u16string_view column) {
    const jet::Format* format = jet::formatOf(db.header().version);
    auto info = db.table(table);
    const auto* t = std::get_if<jet::TableInfo>(&info);
    if (!format || !t)
        return false;
    const jet::ColumnInfo* c = jet::findColumn(*t, column);
    std::size_t at = 0;
    while (c && at < t->columns.size() && &t->columns[at] != c)
        ++at;
    const jet::IndexInfo* used = nullptr;
    for (const auto& index : t->indexes)
        if (index.name == db.lastRoute().index && !index.columns.empty())
            used = &index;
    if (!c || !used)
        return false;
    std::set<jet::IndexKey> keys;
    bool known = true;
    std::size_t rows = 0;
    if (db.scan(*t, [&](const jet::Row& row) {
            const auto key = at < row.size() ? columnKey(row[at], *format) : std::nullopt;
            known = known && key;
            if (key)
                keys.insert(*key);
            return known && ++rows < kMaxRows;
        }) ||
        !known || rows >= kMaxRows)
        return true;
    bool orphan = false;
    std::size_t entries = 0;
    const jet::Error e = db.forEachIndexEntry(*t, db.lastRoute().index, [&](std::span<const std::uint8_t> k,
                                                                            std::uint32_t, std::uint8_t) {
        // Over several columns an entry begins with its first column's key.
        orphan = used->columns.size() == 1
                     ? !keys.count(jet::IndexKey(k.begin(), k.end()))
                     : std::none_of(keys.begin(), keys.end(), [&](const jet::IndexKey& key) {
                           return key.size() <= k.size() && std::equal(key.begin(), key.end(), k.begin());
                       });
        return !orphan && ++entries < kMaxEntries;
    });
    // An index that does not walk whole (damaged away from the pages the look-up read) cannot be
    // judged either.
    return orphan || e;
}

// The index's answer against the scan's on the same bytes: the same row, none for none, or a
// failure. An index answer that differs from the scan's is a finding: a false "not found" (unless
// a row changed under the index), a row of another barcode, or another row of the barcode than
// the first (unless the index's own entries for the value are whole, or a row changed under the
// index). A look-up that fell back
// to the scan says why.
void lookUp(jet::Database& db, std::u16string_view table, std::u16string_view column,
            std::u16string_view value) {
    static const std::u16string wanted[] = {u"urun", u"satis"};
    db.setUseIndexes(false);
    const auto scanned = db.findFirst(table, column, value, wanted);
    db.setUseIndexes(true);
    const auto indexed = db.findFirst(table, column, value, wanted);
    (void)db.findFirst(table, column, value, {});
    if (db.lastRoute().index.empty())
        return; // scanned, for the reason the route gives
    const auto* s = std::get_if<std::optional<jet::Row>>(&scanned);
    const auto* i = std::get_if<std::optional<jet::Row>>(&indexed);
    if (!s || !i)
        return; // a failure either way is a clean answer
    if (s->has_value() != i->has_value()) {
        if (!s->has_value() || !rowChangedUnderIndex(db, table, column))
            std::abort();
        return;
    }
    if (s->has_value()) {
        bool same = (*s)->size() == (*i)->size();
        for (std::size_t k = 0; same && k < (*s)->size(); ++k)
            same = sameValue((**s)[k], (**i)[k]);
        // A row changed under its entry to the value, earlier in scan order, is one the index
        // cannot name either.
        if (!same && !indexSoundForValue(db, table, column, value) && !rowChangedUnderIndex(db, table, column))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // "password" opens the protected seeds; files without a password open with it as well.
    auto opened = jet::Database::openBytes(std::vector<std::uint8_t>(data, data + size), u"password");
    auto* db = std::get_if<jet::Database>(&opened);
    if (!db)
        return 0;
    lookUp(*db, u"urunler", u"barkod", u"0000000000007");
    lookUp(*db, u"urunler", u"barkod", u"0000000000099");
    (void)db->lookupPlan(u"urunler", u"barkod");

    auto names = db->tableNames();
    const auto* list = std::get_if<std::vector<std::u16string>>(&names);
    if (!list)
        return 0;
    for (std::size_t t = 0; t < list->size() && t < kMaxTables; ++t) {
        auto info = db->table((*list)[t]);
        const auto* table = std::get_if<jet::TableInfo>(&info);
        if (!table)
            continue;
        // Text values of each index's first column that the table holds (the first row's, those
        // of rows 2, 4, 8 ... and the last one's), to look up through the index and by scanning.
        struct Keyed {
            std::size_t column;
            std::vector<std::u16string> values;
            std::optional<std::u16string> last;
        };
        std::vector<Keyed> keyed;
        for (std::size_t i = 0; i < table->columns.size(); ++i)
            for (const auto& index : table->indexes)
                if (!index.columns.empty() && index.columns.front() == table->columns[i].number &&
                    table->columns[i].type == jet::ColumnType::Text) {
                    keyed.push_back({i, {}, {}});
                    break;
                }
        std::size_t rows = 0;
        (void)db->scan(*table, [&](const jet::Row& row) {
            for (const auto& v : row) {
                if (v.kind == jet::Value::Kind::DateTime)
                    (void)jet::formatDateTime(v.number);
            }
            for (Keyed& k : keyed) {
                if (k.column >= row.size() || row[k.column].kind != jet::Value::Kind::Text)
                    continue;
                if ((rows & (rows - 1)) == 0 && k.values.size() < kMaxSampled)
                    k.values.push_back(row[k.column].text);
                k.last = row[k.column].text;
            }
            return ++rows < kMaxRows;
        });
        for (const Keyed& k : keyed) {
            for (const auto& value : k.values)
                lookUp(*db, table->name, table->columns[k.column].name, value);
            if (k.last)
                lookUp(*db, table->name, table->columns[k.column].name, *k.last);
        }
        for (const auto& c : table->columns) {
            if (c.type == jet::ColumnType::Text || c.type == jet::ColumnType::Memo) {
                lookUp(*db, table->name, c.name, u"One");
                break;
            }
        }
        // Every index walked, and looked up through where its first column allows.
        for (const auto& index : table->indexes) {
            std::size_t entries = 0;
            (void)db->forEachIndexEntry(*table, index.name,
                                        [&](std::span<const std::uint8_t>, std::uint32_t, std::uint8_t) {
                                            return ++entries < kMaxEntries;
                                        });
            for (const auto& c : table->columns) {
                if (!index.columns.empty() && c.number == index.columns.front())
                    lookUp(*db, table->name, c.name, u"12");
            }
        }
    }
    return 0;
}
