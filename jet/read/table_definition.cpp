/*
 * Reads one table definition into a TableInfo. The definition's pages are first followed and
 * joined into one run of bytes; a cursor then walks its sections in stored order, and the result
 * is checked before it is handed back. No section records where the next one starts, so each step
 * must move the cursor by exactly what it read, or everything after it is misread. Columns are
 * sorted by number last, since their names are matched to them by stored position.
 */
#include "table_definition.h"

#include "definition_check.h"

#include "jet/file/text.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace jet {

namespace {

// The definition's bytes: the first page whole, every further page without its header. A
// definition on one page (most are) is read where the page lies; longer ones are joined.
struct DefinitionBytes {
    Page first;
    std::vector<std::uint8_t> joined;
    bool single = true;
    // The view points into this object, so the object must outlive it and stay where it is.
    Bytes view() const { return single ? Bytes(first.data(), first.size()) : Bytes(joined); }
};

// Follows the next-page links from firstPage until one is 0. The set of pages seen ends a chain
// that returns on itself: with 5 -> 9 -> 5, page 5 is recorded once its link is read, 9 when it is
// reached, and the second 5 fails.
Error collectPages(PageReader& pages, std::uint32_t firstPage, DefinitionBytes& out) {
    std::unordered_set<std::uint32_t> seen;
    Page page;
    std::uint32_t n = firstPage;
    for (bool first = true;; first = false) {
        if (!first && !seen.insert(n).second)
            return damaged(n, "table definition pages form a loop");
        // The first page is read straight into the result, so a definition on one page is never
        // copied.
        Page& into = first ? out.first : page;
        if (Error e = pages.read(n, into))
            return e;
        if (into[tdef::kType] != std::uint8_t(PageType::TableDefinition))
            return damaged(n, "not a table definition page");
        const std::uint32_t next = *readLE<std::uint32_t>(into, tdef::kNextPage);
        if (first) {
            if (next == 0)
                return {};
            seen.insert(n);
            out.single = false;
            // The first page keeps its header, so the layout's offsets from the start of the
            // definition hold for joined bytes too.
            out.joined.assign(into.begin(), into.end());
        } else {
            // Dropping the header lets an item that is split between two pages read as one
            // unbroken range.
            out.joined.insert(out.joined.end(), into.begin() + static_cast<std::ptrdiff_t>(tdef::kContinuationStart),
                              into.end());
        }
        if (next == 0)
            return {};
        n = next;
    }
}

// A name: 16-bit byte length, then the text.
std::optional<std::u16string> readName(Bytes b, const PageReader& pages, std::size_t& at) {
    const Format& format = pages.format();
    const auto length = readUnsigned(b, at, format.tdef.nameLengthSize);
    if (!length)
        return std::nullopt;
    const auto text = slice(b, at + format.tdef.nameLengthSize, *length);
    if (!text)
        return std::nullopt;
    // The length counts bytes, not characters, and the cursor moves past the length field as well:
    // a 2-byte field holding 10 moves it by 12. On failure it stays where it was.
    at += format.tdef.nameLengthSize + *length;
    return decodeText(*text, pages.text());
}

} // namespace

