#pragma once

// One index of a Jet 3 or Jet 4.0 file as libmdb reads it. libmdb 1.0 lists a table's indexes
// (mdb_read_indices) and splits an index page into its entries (mdb_index_find_next_on_page), but
// its own walk over all entries (mdb_index_find_next) follows the Jet 3 next-page field and so
// stops after the first leaf of a Jet 4.0 index. This walk takes the pages' entries from libmdb
// and goes down the tree itself: every child of an intermediate page in order, then the page's
// tail page if no entry names it, as Access leaves them.

#include <cstdint>
#include <string>
#include <vector>

namespace libmdbindex {

struct Entry {
    std::vector<std::uint8_t> key; // the column keys, the shared prefix put back
    std::uint32_t page = 0;        // the data row the entry points at
    std::uint8_t row = 0;
    bool rowFound = false;      // the row exists and is not deleted
    std::string value;          // the row's first key column as libmdb converts it ("" for null)
    std::uint32_t leafPage = 0; // the leaf that holds the entry
};

struct Page {
    std::uint32_t number = 0;
    bool leaf = false;
    int prefixLength = 0;
    int entries = 0;
    int end = 0;       // where libmdb's reading of the entry bitmap puts the end of the entries
    int freeSpace = 0; // what the page says
};

struct Walk {
    std::string error; // empty when the file, the table and the index were read and the tree is sound
    std::string name;
    int type = 0;  // the logical index's type: 1 primary key, 2 foreign key, 0 otherwise
    int flags = 0; // the real index's flags (0x01 unique, 0x02 ignore nulls, 0x08 required)
    std::vector<std::string> columns;
    std::vector<bool> ascending;
    std::uint32_t storedEntryCount = 0; // what the table definition says
    std::uint32_t rootPage = 0;
    int levels = 0;                       // 1: the root is a leaf
    std::vector<std::uint32_t> leafPages; // in the order walked
    std::vector<Page> pages;              // every page of the tree, in the order walked
    std::vector<Entry> entries;           // in index order
};

// Walks the index named index of table. Besides reading the entries it checks what a reader
// relies on, and says in error what is wrong: the root and child pages are index pages of this
// table; every intermediate entry equals the last entry below its child; the entries ascend; the
// leaves' next and previous pages chain them in the order of the tree; no page is met twice.
Walk walkIndex(const std::string& path, const std::string& table, const std::string& index);

} // namespace libmdbindex
