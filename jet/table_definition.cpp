/*
 * Parses a table's definition into a TableInfo. collectPages first joins the chain of definition
 * pages into one buffer, so that a descriptor or name may straddle a page boundary.
 * readTableDefinition then moves one cursor, at, through it: column descriptors, column names,
 * real indexes, logical indexes, index names. Each section begins where the one before it ended,
 * so none can be skipped or read out of order. Real indexes serve as the source from which the
 * logical ones, which the table keeps, are filled.
 */
#include "table_definition.h"

#include "text.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace jet {

namespace {

// The definition's bytes: the first page whole, every further page without its header.
Result<std::vector<std::uint8_t>> collectPages(PageReader& pages, std::uint32_t firstPage) {
    std::vector<std::uint8_t> out;
    std::unordered_set<std::uint32_t> seen;
    Page page;
    std::uint32_t n = firstPage;
    while (true) {
        // A next pointer leading back to a page already read would otherwise make the buffer grow
        // without end.
        if (!seen.insert(n).second)
            return damaged(n, "table definition pages form a loop");
        if (Error e = pages.read(n, page))
            return e;
        if (page[tdef::kType] != std::uint8_t(PageType::TableDefinition))
            return damaged(n, "not a table definition page");
        // Keeping the first page's header lets offsets counted from the page start, such as
        // tdef::kRowCount, hold in the joined buffer as well.
        const std::size_t from = out.empty() ? 0 : tdef::kContinuationStart;
        out.insert(out.end(), page.begin() + static_cast<std::ptrdiff_t>(from), page.end());
        const std::uint32_t next = *readLE<std::uint32_t>(page, tdef::kNextPage);
        if (next == 0)
            return out;
        n = next;
    }
}

// A name: 16-bit byte length, then the text.
std::optional<std::u16string> readName(Bytes b, std::size_t& at) {
    // The cursor moves past the length field and the text only when both were read whole, so
    // repeated calls walk a run of names.
    const auto length = readLE<std::uint16_t>(b, at);
    if (!length)
        return std::nullopt;
    const auto text = slice(b, at + tdef::kNameLengthSize, *length);
    if (!text)
        return std::nullopt;
    at += tdef::kNameLengthSize + *length;
    return decodeText(*text);
}

} // namespace