Result<TableInfo> readTableDefinition(PageReader& pages, std::uint32_t firstPage, std::u16string name) {
    DefinitionBytes collected;
    if (Error e = collectPages(pages, firstPage, collected))
        return e;
    const Bytes b = collected.view();
    const auto bad = [&](const char* what) { return damaged(firstPage, what); };
    const Format::TdefLayout& layout = pages.format().tdef;
    const Format::ColumnLayout& col = pages.format().column;

    TableInfo t;
    t.name = std::move(name);
    t.definitionPage = firstPage;
    t.storedRowCount = *readLE<std::uint32_t>(b, layout.rowCount);
    t.systemTable = b[layout.tableType] == tdef::kSystemTable;
    t.variableColumnCount = *readLE<std::uint16_t>(b, layout.variableColumnCount);
    const std::uint16_t columnCount = *readLE<std::uint16_t>(b, layout.columnCount);
    const std::uint32_t logicalIndexes = *readLE<std::uint32_t>(b, layout.logicalIndexCount);
    const std::uint32_t realIndexes = *readLE<std::uint32_t>(b, layout.realIndexCount);
    t.usageMap = *readLE<std::uint32_t>(b, layout.usedPagesMap);

    // Counts that could not fit in the definition are damage, caught before any loop runs on them.
    if (std::uint64_t(realIndexes) * layout.realIndexEntrySize > b.size() ||
        std::uint64_t(logicalIndexes) * layout.logicalIndexDefinitionSize > b.size())
        return bad("index count too large");

    // The per-index count entries lie before the column descriptors. They are stepped over here
    // and read below, together with the index they belong to.
    std::size_t at = layout.realIndexStart + std::size_t(realIndexes) * layout.realIndexEntrySize;
    t.columns.reserve(columnCount);
    for (std::uint16_t i = 0; i < columnCount; ++i, at += col.size) {
        const auto d = slice(b, at, col.size);
        if (!d)
            return bad("column descriptors run past the definition");
        ColumnInfo c;
        c.type = static_cast<ColumnType>((*d)[col.type]);
        c.number = *readLE<std::uint16_t>(*d, col.number);
        c.variableIndex = *readLE<std::uint16_t>(*d, col.variableIndex);
        c.precision = (*d)[col.precision];
        if (c.type == ColumnType::Text || c.type == ColumnType::Memo) {
            c.sortOrder = *readLE<std::uint16_t>(*d, col.sortOrder);
            // Offset 0 is the type's: a version without the field (Jet 3) leaves it 0.
            if (col.sortOrderVersion != 0)
                c.sortOrderVersion = *readLE<std::uint16_t>(*d, col.sortOrderVersion);
        }
        c.scale = (*d)[col.scale];
        c.flags = (*d)[col.flags];
        c.fixedOffset = *readLE<std::uint16_t>(*d, col.fixedOffset);
        c.length = *readLE<std::uint16_t>(*d, col.length);
        // An offset of 0 means the format has no such field; reading it anyway would take the type
        // byte for flags.
        if (pages.format().aceColumns && col.miscFlags != 0)
            c.calculated = ((*d)[col.miscFlags] & column::kMiscCalculated) != 0;
        t.columns.push_back(c);
    }
    // Names follow all the descriptors in the same order, so the columns must not be sorted before
    // this loop.
    for (auto& c : t.columns) {
        auto n = readName(b, pages, at);
        if (!n)
            return bad("column names run past the definition");
        c.name = std::move(*n);
    }

    // Real indexes: their columns and flags; logical indexes name them.
    std::vector<IndexInfo> real(realIndexes);
    for (std::uint32_t i = 0; i < realIndexes; ++i) {
        IndexInfo& r = real[i];
        const auto d = slice(b, at, layout.realIndexDefinitionSize);
        if (!d)
            return bad("index definitions run past the definition");
        // Unused slots are skipped, which keeps columns and ascending in step: entry k of both
        // describes the same key column. The value stored is a column number, not a position in
        // t.columns.
        for (std::size_t s = 0; s < tdef::kRealIndexColumnSlots; ++s) {
            const std::size_t slot = layout.realIndexColumnsOffset + s * tdef::kRealIndexColumnSlotSize;
            const auto number = *readLE<std::uint16_t>(*d, slot);
            if (number != tdef::kNoIndexColumn) {
                r.columns.push_back(number);
                r.ascending.push_back((*d)[slot + tdef::kRealIndexColumnOrder] == tdef::kIndexAscending);
            }
        }
        const std::uint8_t flags = (*d)[layout.realIndexFlags];
        r.unique = (flags & tdef::kIndexFlagUnique) != 0;
        r.ignoreNulls = (flags & tdef::kIndexFlagIgnoreNulls) != 0;
        r.realIndex = i;
        r.usedPages = *readLE<std::uint32_t>(*d, layout.realIndexUsedPages);
        r.rootPage = *readLE<std::uint32_t>(*d, layout.realIndexFirstPage);
        // Index i has its counts in the earlier section, at the same ordinal: with 12-byte
        // entries, index 2 would have them 24 bytes past realIndexStart.
        const std::size_t counts = layout.realIndexStart + i * layout.realIndexEntrySize;
        r.storedEntries = *readLE<std::uint32_t>(b, counts + layout.realIndexEntryRows);
        r.storedKeys = *readLE<std::uint32_t>(b, counts + layout.realIndexEntryKeys);
        r.backed = true;
        at += layout.realIndexDefinitionSize;
    }
    std::vector<IndexInfo> logical(logicalIndexes);
    for (auto& l : logical) {
        const auto d = slice(b, at, layout.logicalIndexDefinitionSize);
        if (!d)
            return bad("index descriptions run past the definition");
        const auto backing = *readLE<std::uint32_t>(*d, layout.logicalIndexRealIndex);
        // Several logical indexes may name the same real one, so each gets its own copy. The copy
        // replaces the whole IndexInfo and must come before the primary key flag and the name are
        // set. A number past the real indexes leaves the defaults and does not fail the
        // definition.
        if (backing < real.size())
            l = real[backing];
        l.primaryKey = (*d)[layout.logicalIndexType] == tdef::kLogicalIndexPrimaryKey;
        at += layout.logicalIndexDefinitionSize;
    }
    for (auto& l : logical) {
        auto n = readName(b, pages, at);
        if (!n)
            return bad("index names run past the definition");
        l.name = std::move(*n);
    }
    // Only the logical indexes are kept; a real index that none of them names does not reach the
    // table.
    t.indexes = std::move(logical);
    // maxColumns is the room for column numbers and can exceed columnCount, so numbers are checked
    // against it and not against the number of descriptors.
    const StoredCounts counts{*readLE<std::uint16_t>(b, layout.maxColumns), t.variableColumnCount};
    if (Error e = checkDefinition(t, counts, pages.format()))
        return e;

    // Definitions usually list their columns in number order already; stable_sort would still
    // allocate its buffer.
    const auto byNumber = [](const ColumnInfo& x, const ColumnInfo& y) { return x.number < y.number; };
    // The check above has refused repeated numbers, so the order is fully determined. Indexes
    // refer to columns by number and are not affected by the move.
    if (!std::is_sorted(t.columns.begin(), t.columns.end(), byNumber))
        std::stable_sort(t.columns.begin(), t.columns.end(), byNumber);
    return t;
}

} // namespace jet
