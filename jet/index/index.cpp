#include "index.h"

#include "jet/file/bytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_set>

namespace jet {

namespace {

std::uint32_t bigEndian(Bytes b, std::size_t at, std::size_t size) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v = v << 8 | b[at + i];
    return v;
}

bool less(Bytes x, Bytes y) {
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// The index pages a walk has met, to tell a loop: a look-up meets a handful, kept in place; a
// walk over many leaves goes on in a set.
class PagesMet {
public:
    // false when n was met already.
    bool insert(std::uint32_t n) {
        if (std::find(few_, few_ + count_, n) != few_ + count_ || many_.contains(n))
            return false;
        if (count_ < kFew)
            few_[count_++] = n;
        else
            many_.insert(n);
        return true;
    }
    void erase(std::uint32_t n) {
        if (std::uint32_t* at = std::find(few_, few_ + count_, n); at != few_ + count_) {
            *at = few_[--count_];
            return;
        }
        many_.erase(n);
    }
    void clear() {
        count_ = 0;
        many_.clear();
    }

private:
    static constexpr std::size_t kFew = 16;
    std::uint32_t few_[kFew] = {};
    std::size_t count_ = 0;
    std::unordered_set<std::uint32_t> many_;
};

bool startsWith(Bytes key, Bytes prefix) {
    return key.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

// One index page, read and checked: its kind and its table.
class IndexPage {
public:
    // A page not met before on this walk: meeting one again means a loop.
    Error read(PageReader& pages, const TableInfo& table, std::uint32_t n,
               PagesMet& seen) {
        if (!seen.insert(n))
            return damaged(n, "index pages form a loop");
        if (Error e = pages.read(n, page_))
            return e;
        number_ = n;
        layout_ = &pages.format().indexPage;
        if (layout_->firstEntry == 0)
            return damaged(n, "indexes of this version are not read");
        const std::uint8_t type = page_[index_page::kType];
        if (type != std::uint8_t(PageType::IndexLeaf) && type != std::uint8_t(PageType::IndexNode))
            return damaged(n, "not an index page");
        if (*readLE<std::uint32_t>(page_, layout_->tablePage) != table.definitionPage)
            return damaged(n, "index page of another table");
        leaf_ = type == std::uint8_t(PageType::IndexLeaf);
        // The entry mask and the free space agree on where the entries end (they do on every
        // index page Access and zolvek-mkdb write): a mask that lost the bits of a leaf's last
        // entries would hide them, and a miss past them would be believed.
        std::size_t end = layout_->firstEntry;
        for (std::size_t byte = layout_->firstEntry; byte-- > layout_->entryMask;) {
            if (page_[byte] != 0) {
                end = layout_->firstEntry + (byte - layout_->entryMask) * 8 +
                      std::size_t(std::bit_width(unsigned(page_[byte])) - 1);
                break;
            }
        }
        if (end > page_.size() || page_.size() - end != *readLE<std::uint16_t>(page_, index_page::kFreeSpace))
            return damaged(n, "index page's entries do not end where its free space begins");
        return {};
    }

    bool leaf() const { return leaf_; }
    std::uint32_t previous() const { return *readLE<std::uint32_t>(page_, layout_->previousPage); }
    std::uint32_t next() const { return *readLE<std::uint32_t>(page_, layout_->nextPage); }

    // The key of the page's first or last entry; damaged when it has none. Only the first
    // entry's bytes and the edge entry's are read: every entry after the first holds the page's
    // shared prefix in front of its own bytes, so the others need not be rebuilt.
    Error edgeKey(bool last, IndexKey& out) const {
        const Bytes page(page_);
        // An entry ends at the position of its bit in the mask; the first begins at firstEntry.
        const auto endAt = [&](std::size_t byte, int bit) {
            return layout_->firstEntry + (byte - layout_->entryMask) * 8 + std::size_t(bit);
        };
        std::size_t firstEnd = 0, lastStart = 0, lastEnd = 0, entries = 0;
        for (std::size_t byte = layout_->entryMask; byte < layout_->firstEntry && entries == 0; ++byte) {
            if (page[byte] != 0) {
                firstEnd = endAt(byte, std::countr_zero(unsigned(page[byte])));
                entries = 1;
            }
        }
        if (entries == 0)
            return damaged(number_, "index page without entries");
        lastEnd = firstEnd;
        if (last) {
            // The last set bit ends the last entry, the one before it begins it.
            int found = 0;
            for (std::size_t byte = layout_->firstEntry; byte-- > layout_->entryMask && found < 2;) {
                for (int bit = 7; bit >= 0 && found < 2; --bit) {
                    if (!(page[byte] >> bit & 1))
                        continue;
                    (found == 0 ? lastEnd : lastStart) = endAt(byte, bit);
                    ++found;
                }
            }
            entries = lastEnd == firstEnd ? 1 : 2;
        }
        if (lastEnd > page.size())
            return damaged(number_, "index entry runs past its page");
        const Bytes first = page.subspan(layout_->firstEntry, firstEnd - layout_->firstEntry);
        const std::size_t prefixLength = layout_->prefixLengthSize == 1
                                             ? page_[layout_->prefixLength]
                                             : *readLE<std::uint16_t>(page_, layout_->prefixLength);
        if (prefixLength > first.size())
            return damaged(number_, "index prefix longer than the first entry");
        if (first.size() > kLongestEntry)
            return damaged(number_, "index entry too long");
        if (entries == 1) {
            out.assign(first.begin(), first.end());
        } else {
            const Bytes own = page.subspan(lastStart, lastEnd - lastStart);
            if (prefixLength + own.size() > kLongestEntry)
                return damaged(number_, "index entry too long");
            out.assign(first.begin(), first.begin() + std::ptrdiff_t(prefixLength));
            out.insert(out.end(), own.begin(), own.end());
        }
        const std::size_t pointers =
            index_page::kDataPointerSize + (leaf_ ? 0 : index_page::kChildPointerSize);
        if (out.size() < pointers)
            return damaged(number_, "index entry too short");
        out.resize(out.size() - pointers);
        return {};
    }

    // Calls visit(entry, child) for each entry, the shared prefix put back in front; child is 0 on
    // leaves. visit returns false to stop. An entry's key stays valid through the next visit, on
    // this page or the next one this object reads, and after the last one until the next forEach.
    template <typename Visit> Error forEach(Visit visit) {
        const std::size_t pointers =
            index_page::kDataPointerSize + (leaf_ ? 0 : index_page::kChildPointerSize);
        const std::size_t prefixLength = layout_->prefixLengthSize == 1
                                             ? page_[layout_->prefixLength]
                                             : *readLE<std::uint16_t>(page_, layout_->prefixLength);
        const Bytes page(page_);
        std::size_t entries = 0;
        std::size_t start = layout_->firstEntry;
        for (std::size_t byte = layout_->entryMask; byte < layout_->firstEntry; ++byte) {
            for (int bit = 0; page[byte] >> bit; ++bit) {
                if (!(page[byte] >> bit & 1))
                    continue;
                const std::size_t end =
                    layout_->firstEntry + (byte - layout_->entryMask) * 8 + std::size_t(bit);
                if (end > page.size())
                    return damaged(number_, "index entry runs past its page");
                const Bytes stored = page.subspan(start, end - start);
                start = end;
                // Entries go to the two buffers in turn, each holding the page's shared prefix
                // in front, so that the one visited before stays whole during a visit.
                std::uint8_t* into = buffers_[next_].data();
                next_ ^= 1;
                std::size_t length = 0;
                if (entries == 0) {
                    if (prefixLength > stored.size())
                        return damaged(number_, "index prefix longer than the first entry");
                    if (stored.size() > kLongestEntry)
                        return damaged(number_, "index entry too long");
                    std::memcpy(into, stored.data(), stored.size());
                    length = stored.size();
                } else {
                    if (prefixLength + stored.size() > kLongestEntry)
                        return damaged(number_, "index entry too long");
                    if (entries == 1) // the other buffer still holds the entry before the first
                        std::memcpy(into, buffers_[next_].data(), prefixLength);
                    std::memcpy(into + prefixLength, stored.data(), stored.size());
                    length = prefixLength + stored.size();
                }
                ++entries;
                const Bytes whole(into, length);
                if (whole.size() < pointers)
                    return damaged(number_, "index entry too short");
                const std::size_t keyEnd = whole.size() - pointers;
                IndexEntryView e;
                e.key = whole.first(keyEnd);
                e.page = bigEndian(whole, keyEnd, index_page::kDataPointerSize - 1);
                e.row = whole[keyEnd + index_page::kDataPointerSize - 1];
                const std::uint32_t child = leaf_ ? 0
                                                  : bigEndian(whole, keyEnd + index_page::kDataPointerSize,
                                                              index_page::kChildPointerSize);
                if (!visit(e, child))
                    return {};
            }
        }
        return {};
    }

private:
    Page page_;
    std::uint32_t number_ = 0;
    const Format::IndexPageLayout* layout_ = nullptr;
    bool leaf_ = false;
    // An entry's stored bytes lie on its page, so they are never longer than a page; with the
    // shared prefix put back, never longer than two.
    static constexpr std::size_t kLongestEntry = 2 * 4096;
    std::array<std::array<std::uint8_t, kLongestEntry>, 2> buffers_;
    unsigned next_ = 0;
};

// The leaves a walk read: the first and last, and the pointers leading out of them.
struct WalkedLeaves {
    std::uint32_t first = 0, firstPrevious = 0;
    std::uint32_t last = 0, lastNext = 0;
};

struct NoLeafAhead {
    void operator()(std::uint32_t) const {}
};

// Walks the leaves from `first` along their next pointers; visit(entry, leaf) returns false to
// stop, and beforeNext(leaf) is told each next leaf before it is read. Each leaf after the first
// must point back at the one before it, and each leaf read holds its keys in order to its end.
template <typename Visit, typename BeforeNext = NoLeafAhead>
Error walkLeaves(PageReader& pages, const TableInfo& table, std::uint32_t first,
                 PagesMet& seen, Visit visit, WalkedLeaves* walked = nullptr, BeforeNext beforeNext = {}) {
    IndexPage page;
    Bytes previous; // the entry before, still whole during the next visit
    bool any = false, stopped = false;
    std::uint32_t before = 0;
    for (std::uint32_t n = first; n != 0 && !stopped;) {
        if (Error e = page.read(pages, table, n, seen))
            return e;
        if (!page.leaf())
            return damaged(n, "index node where a leaf belongs");
        if (n == first && walked)
            *walked = {n, page.previous(), n, page.next()};
        if (n != first && page.previous() != before)
            return damaged(n, "index leaf does not point back at the leaf before it");
        bool disorder = false;
        if (Error e = page.forEach([&](const IndexEntryView& entry, std::uint32_t) {
                if (any && less(entry.key, previous)) {
                    disorder = true;
                    return false;
                }
                previous = entry.key;
                any = true;
                // After the visit stops, the rest of the leaf is still read for its order: an
                // entry garbled into a high key must not hide the ones after it.
                if (!stopped)
                    stopped = !visit(entry, n);
                return true;
            }))
            return e;
        if (disorder)
            return damaged(n, "index entries out of order");
        if (walked) {
            walked->last = n;
            walked->lastNext = page.next();
        }
        before = n;
        n = page.next();
        if (n != 0 && !stopped)
            beforeNext(n);
    }
    return {};
}

// From the root down to a leaf: pick(entry, child) returns true at the entry whose child to
// follow; when it takes none, the last entry's child is followed. The root is alone on its
// level (no neighbours), each child's last entry repeats the node entry that led to it, and the
// leaf has no previous page exactly when every node's first entry led to it.
template <typename Pick>
Result<std::uint32_t> descend(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                              PagesMet& seen, Pick pick) {
    IndexPage page;
    std::uint32_t n = index.rootPage;
    IndexKey expected, last;
    bool leftmost = true;
    for (bool root = true;; root = false) {
        if (Error e = page.read(pages, table, n, seen))
            return e;
        if (root && (page.previous() != 0 || page.next() != 0))
            return damaged(n, "index root has neighbours: it is not the index's root");
        if (!root) {
            if (Error e = page.edgeKey(true, last))
                return e;
            if (last != expected)
                return damaged(n, "index page's last entry differs from the node entry that leads to it");
        }
        if (page.leaf()) {
            if ((page.previous() == 0) != leftmost)
                return damaged(n, leftmost ? "the index's first leaf has a previous page"
                                           : "index leaf without a previous page, though entries lie before it");
            seen.erase(n);
            return n;
        }
        std::uint32_t child = 0;
        bool any = false;
        Bytes followed;
        if (Error e = page.forEach([&](const IndexEntryView& entry, std::uint32_t c) {
                leftmost = leftmost && !any;
                any = true;
                child = c;
                followed = entry.key;
                return !pick(entry);
            }))
            return e;
        if (!any)
            return damaged(n, "index node without entries");
        expected.assign(followed.begin(), followed.end());
        n = child;
    }
}

} // namespace

Error forEachIndexEntry(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                        const std::function<bool(const IndexEntryView&)>& visit) {
    PagesMet seen;
    auto leaf = descend(pages, table, index, seen, [](const IndexEntryView&) { return true; });
    if (auto* e = std::get_if<Error>(&leaf))
        return *e;
    return walkLeaves(pages, table, std::get<std::uint32_t>(leaf), seen,
                      [&](const IndexEntryView& e, std::uint32_t) { return visit(e); });
}

Result<IndexRange> findIndexRange(PageReader& pages, const TableInfo& table, const IndexInfo& index,
                                  Bytes prefix, const BeforeLeafRead& beforeLeafRead) {
    PagesMet seen;
    // Each node entry is the last entry of its child: the first one not below the prefix leads
    // to the first key that may begin with it. Keys above every entry lie in pages after the
    // last child, reached along the leaves' next pointers.
    auto leaf =
        descend(pages, table, index, seen, [&](const IndexEntryView& e) { return !less(e.key, prefix); });
    if (auto* e = std::get_if<Error>(&leaf))
        return *e;

    IndexRange range;
    range.around.reserve(2); // the entries just before and after the wanted ones
    // The entry just before the wanted ones: rewritten in place for each entry passed on the way,
    // so that walking a leaf copies no key into a buffer of its own.
    IndexEntry before;
    bool haveBefore = false;
    const auto keep = [](IndexEntry& into, const IndexEntryView& v, std::uint32_t onLeaf) {
        into.key.assign(v.key.begin(), v.key.end());
        into.page = v.page;
        into.row = v.row;
        into.leaf = onLeaf;
    };
    const auto copy = [&](const IndexEntryView& v, std::uint32_t onLeaf) {
        IndexEntry e;
        keep(e, v, onLeaf);
        return e;
    };
    // Once a wanted entry or the one after them is met, the entry before is settled and joins
    // the range, first.
    bool settled = false;
    const auto settleBefore = [&] {
        if (haveBefore && !settled)
            range.around.insert(range.around.begin(), std::move(before));
        settled = settled || haveBefore;
    };
    WalkedLeaves walked;
    const Error walkFailed = walkLeaves(
        pages, table, std::get<std::uint32_t>(leaf), seen,
        [&](const IndexEntryView& entry, std::uint32_t onLeaf) {
            if (startsWith(entry.key, prefix)) {
                settleBefore();
                range.matches.push_back(copy(entry, onLeaf));
                return true;
            }
            if (less(entry.key, prefix)) {
                keep(before, entry, onLeaf);
                haveBefore = true;
                return true;
            }
            settleBefore();
            range.around.push_back(copy(entry, onLeaf));
            return false;
        },
        &walked, [&](std::uint32_t next) {
            // The walk goes on for more wanted entries or the one after them: the rows of those
            // met so far can come with the next leaf.
            if (beforeLeafRead && !range.matches.empty())
                beforeLeafRead(range, next);
        });
    if (walkFailed)
        return walkFailed;
    range.firstLeaf = walked.first;
    range.firstPrevious = walked.firstPrevious;
    range.lastLeaf = walked.last;
    range.lastNext = walked.lastNext;
    // A walk that starts at or past the wanted keys: the entry just before them is the previous
    // leaf's last, and it must lie below them.
    if (!haveBefore && walked.firstPrevious != 0) {
        if (beforeLeafRead)
            beforeLeafRead(range, walked.firstPrevious);
        IndexPage previous;
        if (Error e = previous.read(pages, table, walked.firstPrevious, seen))
            return e;
        if (!previous.leaf() || previous.next() != walked.first)
            return damaged(walked.firstPrevious, "index leaf's previous page is not the leaf before it");
        IndexKey last;
        if (Error e = previous.edgeKey(true, last))
            return e;
        if (!less(last, prefix))
            return damaged(walked.first, "index leaves do not bracket the wanted key");
        if (Error e = previous.forEach([&](const IndexEntryView& v, std::uint32_t) {
                keep(before, v, walked.firstPrevious);
                haveBefore = true;
                return true;
            }))
            return e;
        range.previousRead = true;
    } else if (!haveBefore) {
        range.previousRead = true; // the first leaf: nothing lies before it
    }
    settleBefore();
    return range;
}

Error checkRangeNeighbours(PageReader& pages, const TableInfo& table, const IndexRange& range) {
    // No entry at all on the way: the walk met an empty leaf, and a leaf of a tree is empty only
    // when the whole index is. A table whose definition counts rows cannot have an empty index.
    if (range.matches.empty() && range.around.empty() && table.storedRowCount != 0)
        return damaged(range.firstLeaf, "index holds no entries while the table counts " +
                                            std::to_string(table.storedRowCount) + " rows");
    PagesMet seen;
    IndexPage page;
    IndexKey key;
    if (!range.previousRead) {
        // The first leaf walked began below the wanted keys; its previous leaf must end below that.
        if (Error e = page.read(pages, table, range.firstLeaf, seen))
            return e;
        const std::uint32_t previous = page.previous();
        IndexKey first;
        if (Error e = page.edgeKey(false, first))
            return e;
        if (previous != 0) {
            if (Error e = page.read(pages, table, previous, seen))
                return e;
            if (!page.leaf() || page.next() != range.firstLeaf)
                return damaged(previous, "index leaf's previous page is not the leaf before it");
            if (Error e = page.edgeKey(true, key))
                return e;
            if (less(first, key))
                return damaged(range.firstLeaf, "index leaves out of key order");
        }
    }
    if (range.lastNext != 0) {
        seen.clear();
        if (Error e = page.read(pages, table, range.lastNext, seen))
            return e;
        if (!page.leaf() || page.previous() != range.lastLeaf)
            return damaged(range.lastNext, "index leaf's next page is not the leaf after it");
        if (Error e = page.edgeKey(false, key))
            return e;
        if (!range.around.empty() && less(key, range.around.back().key))
            return damaged(range.lastNext, "index leaves out of key order");
    }
    return {};
}

} // namespace jet
