/*
 * Looks up and lists index entries by going down the tree from its root to one leaf, then along
 * the leaves' next pointers. Both public functions take this path; they differ in the child they
 * pick on node pages and in what they do with the entries. One set of page numbers serves the
 * descent and the leaf walk of a call, so pages linked in a circle end in an error instead of an
 * endless walk. Each page is decoded whole before its entries are used.
 */
#include "index.h"

#include "bytes.h"

#include <algorithm>
#include <unordered_set>

namespace jet {

namespace {

struct NodeEntry {
    IndexEntry entry;
    std::uint32_t child = 0; // node pages only
};

std::uint32_t bigEndian(Bytes b, std::size_t at, std::size_t size) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v = v << 8 | b[at + i];
    return v;
}

// The entries of one index page, each with the shared prefix put back in front.
Result<std::vector<NodeEntry>> readIndexPage(PageReader& pages, const TableInfo& table, std::uint32_t n,
                                             Page& page, bool& leaf) {
    if (Error e = pages.read(n, page))
        return e;
    const std::uint8_t type = page[index_page::kType];
    if (type != std::uint8_t(PageType::IndexLeaf) && type != std::uint8_t(PageType::IndexNode))
        return damaged(n, "not an index page");
    const Format::IndexPageLayout& layout = pages.format().indexPage;
    // Must come before the layout's offsets are used: a firstEntry of 0 marks a format without a
    // usable layout.
    if (layout.firstEntry == 0)
        return damaged(n, "indexes of this version are not read");
    if (*readLE<std::uint32_t>(page, layout.tablePage) != table.definitionPage)
        return damaged(n, "index page of another table");
    leaf = type == std::uint8_t(PageType::IndexLeaf);
    // These bytes end each entry, after its key: a data pointer, and on node pages a child pointer
    // behind it.
    const std::size_t pointers = index_page::kDataPointerSize + (leaf ? 0 : index_page::kChildPointerSize);
    const std::size_t prefixLength = *readLE<std::uint16_t>(page, layout.prefixLength);

    std::vector<NodeEntry> out;
    Bytes prefix;
    std::size_t start = layout.firstEntry;
    for (std::size_t byte = layout.entryMask; byte < layout.firstEntry; ++byte) {
        if (page[byte] == 0)
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(page[byte] >> bit & 1))
                continue;
            // A set bit marks where an entry ends, counted from firstEntry: bit 3 of the mask's
            // second byte means firstEntry + 11. Bits are taken lowest first, so ends only grow
            // and each entry starts where the one before it ended.
            const std::size_t end = layout.firstEntry + (byte - layout.entryMask) * 8 + bit;
            if (end > page.size())
                return damaged(n, "index entry runs past its page");
            const Bytes stored = Bytes(page).subspan(start, end - start);
            if (out.empty()) {
                if (prefixLength > stored.size())
                    return damaged(n, "index prefix longer than the first entry");
                // The first entry is stored whole, later ones without the shared bytes: with a
                // prefix length of 2, a first entry 7F 41 42 and a stored 43 give 7F 41 43. This
                // is a view into page, which must not change while entries are rebuilt.
                prefix = stored.first(prefixLength);
            }
            IndexKey whole(prefix.begin(), prefix.end());
            if (!out.empty())
                whole.insert(whole.end(), stored.begin(), stored.end());
            else
                whole.assign(stored.begin(), stored.end());
            // Without this check the subtraction for keyEnd would wrap around.
            if (whole.size() < pointers)
                return damaged(n, "index entry too short");
            NodeEntry e;
            const std::size_t keyEnd = whole.size() - pointers;
            e.entry.page = bigEndian(whole, keyEnd, index_page::kDataPointerSize - 1);
            e.entry.row = whole[keyEnd + index_page::kDataPointerSize - 1];
            if (!leaf)
                e.child =
                    bigEndian(whole, keyEnd + index_page::kDataPointerSize, index_page::kChildPointerSize);
            // Cut only now, since page, row and child are read from these last bytes. Left in
            // place, they would take part in key comparisons.
            whole.resize(keyEnd);
            e.entry.key = std::move(whole);
            out.push_back(std::move(e));
            start = end;
        }
    }
    return out;
}

// The same for a page not met before on this walk: meeting one again means a loop.
Result<std::vector<NodeEntry>> readUnseenPage(PageReader& pages, const TableInfo& table, std::uint32_t n,
                                              Page& page, bool& leaf,
                                              std::unordered_set<std::uint32_t>& seen) {
    if (!seen.insert(n).second)
        return damaged(n, "index pages form a loop");
    return readIndexPage(pages, table, n, page, leaf);
}

