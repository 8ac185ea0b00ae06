#pragma once

// Reads a table's index: its leaf entries in key order, and the entries whose keys begin with
// given bytes, found by descending from the root. Every page number, offset and length is
// checked; a page of the wrong kind or table, a loop, entries that run past their page or keys
// out of order are reported as Damaged.

#include "jet/read/table_info.h"
#include "index_key.h"
#include "jet/file/page_reader.h"

#include <functional>

namespace jet {

// One entry as a walk meets it; key points into the walk's buffer, valid during the visit.
struct IndexEntryView {
    Bytes key;              // the entry's bytes before its data row pointer
    std::uint32_t page = 0; // the data row it stands for
    std::uint8_t row = 0;
};

struct IndexEntry {
    IndexKey key;
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    std::uint32_t leaf = 0; // the index page that holds the entry
    IndexEntryView view() const { return {key, page, row}; }
};

// Every leaf entry in index order; visit returns false to stop.
Error forEachIndexEntry(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                        const std::function<bool(const IndexEntryView&)>& visit);

struct IndexRange {
    std::vector<IndexEntry> matches; // keys that begin with the prefix, in index order
    std::vector<IndexEntry> around;  // the entry just before them and the one just after, if any
    // The leaves walked, and what their pointers name beyond them.
    std::uint32_t firstLeaf = 0, firstPrevious = 0, lastLeaf = 0, lastNext = 0;
    bool previousRead = false; // the leaf before firstLeaf was read (or there is none)
};

// Called when the walk has the range but for the entry just before it, which lies on the leaf
// `next`, read right after: the caller may read ahead, with that leaf, pages it will need.
using BeforeLeafRead = std::function<void(const IndexRange& sofar, std::uint32_t next)>;

// The entries whose keys begin with prefix, reading only the pages on the way to them: the
// root (alone on its level), nodes whose entries repeat their children's last entries, and
// leaves linked both ways in key order. When the walk starts at a leaf whose first key is not
// below the prefix, the leaf before it is read for the entry just before.
Result<IndexRange> findIndexRange(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                                  Bytes prefix, const BeforeLeafRead& beforeLeafRead = {});

// What a correct tree guarantees around a range, checked before a miss through it is believed:
// the leaves its first and last leaf name as neighbours exist, are leaves of the table that
// point back, and hold keys in order with the range's; and an index without a single entry
// belongs to a table that counts no rows. Reads up to two pages.
Error checkRangeNeighbours(PageReader& pages, const TableInfo& table, const IndexRange& range);

} // namespace jet
