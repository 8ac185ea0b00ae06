/*
 * Opens a Jet file through libmdb, finds one index by name and reads its page tree from the root
 * down, checking the structure on the way. walkIndex fills in what the table definition says, then
 * a Walker descends with visit, which has readPage split each page. checkChain runs after that on
 * the collected leaves, and readRow follows each entry to its row last. The page reads share the
 * handle's one page buffer, so a page's content is copied out before the next read. The first
 * failure in the tree is kept in the walk's error, and entries then stays empty.
 */
#include "libmdb_index_walk.h"

// mdbtools.h wraps <glib.h> in extern "C", which C++ does not accept; glib first avoids that.
#include <algorithm>
#include <cstring>
#include <glib.h>
#include <mdbtools.h>
#include <memory>
#include <set>

namespace libmdbindex {

namespace {

// Fields of an index page, as the Access-made files show them (libmdb has the Jet 4.0 prefix
// length at the same place; its next-page field is Jet 3's). Jet 3 pages lack the 4 bytes at 8
// and keep the prefix length in one byte.
struct PageFields {
    // Byte offsets from the start of the page, except prefixSize, which is the width in bytes of
    // the prefix length.
    int table, previous, next, tail, prefix, prefixSize;
};
constexpr PageFields kJet4Fields{0x04, 0x0C, 0x10, 0x14, 0x18, 2};
constexpr PageFields kJet3Fields{0x04, 0x08, 0x0C, 0x10, 0x14, 1};
constexpr unsigned char kLeaf = 0x04;
constexpr unsigned char kNode = 0x03;
constexpr int kPointerSize = 4; // data page (24 bit) and row, big endian
constexpr int kChildSize = 4;   // child page, big endian

struct HandleCloser {
    void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// Puts the first byte highest: 00 01 2C 05 gives 0x00012C05, a pointer to page 300, row 5. The
// caller must ensure that at + size stays within bytes, as the subscript is not checked.
std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | bytes[at + std::size_t(i)];
    return v;
}

struct RawEntry {
    std::vector<std::uint8_t> key;
    std::uint32_t pointer = 0; // page << 8 | row
    // Set for entries of intermediate pages only; stays 0 on a leaf.
    std::uint32_t child = 0;
};

// A page copied into plain values, so that visit can go down into children while their reads
// overwrite the handle's buffer.
struct PageRead {
    std::uint32_t number = 0;
    unsigned char type = 0;
    std::uint32_t previous = 0;
    std::uint32_t next = 0;
    std::uint32_t tail = 0;
    std::vector<RawEntry> entries;
};

class Walker {
public:
    Walker(MdbHandle* mdb, MdbTableDef* table, Walk& walk) : mdb_(mdb), table_(table), walk_(walk) {}

    // Reads page pg through libmdb and splits it into entries with libmdb's bitmap code.
    bool readPage(std::uint32_t pg, PageRead& out) {
        // The page is marked before it is read, so a loop in the tree ends here instead of
        // recursing on and on, and so does a page that two parents name.
        if (pg == 0 || !visited_.insert(pg).second)
            return fail("page " + std::to_string(pg) + " met twice or page 0 named");
        if (mdb_read_pg(mdb_, pg) <= 0)
            return fail("page " + std::to_string(pg) + " cannot be read");
        // This is the handle's own buffer, valid for this page until the next mdb_read_pg.
        const unsigned char* buf = mdb_->pg_buf;
        out.number = pg;
        out.type = buf[0];
        if (out.type != kLeaf && out.type != kNode)
            return fail("page " + std::to_string(pg) + " is not an index page");
        const PageFields& f = IS_JET3(mdb_) ? kJet3Fields : kJet4Fields;
        if (std::uint32_t(mdb_get_int32(mdb_->pg_buf, f.table)) != table_->entry->table_pg)
            return fail("page " + std::to_string(pg) + " names another table");
        out.previous = std::uint32_t(mdb_get_int32(mdb_->pg_buf, f.previous));
        out.next = std::uint32_t(mdb_get_int32(mdb_->pg_buf, f.next));
        out.tail = std::uint32_t(mdb_get_int32(mdb_->pg_buf, f.tail));
        const int prefix = f.prefixSize == 1 ? buf[f.prefix] : mdb_get_int16(mdb_->pg_buf, f.prefix);
        // The two zeros are the entry count and the end, filled in once the entries have been
        // split.
        Page info{pg, out.type == kLeaf, prefix, 0, 0, mdb_get_int16(mdb_->pg_buf, 2)};
        // What follows the key: 4 bytes on a leaf, 8 on an intermediate page, where the child page
        // comes after the row pointer.
        const int trailer = kPointerSize + (out.type == kNode ? kChildSize : 0);

        MdbIndexPage ipg;
        std::memset(&ipg, 0, sizeof ipg);
        ipg.pg = pg;
        mdb_index_page_reset(mdb_, &ipg);
        // On a page without entries, end stays at the offset where the first would begin.
        info.end = ipg.offset;
        std::vector<std::uint8_t> first;
        // libmdb returns the length of the next entry, and the loop itself moves offset past it; a
        // length of 0 or less ends the page.
        for (int len; (len = mdb_index_find_next_on_page(mdb_, &ipg)) > 0; ipg.offset += len) {
            if (ipg.offset + len > int(mdb_->fmt->pg_size))
                return fail("page " + std::to_string(pg) + ": an entry runs past the page");
            std::vector<std::uint8_t> bytes(buf + ipg.offset, buf + ipg.offset + len);
            // Only the first entry is stored whole. With a prefix of 3 and a first entry starting
            // 7F 80 00 01, a later entry stored as 02 and its pointer becomes 7F 80 00 02 and its
            // pointer.
            if (out.entries.empty()) {
                first = bytes;
            } else {
                if (prefix > int(first.size()))
                    return fail("page " + std::to_string(pg) + ": prefix longer than the first entry");
                bytes.insert(bytes.begin(), first.begin(), first.begin() + prefix);
            }
            // Guarantees a key of at least one byte and keeps the unsigned subtraction below from
            // wrapping. visit also relies on no key being empty.
            if (int(bytes.size()) <= trailer)
                return fail("page " + std::to_string(pg) + ": an entry without a key");
            const auto keyEnd = bytes.size() - std::size_t(trailer);
            RawEntry entry;
            entry.key.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(keyEnd));
            entry.pointer = bigEndian(bytes, keyEnd, kPointerSize);
            if (out.type == kNode)
                entry.child = bigEndian(bytes, keyEnd + kPointerSize, kChildSize);
            out.entries.push_back(std::move(entry));
            info.end = ipg.offset + len;
        }
        info.entries = int(out.entries.size());
        // Added before visit reaches the children, so a parent stands ahead of its subtree in
        // pages.
        walk_.pages.push_back(info);
        return true;
    }