// A key equal to the prefix counts, and an empty prefix matches any key.
bool startsWith(const IndexKey& key, Bytes prefix) {
    return key.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

// Walks the leaves from `first` along their next pointers; visit returns false to stop.
template <typename Visit>
Error walkLeaves(PageReader& pages, const TableInfo& table, std::uint32_t first,
                 std::unordered_set<std::uint32_t>& seen, Visit visit) {
    Page page;
    // Null until the first entry, which has nothing to be compared with. It is kept from leaf to
    // leaf, so order is checked across page borders too; equal keys are allowed.
    const IndexKey* last = nullptr;
    IndexKey previous;
    for (std::uint32_t n = first; n != 0;) {
        bool leaf = false;
        auto entries = readUnseenPage(pages, table, n, page, leaf, seen);
        if (auto* e = std::get_if<Error>(&entries))
            return *e;
        if (!leaf)
            return damaged(n, "index node where a leaf belongs");
        for (auto& e : std::get<std::vector<NodeEntry>>(entries)) {
            if (last && e.entry.key < *last)
                return damaged(n, "index entries out of order");
            // Stopping early is a success, so the error returned is empty.
            if (!visit(e.entry))
                return {};
            previous = e.entry.key;
            last = &previous;
        }
        // The buffer still holds leaf n here; the entries were copied out of it.
        n = *readLE<std::uint32_t>(page, pages.format().indexPage.nextPage);
    }
    return {};
}

// From the root down to a leaf: pick names the child to follow on each node page.
template <typename Pick>
Result<std::uint32_t> descend(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                              std::unordered_set<std::uint32_t>& seen, Pick pick) {
    Page page;
    std::uint32_t n = index.rootPage;
    while (true) {
        bool leaf = false;
        auto entries = readUnseenPage(pages, table, n, page, leaf, seen);
        if (auto* e = std::get_if<Error>(&entries))
            return *e;
        if (leaf) {
            // walkLeaves reads this leaf again as its first; left in the set, it would be reported
            // as a loop at once.
            seen.erase(n);
            return n;
        }
        const auto& list = std::get<std::vector<NodeEntry>>(entries);
        // The pick functions take the front or back of the list, so it must not be empty.
        if (list.empty())
            return damaged(n, "index node without entries");
        n = pick(list);
    }
}

} // namespace

Error forEachIndexEntry(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                        const std::function<bool(const IndexEntry&)>& visit) {
    std::unordered_set<std::uint32_t> seen;
    // Following the first child at each level leads to the leftmost leaf. When the root is itself
    // a leaf, nothing is picked.
    auto leaf = descend(pages, table, index, seen,
                        [](const std::vector<NodeEntry>& list) { return list.front().child; });
    if (auto* e = std::get_if<Error>(&leaf))
        return *e;
    return walkLeaves(pages, table, std::get<std::uint32_t>(leaf), seen,
                      [&](const IndexEntry& e) { return visit(e); });
}

Result<IndexRange> findIndexRange(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                                  Bytes prefix) {
    std::unordered_set<std::uint32_t> seen;
    const IndexKey wanted(prefix.begin(), prefix.end());
    // Each node entry is the last entry of its child: the first one not below the prefix leads
    // to the first key that may begin with it. Keys above every entry lie in pages after the
    // last child, reached along the leaves' next pointers.
    auto leaf = descend(pages, table, index, seen, [&](const std::vector<NodeEntry>& list) {
        // With node keys 10, 20 and 30, a prefix of 20 follows the child of 20, 25 that of 30, and
        // 40 finds none and takes the last child.
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const NodeEntry& e) { return !(e.entry.key < wanted); });
        return it == list.end() ? list.back().child : it->child;
    });
    if (auto* e = std::get_if<Error>(&leaf))
        return *e;

    IndexRange range;
    std::optional<IndexEntry> before;
    const Error e =
        walkLeaves(pages, table, std::get<std::uint32_t>(leaf), seen, [&](const IndexEntry& entry) {
            // For leaf keys 10, 20 01, 20 05 and 30 and the prefix 20, before ends up as 10, the
            // two middle entries are matches, and 30 goes into around and stops the walk.
            if (startsWith(entry.key, prefix)) {
                range.matches.push_back(entry);
                return true;
            }
            if (entry.key < wanted) {
                before = entry;
                return true;
            }
            range.around.push_back(entry);
            return false;
        });
    if (e)
        return e;
    // Put in front, so that around stays in key order; it holds at most two entries and may be
    // empty.
    if (before)
        range.around.insert(range.around.begin(), *before);
    return range;
}

} // namespace jet
