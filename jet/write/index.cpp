/*
 * Turns index specifications and row keys into finished index pages and the definition bytes that
 * describe them. layoutIndexes checks the specifications and ties each to a column, and
 * indexKeysOf makes a row's keys, one an index, which IndexEntries gathers with the row pointers.
 * Once the entries are complete, writeIndexPages sorts them and builds the tree from the leaves
 * upwards. The root page and counts it returns go into the definition through writeIndexHeader and
 * writeIndexSections, for which the two size functions give the room needed.
 */
#include "index.h"

#include "jet/file/bytes.h"
#include "jet/index/index_key.h"
#include "jet/file/utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace jet {

namespace {

// At most this many indexes a table; Access allows 32.
constexpr std::size_t kMaxIndexes = 32;
constexpr std::size_t kMaxIndexNameLength = 64;
// What Access writes in the fields of an index description that readers do not interpret.
// Jet 4.0 holds it in 4 bytes before the column slots; Access 97 has no such field.
constexpr std::uint32_t kRealIndexUnknown = 0x0783;
constexpr std::uint8_t kNoCascade = 0x04;

// Must agree with indexKey, whose default case treats what is neither Text nor Long as a double; a
// type added here without a case there would be keyed as one.
bool indexable(ColumnType type) {
    return type == ColumnType::Text || type == ColumnType::Long || type == ColumnType::Double ||
           type == ColumnType::DateTime;
}

// Writes the low bytes of value, most significant first: 0x1234 in 3 bytes gives 00 12 34.
void putBigEndian(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

// One entry of a page being built: on a leaf a row's key and place, higher up the last entry of
// a child page and that page.
struct NodeEntry {
    // A view of key bytes owned by the index's entries, at every level of the tree, so those must
    // not change while pages are built.
    std::span<const std::uint8_t> key;
    std::uint32_t pointer = 0;
    // Stays 0 on a leaf, where it is not written.
    std::uint32_t child = 0;
};

// A half-open range of a level's entries, begin to end - 1; begin equal to end stands for an empty
// page.
struct PageSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t prefix = 0; // bytes every entry after the first leaves out
};

std::size_t commonPrefix(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    const auto n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The shared prefix as Access chooses it: what the keys of the page have in common, but never a
// whole key, none on a page of one entry, and no longer than the page's prefix field holds.
std::size_t pagePrefix(std::size_t common, std::size_t shortestKey, std::size_t count,
                       const Format::IndexPageLayout& layout) {
    // A one-byte field holds up to 255, a two-byte field up to 65535.
    const std::size_t fieldLimit = (std::size_t(1) << (8 * layout.prefixLengthSize)) - 1;
    // Taking one off the shortest key leaves every entry at least one byte of its own: keys that
    // share 5 bytes, the shortest 5 long, get a prefix of 4.
    return count < 2 ? 0 : std::min({common, shortestKey - 1, fieldLimit});
}

// Splits a level's entries into pages, each as full as its entries and their prefix allow.
std::vector<PageSpan> partition(const std::vector<NodeEntry>& entries, std::size_t pointerBytes,
                                const Format& format) {
    const std::size_t entrySpace = format.pageSize - format.indexPage.firstEntry;
    std::vector<PageSpan> pages;
    std::size_t begin = 0;
    while (begin < entries.size()) {
        // The first entry is taken without a size test, so each page holds at least one and the
        // outer loop moves on.
        const auto first = entries[begin].key;
        PageSpan page{begin, begin + 1, 0};
        std::size_t full = first.size() + pointerBytes;
        std::size_t common = first.size();
        std::size_t shortest = first.size();
        for (std::size_t j = begin + 1; j < entries.size(); ++j) {
            const auto key = entries[j].key;
            // Comparing with the first key is enough: bytes that each key shares with it are
            // shared by all of them.
            const auto nextCommon = std::min(common, commonPrefix(first, key));
            const auto nextShortest = std::min(shortest, key.size());
            const auto nextFull = full + key.size() + pointerBytes;
            const auto count = j - begin + 1;
            const auto prefix = pagePrefix(nextCommon, nextShortest, count, format.indexPage);
            // The first entry keeps its whole key and the other count - 1 leave out the prefix.
            // Three 10-byte keys sharing 8 bytes, with 4-byte pointers, take 42 - 2 * 8 = 26
            // bytes. A key that shares less shortens the prefix for the whole page, so the size is
            // worked out anew from the unshortened total, and the page's values change only once
            // the key is accepted.
            if (nextFull - (count - 1) * prefix > entrySpace)
                break;
            full = nextFull;
            common = nextCommon;
            shortest = nextShortest;
            page.end = j + 1;
            page.prefix = prefix;
        }
        pages.push_back(page);
        begin = page.end;
    }
    return pages;
}

// Bit n of the mask stands for the byte n places after firstEntry: 13 places on sets bit 5 of mask
// byte 1.
void setEntryBit(std::span<std::uint8_t> page, const Format::IndexPageLayout& layout, std::size_t at) {
    const auto bit = at - layout.firstEntry;
    auto& byte = page[layout.entryMask + bit / 8];
    byte = static_cast<std::uint8_t>(byte | 1u << (bit % 8));
}

// A neighbour of 0 means there is none.
struct PageLinks {
    std::uint32_t table = 0;
    std::uint32_t previous = 0;
    std::uint32_t next = 0;
};

// Bits are only added to the entry mask, so the page must come in with the mask clear. Nothing
// here tests whether the entries fit; partition chooses the span for that.
void writeIndexPage(std::span<std::uint8_t> page, const Format& format, bool leaf,
                    const std::vector<NodeEntry>& entries, const PageSpan& span, const PageLinks& links) {
    const auto& layout = format.indexPage;
    page[index_page::kType] = static_cast<std::uint8_t>(leaf ? PageType::IndexLeaf : PageType::IndexNode);
    page[index_page::kUnknown1] = 0x01;
    writeLE<std::uint32_t>(&page[layout.tablePage], links.table);
    writeLE<std::uint32_t>(&page[layout.previousPage], links.previous);
    writeLE<std::uint32_t>(&page[layout.nextPage], links.next);
    if (layout.prefixLengthSize == 1)
        page[layout.prefixLength] = static_cast<std::uint8_t>(span.prefix);
    else
        writeLE<std::uint16_t>(&page[layout.prefixLength], static_cast<std::uint16_t>(span.prefix));
    // An offset of 0 means the layout has no such field.
    if (layout.nodeMark != 0)
        page[layout.nodeMark] = leaf ? 0x00 : 0x01;
    std::size_t at = layout.firstEntry;
    for (std::size_t j = span.begin; j < span.end; ++j) {
        const auto& entry = entries[j];
        const auto skip = j == span.begin ? 0 : span.prefix;
        // The first entry's place is known, so only later starts are marked, and after the loop
        // the end of the last entry. Entries of 14 and 6 bytes set bits 14 and 20.
        if (j != span.begin)
            setEntryBit(page, layout, at);
        std::memcpy(&page[at], entry.key.data() + skip, entry.key.size() - skip);
        at += entry.key.size() - skip;
        // Pointers inside entries are big-endian, unlike the little-endian fields of the page
        // header.
        putBigEndian(&page[at], entry.pointer, index_page::kDataPointerSize);
        at += index_page::kDataPointerSize;
        if (!leaf) {
            putBigEndian(&page[at], entry.child, index_page::kChildPointerSize);
            at += index_page::kChildPointerSize;
        }
    }
    // An empty leaf has no end to mark, and its free space is all that follows firstEntry.
    if (span.end > span.begin)
        setEntryBit(page, layout, at);
    writeLE<std::uint16_t>(&page[index_page::kFreeSpace], static_cast<std::uint16_t>(format.pageSize - at));
}

} // namespace

// Gives nullopt when no key can be made: the type is not indexable, the value holds another
// alternative than the type needs, or a whole number exceeds the Long range. A null value gets the
// same key whatever the indexable type.
std::optional<std::vector<std::uint8_t>> indexKey(ColumnType type, const WriteValue& value,
                                                  TextKeyLayout layout) {
    if (!indexable(type))
        return std::nullopt;
    if (std::holds_alternative<std::monostate>(value))
        return nullIndexKey();
    switch (type) {
    case ColumnType::Text:
        if (const auto* text = std::get_if<std::u16string>(&value))
            return textIndexKey(*text, layout);
        break;
    case ColumnType::Long:
        if (const auto* whole = std::get_if<std::int64_t>(&value)) {
            // The cast below would turn 2147483648 into another number and file the row under the
            // wrong key.
            if (*whole >= std::numeric_limits<std::int32_t>::min() &&
                *whole <= std::numeric_limits<std::int32_t>::max())
                return longIndexKey(static_cast<std::int32_t>(*whole));
        }
        break;
    // Double and DateTime are left, and both take their value as a double.
    default:
        if (const auto* number = std::get_if<double>(&value))
            return doubleIndexKey(*number);
        break;
    }
    return std::nullopt;
}

// All keys lie end to end in keys_, and an entry records where its key starts rather than an
// address, so it stays right when the vector grows. The size is kept in 16 bits, which limits a
// key to 65535 bytes.
void IndexEntries::add(std::span<const std::uint8_t> key, std::uint32_t pointer) {
    entries_.push_back({keys_.size(), static_cast<std::uint16_t>(key.size()), pointer});
    keys_.insert(keys_.end(), key.begin(), key.end());
}

// Orders keys as unsigned bytes; when one key begins another, the shorter goes first, so 7F 01
// comes before 7F 01 00. Equal keys are ordered by row pointer, which makes the result independent
// of the order of insertion.
void IndexEntries::sort() {
    const auto before = [this](const Entry& a, const Entry& b) {
        const auto x = key(a);
        const auto y = key(b);
        const int order = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
        if (order != 0)
            return order < 0;
        if (x.size() != y.size())
            return x.size() < y.size();
        return a.pointer < b.pointer;
    };
    // Rows often arrive in key order already.
    if (!std::is_sorted(entries_.begin(), entries_.end(), before))
        std::sort(entries_.begin(), entries_.end(), before);
}

std::variant<std::vector<TableIndex>, WriteError> layoutIndexes(const std::vector<IndexSpec>& specs,
                                                                const RowLayout& layout) {
    if (specs.size() > kMaxIndexes)
        return WriteError{"at most " + std::to_string(kMaxIndexes) + " indexes"};
    std::vector<TableIndex> indexes;
    for (const auto& spec : specs) {
        const auto where = "index " + toUtf8(spec.name) + ": ";
        if (spec.name.empty() || spec.name.size() > kMaxIndexNameLength)
            return WriteError{"an index name needs 1 to " + std::to_string(kMaxIndexNameLength) +
                              " characters"};
        // Names are compared exactly, so two that differ only in letter case both pass.
        for (const auto& other : indexes) {
            if (other.spec.name == spec.name)
                return WriteError{"two indexes " + toUtf8(spec.name)};
            if (spec.kind == IndexKind::PrimaryKey && other.spec.kind == IndexKind::PrimaryKey)
                return WriteError{where + "a table has one primary key"};
        }
        const auto column = std::find_if(layout.columns.begin(), layout.columns.end(),
                                         [&](const ColumnLayout& c) { return c.spec.name == spec.column; });
        if (column == layout.columns.end())
            return WriteError{where + "no column " + toUtf8(spec.column)};
        if (!indexable(column->spec.type))
            return WriteError{where + "no index keys are known for the type of column " +
                              toUtf8(spec.column)};
        // Keeps the column's position in the layout, the same position at which indexKeysOf looks
        // up the value in a row.
        indexes.push_back({spec, static_cast<std::size_t>(column - layout.columns.begin()), {}});
    }
    return indexes;
}

std::variant<std::vector<std::vector<std::uint8_t>>, WriteError>
indexKeysOf(const std::vector<TableIndex>& indexes, const RowLayout& layout, const WriteRow& row) {
    // keys[i] belongs to indexes[i]. The row must hold a value for each layout column, in layout
    // order. On an error no keys are returned at all, so a refused row does not reach some indexes
    // and miss others.
    std::vector<std::vector<std::uint8_t>> keys;
    for (const auto& index : indexes) {
        const auto& value = row[index.column];
        const auto& column = layout.columns[index.column].spec;
        if (index.spec.kind == IndexKind::PrimaryKey && std::holds_alternative<std::monostate>(value))
            return WriteError{"column " + toUtf8(column.name) + ": the primary key needs a value"};
        auto key = indexKey(column.type, value, layout.format->textKeys);
        if (!key)
            return WriteError{"column " + toUtf8(column.name) + ": no index key is known for this value"};
        keys.push_back(std::move(*key));
    }
    return keys;
}

// Sorts the index's entries in place. The check for duplicates ends before the first page is
// allocated; running out of pages can stop the work later, with some pages already allocated.
std::variant<WrittenIndex, WriteError> writeIndexPages(TableIndex& index, std::uint32_t tablePage,
                                                       PageFile& file) {
    const Format& format = file.format();
    auto& entries = index.entries;
    entries.sort();
    const bool unique = index.spec.kind != IndexKind::Plain;
    std::vector<NodeEntry> level;
    level.reserve(entries.size());
    WrittenIndex written;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto key = entries.key(entries[i]);
        // Sorting has put equal keys side by side, so comparing with the entry before finds every
        // repetition.
        const bool repeated = !level.empty() && std::ranges::equal(level.back().key, key);
        // Null keys may repeat even in a unique index; their first byte tells them apart.
        if (unique && repeated && key[0] != kKeyNullAscending)
            return WriteError{"index " + toUtf8(index.spec.name) +
                              " is unique, but two rows have the same key"};
        // Keys A, A, B count as 2.
        written.distinctKeys += repeated ? 0 : 1;
        level.push_back({key, entries[i].pointer, 0});
    }
    written.entryCount = static_cast<std::uint32_t>(entries.size());
    // Each turn writes one level and gathers one parent entry a page for the next, until a level
    // fits on a single page, which is the root. If the leaves fill 10 pages and their 10 parent
    // entries fit on one node, the index has 11 pages.
    for (bool leaf = true;; leaf = false) {
        auto spans = partition(
            level, index_page::kDataPointerSize + (leaf ? 0 : index_page::kChildPointerSize), format);
        if (spans.empty())
            spans.push_back({}); // an index without entries: one empty leaf
        // The whole level is allocated before any of it is written, because each page names the
        // page after it.
        std::vector<std::uint32_t> numbers;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            numbers.push_back(file.allocate());
            if (numbers.back() == 0)
                return file.fullError();
        }
        std::vector<NodeEntry> parents;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            const PageLinks links{tablePage, k > 0 ? numbers[k - 1] : 0,
                                  k + 1 < spans.size() ? numbers[k + 1] : 0};
            writeIndexPage(file.page(numbers[k]), format, leaf, level, spans[k], links);
            if (spans[k].end > spans[k].begin) {
                const auto& last = level[spans[k].end - 1];
                // A parent entry repeats the last key and row pointer of its child page, the
                // highest in it.
                parents.push_back({last.key, last.pointer, numbers[k]});
            }
        }
        written.pages.insert(written.pages.end(), numbers.begin(), numbers.end());
        if (numbers.size() == 1) {
            written.rootPage = numbers.front();
            break;
        }
        // The keys still point into index.entries, so replacing the level leaves them valid.
        level = std::move(parents);
    }
    // The pages were gathered level by level; the caller gets them in ascending order.
    std::sort(written.pages.begin(), written.pages.end());
    return written;
}

