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
    IndexEntryView view() const { return {key, page, row}; }
};

// Every leaf entry in index order; visit returns false to stop.
Error forEachIndexEntry(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                        const std::function<bool(const IndexEntryView&)>& visit);

struct IndexRange {
    std::vector<IndexEntry> matches; // keys that begin with the prefix, in index order
    std::vector<IndexEntry> around;  // the entry just before them and the one just after, if any
};

// The entries whose keys begin with prefix, reading only the pages on the way to them.
Result<IndexRange> findIndexRange(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                                  Bytes prefix);

} // namespace jet