Result<TableInfo> readTableDefinition(PageReader& pages, std::uint32_t firstPage, std::u16string name) {
    auto collected = collectPages(pages, firstPage);
    if (auto* e = std::get_if<Error>(&collected))
        return *e;
    const auto& bytes = std::get<std::vector<std::uint8_t>>(collected);
    const Bytes b(bytes);
    const auto bad = [&](const char* what) { return damaged(firstPage, what); };

    TableInfo t;
    t.name = std::move(name);
    t.definitionPage = firstPage;
    t.storedRowCount = *readLE<std::uint32_t>(b, tdef::kRowCount);
    t.systemTable = b[tdef::kTableType] == tdef::kSystemTable;
    t.variableColumnCount = *readLE<std::uint16_t>(b, tdef::kVariableColumnCount);
    const std::uint16_t columnCount = *readLE<std::uint16_t>(b, tdef::kColumnCount);
    const std::uint32_t logicalIndexes = *readLE<std::uint32_t>(b, tdef::kLogicalIndexCount);
    const std::uint32_t realIndexes = *readLE<std::uint32_t>(b, tdef::kRealIndexCount);
    t.usageMap = *readLE<std::uint32_t>(b, tdef::kUsedPagesMap);

    // Counts that could not fit in the definition are damage, caught before any loop runs on them.
    if (std::uint64_t(realIndexes) * tdef::kRealIndexEntrySize > b.size() ||
        std::uint64_t(logicalIndexes) * tdef::kLogicalIndexDefinitionSize > b.size())
        return bad("index count too large");

    // Skips the per-index entries that stand before the column descriptors; the real index loop
    // comes back to them for the entry counts.
    std::size_t at = tdef::kRealIndexStart + std::size_t(realIndexes) * tdef::kRealIndexEntrySize;
    t.columns.reserve(columnCount);
    for (std::uint16_t i = 0; i < columnCount; ++i, at += column::kSize) {
        const auto d = slice(b, at, column::kSize);
        if (!d)
            return bad("column descriptors run past the definition");
        ColumnInfo c;
        c.type = static_cast<ColumnType>((*d)[column::kType]);
        c.number = *readLE<std::uint16_t>(*d, column::kNumber);
        c.variableIndex = *readLE<std::uint16_t>(*d, column::kVariableIndex);
        c.precision = (*d)[column::kPrecision];
        // Other types keep the default sort order, whatever these descriptor bytes hold.
        if (c.type == ColumnType::Text || c.type == ColumnType::Memo) {
            c.sortOrder = *readLE<std::uint16_t>(*d, column::kSortOrder);
            c.sortOrderVersion = *readLE<std::uint16_t>(*d, column::kSortOrderVersion);
        }
        c.scale = (*d)[column::kScale];
        c.flags = (*d)[column::kFlags];
        c.fixedOffset = *readLE<std::uint16_t>(*d, column::kFixedOffset);
        c.length = *readLE<std::uint16_t>(*d, column::kLength);
        t.columns.push_back(c);
    }
    // Names follow all the descriptors, in descriptor order. They must be assigned before the sort
    // by number at the end, which would otherwise pair them with the wrong columns.
    for (auto& c : t.columns) {
        auto n = readName(b, at);
        if (!n)
            return bad("column names run past the definition");
        c.name = std::move(*n);
    }

    // Real indexes: their columns and flags; logical indexes name them.
    std::vector<IndexInfo> real(realIndexes);
    for (std::uint32_t i = 0; i < realIndexes; ++i) {
        IndexInfo& r = real[i];
        const auto d = slice(b, at, tdef::kRealIndexDefinitionSize);
        if (!d)
            return bad("index definitions run past the definition");
        for (std::size_t s = 0; s < tdef::kRealIndexColumnSlots; ++s) {
            const std::size_t slot = tdef::kRealIndexColumnsOffset + s * tdef::kRealIndexColumnSlotSize;
            const auto col = *readLE<std::uint16_t>(*d, slot);
            // Unused slots are left out of both lists together, so columns[k] and ascending[k]
            // describe the same column.
            if (col != tdef::kNoIndexColumn) {
                r.columns.push_back(col);
                r.ascending.push_back((*d)[slot + tdef::kRealIndexColumnOrder] == tdef::kIndexAscending);
            }
        }
        const std::uint8_t flags = (*d)[tdef::kRealIndexFlags];
        r.unique = (flags & tdef::kIndexUnique) != 0;
        r.ignoreNulls = (flags & tdef::kIndexIgnoreNulls) != 0;
        r.realIndex = i;
        r.usedPages = *readLE<std::uint32_t>(*d, tdef::kRealIndexUsedPages);
        r.rootPage = *readLE<std::uint32_t>(*d, tdef::kRealIndexFirstPage);
        // Taken from the entry near the start of the definition, not from the description in d:
        // index i has its entry i * kRealIndexEntrySize bytes after kRealIndexStart.
        r.entryCount = *readLE<std::uint32_t>(b, tdef::kRealIndexStart + i * tdef::kRealIndexEntrySize +
                                                     tdef::kRealIndexEntryCount);
        r.backed = true;
        at += tdef::kRealIndexDefinitionSize;
    }
    std::vector<IndexInfo> logical(logicalIndexes);
    for (auto& l : logical) {
        const auto d = slice(b, at, tdef::kLogicalIndexDefinitionSize);
        if (!d)
            return bad("index descriptions run past the definition");
        const auto backing = *readLE<std::uint32_t>(*d, tdef::kLogicalIndexRealIndex);
        // Copied, not moved, because several logical indexes may name the same real one. With two
        // real indexes, backing 1 takes the second; backing 2 is out of range and leaves the
        // defaults, but the index stays in the list so that the names below still line up.
        if (backing < real.size())
            l = real[backing];
        // Set after the copy, which overwrites the whole IndexInfo.
        l.primaryKey = (*d)[tdef::kLogicalIndexType] == 0x01;
        at += tdef::kLogicalIndexDefinitionSize;
    }
    // Index names follow all the descriptions, in the order of the logical indexes.
    for (auto& l : logical) {
        auto n = readName(b, at);
        if (!n)
            return bad("index names run past the definition");
        l.name = std::move(*n);
    }
    t.indexes = std::move(logical);

    // Descriptors need not be stored in number order. The stable sort keeps descriptor order
    // should two columns have the same number.
    std::stable_sort(t.columns.begin(), t.columns.end(),
                     [](const ColumnInfo& x, const ColumnInfo& y) { return x.number < y.number; });
    return t;
}

} // namespace jet