    // Walks the subtree under pg; last receives the last leaf entry met.
    bool visit(std::uint32_t pg, int depth, RawEntry& last) {
        // The root has depth 1. The limit is tested before another page is read.
        if (depth > MDB_MAX_INDEX_DEPTH)
            return fail("the tree is deeper than " + std::to_string(MDB_MAX_INDEX_DEPTH) + " levels");
        walk_.levels = std::max(walk_.levels, depth);
        PageRead page;
        if (!readPage(pg, page))
            return false;
        if (page.type == kLeaf) {
            // 0 means that no leaf has been met yet; the first one sets the depth the others must
            // share.
            if (leafDepth_ != 0 && leafDepth_ != depth)
                return fail("leaves at different depths");
            leafDepth_ = depth;
            walk_.leafPages.push_back(pg);
            // Kept in step with leafPages: checkChain uses the same position in both.
            links_.push_back({page.previous, page.next});
            for (auto& entry : page.entries) {
                // Must come before the move below, which takes the key away. An empty leaf leaves
                // last as it was.
                last = entry;
                leafEntries_.push_back(std::move(entry));
                entryLeaves_.push_back(pg);
            }
            return true;
        }
        for (const auto& entry : page.entries) {
            // Fresh for each child, so a subtree without entries leaves an empty key, which cannot
            // equal the parent's entry.
            RawEntry below;
            if (!visit(entry.child, depth + 1, below))
                return false;
            if (below.key != entry.key || below.pointer != entry.pointer)
                return fail("an entry of page " + std::to_string(pg) + " is not the last entry of page " +
                            std::to_string(entry.child));
            last = below;
        }
        // The tail follows the other children in key order, so its last entry replaces last for
        // the level above. A tail already walked is skipped, as readPage would report it as met
        // twice.
        if (page.tail != 0 && !visited_.count(page.tail))
            return visit(page.tail, depth + 1, last);
        return true;
    }

    // Needs a finished visit, whose lists it compares. For leaves 5, 9, 7 in tree order, leaf 9
    // must name 5 and 7, and the outer links of 5 and 7 must be 0.
    bool checkChain() {
        const auto& leaves = walk_.leafPages;
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const auto expectedPrevious = i > 0 ? leaves[i - 1] : 0;
            const auto expectedNext = i + 1 < leaves.size() ? leaves[i + 1] : 0;
            if (links_[i].first != expectedPrevious || links_[i].second != expectedNext)
                return fail("leaf " + std::to_string(leaves[i]) + ": previous " +
                            std::to_string(links_[i].first) + " and next " +
                            std::to_string(links_[i].second) + " do not follow the tree");
        }
        // Compares the stored bytes, across leaf borders too, so descending columns need no case
        // of their own. Equal neighbours pass, since an index may hold duplicates.
        for (std::size_t i = 1; i < leafEntries_.size(); ++i) {
            if (leafEntries_[i].key < leafEntries_[i - 1].key)
                return fail("the keys do not ascend at entry " + std::to_string(i));
        }
        return true;
    }