std::size_t indexHeaderSize(const Format& format, std::size_t indexCount) {
    return indexCount * format.tdef.realIndexEntrySize;
}

// Must count exactly what writeIndexSections writes, with the same encoding of the names; a change
// to one needs the same change in the other.
std::size_t indexSectionsSize(const RowLayout& layout, const std::vector<IndexSpec>& specs) {
    const auto& at = layout.format->tdef;
    std::size_t size = specs.size() * (at.realIndexDefinitionSize + at.logicalIndexDefinitionSize);
    for (const auto& spec : specs)
        size += at.nameLengthSize + layout.text.encode(spec.name, false).size();
    return size;
}

// Expects indexHeaderSize bytes at out, and moves one entry on for each index.
void writeIndexHeader(std::uint8_t* out, const Format& format, std::span<const IndexDefinition> indexes) {
    const auto& at = format.tdef;
    for (const auto& index : indexes) {
        writeLE<std::uint32_t>(&out[at.realIndexEntryRows], index.written.entryCount);
        writeLE<std::uint32_t>(&out[at.realIndexEntryKeys], index.written.distinctKeys);
        out += at.realIndexEntrySize;
    }
}

// Writes three runs: all real indexes, all logical indexes, all names. The order of indexes is the
// same in each, since a name is tied to its index by position alone. Returns the number of bytes
// written.
std::size_t writeIndexSections(std::uint8_t* out, const RowLayout& layout,
                               std::span<const IndexDefinition> indexes) {
    const auto& tdefAt = layout.format->tdef;
    std::uint8_t* at = out;
    // One real index behind each logical one, in the same order.
    for (const auto& index : indexes) {
        const auto kind = index.index->spec.kind;
        // In a layout without room before the column slots, this value would land in the first
        // slot.
        if (tdefAt.realIndexColumnsOffset >= sizeof kRealIndexUnknown)
            writeLE<std::uint32_t>(at, kRealIndexUnknown);
        for (std::size_t slot = 0; slot < tdef::kRealIndexColumnSlots; ++slot) {
            auto* columnSlot = at + tdefAt.realIndexColumnsOffset + slot * tdef::kRealIndexColumnSlotSize;
            // An index here has one column, so slot 0 names it and the rest are marked as unused.
            writeLE<std::uint16_t>(columnSlot, slot == 0 ? index.columnNumber : tdef::kNoIndexColumn);
            columnSlot[tdef::kRealIndexColumnOrder] = slot == 0 ? tdef::kIndexAscending : 0;
        }
        writeLE<std::uint32_t>(at + tdefAt.realIndexUsedPages, index.usedPagesMap);
        writeLE<std::uint32_t>(at + tdefAt.realIndexFirstPage, index.written.rootPage);
        std::uint8_t flags = tdefAt.indexFlagsAlways;
        if (kind != IndexKind::Plain)
            flags |= tdef::kIndexFlagUnique;
        // A primary key carries both flags, unique and required.
        if (kind == IndexKind::PrimaryKey)
            flags |= tdef::kIndexFlagRequired;
        at[tdefAt.realIndexFlags] = flags;
        at += tdefAt.realIndexDefinitionSize;
    }
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        writeLE<std::uint32_t>(at + tdefAt.logicalIndexNumber, static_cast<std::uint32_t>(i));
        // Equal to the index's own number, because real index i stands behind logical index i.
        writeLE<std::uint32_t>(at + tdefAt.logicalIndexRealIndex, static_cast<std::uint32_t>(i));
        writeLE<std::uint32_t>(at + tdefAt.logicalIndexForeignIndex, 0xFFFFFFFF);
        at[tdefAt.logicalIndexCascade] = kNoCascade;
        at[tdefAt.logicalIndexCascade + 1] = kNoCascade;
        at[tdefAt.logicalIndexType] =
            indexes[i].index->spec.kind == IndexKind::PrimaryKey ? tdef::kLogicalIndexPrimaryKey : 0;
        at += tdefAt.logicalIndexDefinitionSize;
    }
    for (const auto& index : indexes) {
        const auto name = layout.text.encode(index.index->spec.name, false);
        // The length is in encoded bytes, not characters, lowest byte first: 300 in a two-byte
        // field gives 2C 01.
        for (std::size_t i = 0; i < tdefAt.nameLengthSize; ++i)
            at[i] = static_cast<std::uint8_t>(name.size() >> (8 * i));
        at += tdefAt.nameLengthSize;
        std::copy(name.begin(), name.end(), at);
        at += name.size();
    }
    return static_cast<std::size_t>(at - out);
}

} // namespace jet
