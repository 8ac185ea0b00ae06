#pragma once

// The indexes of a table being written: their entries gathered row by row, laid down as a tree
// of index pages when the file is finished, and described in the table definition.

#include "page_file.h"
#include "row.h"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace jet {

// Every entry of one index, kept in one run of bytes.
class IndexEntries {
public:
    struct Entry {
        std::size_t keyOffset = 0;
        std::uint16_t keyLength = 0;
        std::uint32_t pointer = 0; // row pointer: page << 8 | row
    };

    void add(std::span<const std::uint8_t> key, std::uint32_t pointer);
    // In the order Jet keeps them: by key bytes, then by data page and row.
    void sort();

    std::size_t size() const { return entries_.size(); }
    const Entry& operator[](std::size_t i) const { return entries_[i]; }
    std::span<const std::uint8_t> key(const Entry& entry) const {
        return std::span<const std::uint8_t>(keys_).subspan(entry.keyOffset, entry.keyLength);
    }

private:
    std::vector<std::uint8_t> keys_;
    std::vector<Entry> entries_;
};

// An index of a table, checked against the table's columns.
struct TableIndex {
    IndexSpec spec;
    std::size_t column = 0; // its position in the table's rows
    IndexEntries entries;
};

// Checks the index list against the columns. Fails on a bad name, an unknown column, a column
// type that has no index keys, or more than one primary key.
std::variant<std::vector<TableIndex>, WriteError> layoutIndexes(const std::vector<IndexSpec>& specs,
                                                                const RowLayout& layout);

// The keys the row gives each index, in index order; fails, naming the column, on a value
// without a key or a null in a primary key.
std::variant<std::vector<std::vector<std::uint8_t>>, WriteError>
indexKeysOf(const std::vector<TableIndex>& indexes, const RowLayout& layout, const WriteRow& row);

// Where an index's pages went.
struct WrittenIndex {
    std::uint32_t rootPage = 0;
    std::vector<std::uint32_t> pages; // ascending
    std::uint32_t entryCount = 0;
    std::uint32_t distinctKeys = 0;
};

// Sorts the entries and lays them down as leaf pages and as many levels of intermediate pages
// above them as it takes to end in one root page. Fails when a unique index holds two equal
// keys or the file would be full.
std::variant<WrittenIndex, WriteError> writeIndexPages(TableIndex& index, std::uint32_t tablePage,
                                                       PageFile& file);

// What the table definition says of an index.
struct IndexDefinition {
    const TableIndex* index = nullptr;
    std::uint16_t columnNumber = 0;
    WrittenIndex written;
    std::uint32_t usedPagesMap = 0; // row pointer to the usage map row of its pages
};

// Bytes of the index sections in a table definition: the block per index before the columns
// and the descriptions and names after the column names.
// All in the layout of the table's format; names in its text form.
std::size_t indexHeaderSize(const Format& format, std::size_t indexCount);
std::size_t indexSectionsSize(const RowLayout& layout, const std::vector<IndexSpec>& specs);

// The block per index before the columns; out holds indexHeaderSize bytes.
void writeIndexHeader(std::uint8_t* out, const Format& format, std::span<const IndexDefinition> indexes);
// The descriptions and names after the column names; returns the bytes written.
std::size_t writeIndexSections(std::uint8_t* out, const RowLayout& layout,
                               std::span<const IndexDefinition> indexes);

} // namespace jet