    // Reads the row the entry points at and converts its first key column.
    void readRow(Entry& entry, int keyColumn) {
        // Each early return below leaves rowFound false and value empty; an entry without a live
        // row is not an error of the walk.
        std::uint32_t page = entry.page;
        int row = entry.row;
        // At most two places: the one the entry names and the one an overflow row leads to.
        for (int hop = 0; hop < 2; ++hop) {
            // The read comes first because the other tests look at the buffer it fills: a data
            // page, of this table, with more than row rows.
            if (mdb_read_pg(mdb_, page) <= 0 || mdb_->pg_buf[0] != 0x01 ||
                std::uint32_t(mdb_get_int32(mdb_->pg_buf, 4)) != table_->entry->table_pg ||
                row >= mdb_get_int16(mdb_->pg_buf, mdb_->fmt->row_count_offset))
                return;
            int start = 0;
            size_t length = 0;
            if (mdb_find_row(mdb_, row, &start, &length) != 0)
                return;
            if (hop == 0 && (start & 0x8000))
                return; // deleted
            // The high bits of start are flags and the low 13 the offset: 0x4F20 is an overflow
            // row at 0x0F20.
            if (hop == 0 && (start & 0x4000)) {
                // An overflow row: the row number, then the page (24 bit, little endian).
                const unsigned char* at = mdb_->pg_buf + (start & 0x1FFF);
                // Bytes 03 2C 01 00 lead to row 3 of page 300.
                row = at[0];
                page = std::uint32_t(at[1]) | std::uint32_t(at[2]) << 8 | std::uint32_t(at[3]) << 16;
                continue;
            }
            std::vector<MdbField> fields(table_->num_cols);
            mdb_crack_row(table_, start & 0x1FFF, length, fields.data());
            // Set before the column is looked at, so a row whose key is null still counts as
            // found.
            entry.rowFound = true;
            const auto& field = fields[std::size_t(keyColumn)];
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, keyColumn));
            if (!field.is_null) {
                // field.start is an offset into the current page, so the conversion must precede
                // any other read. The string is ours to free, and g_free accepts null.
                char* text = mdb_col_to_string(mdb_, mdb_->pg_buf, field.start, column->col_type, field.siz);
                entry.value = text ? text : "";
                g_free(text);
            }
            return;
        }
    }

    // Returns false so that callers can fail and return in one statement. Keeping the first
    // message preserves the original cause while false travels up through visit.
    bool fail(const std::string& message) {
        if (walk_.error.empty())
            walk_.error = message;
        return false;
    }

    // These two run in parallel: entry i was read from leaf entryLeaves_[i].
    std::vector<RawEntry> leafEntries_;
    std::vector<std::uint32_t> entryLeaves_;

private:
    MdbHandle* mdb_;
    MdbTableDef* table_;
    Walk& walk_;
    std::set<std::uint32_t> visited_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links_; // each leaf's previous and next
    int leafDepth_ = 0;
};

} // namespace

Walk walkIndex(const std::string& path, const std::string& tableName, const std::string& indexName) {
    Walk walk;
    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!mdb) {
        walk.error = "mdb_open failed";
        return walk;
    }
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        walk.error = "mdb_read_catalog failed";
        return walk;
    }
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb.get(), tableName.c_str());
    // Declared after mdb and so freed before it, while the handle is still open.
    std::unique_ptr<MdbTableDef, TableFreer> table(entry ? mdb_read_table(entry) : nullptr);
    if (!table) {
        walk.error = "no table " + tableName;
        return walk;
    }
    mdb_read_columns(table.get());
    mdb_read_indices(table.get());
    MdbIndex* index = nullptr;
    for (guint i = 0; table->indices && i < table->indices->len; ++i) {
        auto* candidate = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        if (indexName == candidate->name)
            index = candidate;
    }
    // At least one key column is required because readRow is given the first one below.
    if (!index || index->num_keys < 1) {
        walk.error = "no index " + indexName;
        return walk;
    }
    walk.name = index->name;
    walk.type = index->index_type;
    walk.flags = index->flags;
    walk.storedEntryCount = std::uint32_t(index->num_rows);
    walk.rootPage = index->first_pg;
    for (unsigned k = 0; k < index->num_keys; ++k) {
        // key_col_num counts from 1, the columns array from 0.
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index->key_col_num[k] - 1));
        walk.columns.push_back(column->name);
        walk.ascending.push_back(index->key_col_order[k] == MDB_ASC);
    }

    // The walker writes into walk by reference, so a failed walk still returns the definition and
    // the pages read so far.
    Walker walker(mdb.get(), table.get(), walk);
    RawEntry last;
    if (!walker.visit(index->first_pg, 1, last) || !walker.checkChain())
        return walk;
    for (std::size_t i = 0; i < walker.leafEntries_.size(); ++i) {
        const auto& raw = walker.leafEntries_[i];
        Entry out;
        out.leafPage = walker.entryLeaves_[i];
        out.key = raw.key;
        out.page = raw.pointer >> 8;
        out.row = static_cast<std::uint8_t>(raw.pointer);
        walker.readRow(out, index->key_col_num[0] - 1);
        walk.entries.push_back(std::move(out));
    }
    return walk;
}

} // namespace libmdbindex
