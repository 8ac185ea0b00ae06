/*
 * Serves decoded pages by number, looking first in the bytes read at opening, then among the held
 * pages, and last in the source. Single reads and read-ahead fill the held slots, which are never
 * reused because Page objects may point into them; runs go straight to the caller's buffer. Data
 * from the source passes through decode() before it counts as held or is returned. A page cipher
 * has to be set before pages other than 0 are read, since held pages are not decoded again.
 * Nothing here locks the shared state, so calls that change it must not overlap.
 */
#include "page_reader.h"

#include "jet/crypt/page_keystream.h"
#include "jet/crypt/rc4.h"

#include <algorithm>
#include <array>
#include <limits>

namespace jet {

// Only the address of format is kept, so it must outlive the reader.
PageReader::PageReader(std::unique_ptr<PageSource> source, std::uint32_t databaseKey, const Format& format,
                       TextEncoding text, FileHead head)
    : source_(std::move(source)), databaseKey_(databaseKey), format_(&format), text_(text),
      head_(std::move(head)) {
    // The division drops an incomplete last page: 10000 bytes at 4096 a page give 2 pages.
    const std::uint64_t pages = source_->size() / format_->pageSize;
    pageCount_ =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(pages, std::numeric_limits<std::uint32_t>::max()));
    bytesRead_ = head_.size;
    headPages_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(head_.bytes ? head_.size / format_->pageSize : 0, pageCount_));
    // With no database key the head pages count as decoded from the start; otherwise read()
    // decodes each on first use.
    headDecoded_.assign(headPages_, databaseKey_ == 0);
}

Error PageReader::read(std::uint32_t n, Page& out) {
    const std::size_t size = format_->pageSize;
    if (n >= pageCount_)
        return damaged(n, "page outside the file");
    if (n < headPages_) {
        const std::span<std::uint8_t> page(head_.bytes.get() + std::size_t(n) * size, size);
        // Decoding is done in place, so the flag is what stops a second pass from scrambling a
        // page that is already clear.
        if (!headDecoded_[n]) {
            decode(n, 1, page);
            headDecoded_[n] = true;
        }
        out.bytes_ = page;
        return {};
    }
    // A look-up often asks again for a page it read (a leaf, then the rows of its entries).
    for (std::size_t i = 0; i < heldCount_; ++i) {
        if (heldNumbers_[i] == n) {
            out.bytes_ = Bytes(held_.get() + i * size, size);
            return {};
        }
    }
    if (heldCount_ < kHeldPages) {
        if (!held_)
            held_ = std::make_unique_for_overwrite<std::uint8_t[]>(kHeldPages * size);
        const std::span<std::uint8_t> page(held_.get() + heldCount_ * size, size);
        if (Error e = readRun(n, 1, page))
            return e;
        // The number is recorded only after a successful read, so a failure leaves the slot free
        // for the next attempt.
        heldNumbers_[heldCount_++] = n;
        out.bytes_ = page;
        return {};
    }
    // With all slots taken, the page goes into the buffer of out, which a later read into the same
    // Page may overwrite.
    if (out.ownSize_ != size) {
        out.own_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        out.ownSize_ = size;
    }
    // Cleared first so that a failed read leaves out empty instead of showing a partly filled
    // buffer.
    out.bytes_ = {};
    const std::span<std::uint8_t> page(out.own_.get(), size);
    if (Error e = readRun(n, 1, page))
        return e;
    out.bytes_ = page;
    return {};
}

bool PageReader::holds(std::uint32_t n) const {
    return n < headPages_ ||
           std::find(heldNumbers_, heldNumbers_ + heldCount_, n) != heldNumbers_ + heldCount_;
}

void PageReader::readAhead(std::span<const std::uint32_t> wanted) {
    std::array<std::uint32_t, kHeldPages> list;
    std::size_t count = 0;
    for (const std::uint32_t n : wanted) {
        // Stops once the free slots are spoken for; with none free this breaks at the first page.
        if (count == kHeldPages - heldCount_)
            break;
        // The search through list drops repeated numbers, which would otherwise take two slots for
        // one page.
        if (n < pageCount_ && !holds(n) &&
            std::find(list.begin(), list.begin() + count, n) == list.begin() + count)
            list[count++] = n;
    }
    if (count == 0)
        return;
    std::sort(list.begin(), list.begin() + count);
    if (!held_)
        held_ = std::make_unique_for_overwrite<std::uint8_t[]>(kHeldPages * format_->pageSize);
    // Sorted pages take the free slots in order, so a run of adjacent pages is one span of them.
    const std::size_t size = format_->pageSize;
    std::array<ReadRequest, kHeldPages> requests;
    std::size_t runs = 0;
    for (std::size_t i = 0; i < count;) {
        std::size_t length = 1;
        while (i + length < count && list[i + length] == list[i] + length)
            ++length;
        // With 3 pages held and 9, 4, 5 wanted, the sorted list 4, 5, 9 gives two requests: pages
        // 4 and 5 into slots 3 and 4, page 9 into slot 5.
        requests[runs++] = {std::uint64_t(list[i]) * size,
                            std::span<std::uint8_t>(held_.get() + (heldCount_ + i) * size, length * size)};
        i += length;
    }
    bytesRead_ += std::uint64_t(count) * size;
    // On failure heldCount_ is unchanged, so whatever reached the slots is ignored and they remain
    // free.
    if (source_->readAll(std::span(requests.data(), runs)))
        return;
    for (std::size_t i = 0; i < count; ++i) {
        // One by one, as read() decodes the pages of a look-up (their keystreams are kept).
        decode(list[i], 1, std::span<std::uint8_t>(held_.get() + (heldCount_ + i) * size, size));
        heldNumbers_[heldCount_ + i] = list[i];
    }
    heldCount_ += count;
}

Error PageReader::readRun(std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> out) {
    const std::size_t size = format_->pageSize;
    // Subtracting avoids the overflow that first + count could have. With 10 pages, first 8 and
    // count 3, 10 - 8 = 2 is less than 3 and the run is refused.
    if (count == 0 || first >= pageCount_ || pageCount_ - first < count || out.size() < count * size)
        return damaged(first, "page outside the file");
    bytesRead_ += std::uint64_t(count) * size;
    if (Error e = source_->read(std::uint64_t(first) * size, out.first(count * size))) {
        // The source knows offsets, not pages, so the run's first page is filled in here; the
        // damage may lie further into the run.
        if (e.kind == ErrorKind::Damaged)
            e.page = first;
        return e;
    }
    decode(first, count, out);
    return {};
}

Error PageReader::readRuns(std::span<const PageRun> runs, std::span<std::uint8_t> out) {
    const std::size_t size = format_->pageSize;
    std::size_t total = 0;
    for (const PageRun& run : runs) {
        // total never exceeds out.size(), because each run was checked against the whole pages
        // still left before being added.
        if (run.count == 0 || run.first >= pageCount_ || pageCount_ - run.first < run.count ||
            (out.size() - total) / size < run.count)
            return damaged(run.first, "page outside the file");
        total += run.count * size;
    }
    bytesRead_ += total;
    std::array<ReadRequest, kRunsAtOnce> requests;
    std::size_t at = 0;
    for (std::size_t first = 0; first < runs.size(); first += kRunsAtOnce) {
        const std::span<const PageRun> some = runs.subspan(first, std::min(kRunsAtOnce, runs.size() - first));
        for (std::size_t i = 0; i < some.size(); ++i) {
            requests[i] = {std::uint64_t(some[i].first) * size, out.subspan(at, some[i].count * size)};
            at += some[i].count * size;
        }
        if (Error e = source_->readAll(std::span(requests.data(), some.size())))
            return e;
        // Decoded before the next batch reuses requests. If a later batch fails, out already holds
        // the earlier ones decoded.
        for (std::size_t i = 0; i < some.size(); ++i)
            decode(some[i].first, some[i].count, requests[i].out);
    }
    return {};
}

void PageReader::setPageCipher(std::shared_ptr<const office::PageCipher> cipher) {
    cipher_ = std::move(cipher);
    // The head's pages of an encrypted file are decrypted when first asked for, as encoded ones are.
    if (cipher_)
        headDecoded_.assign(headPages_, false);
}

void PageReader::decode(std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> pages) const {
    // Page 0 is never encoded; its own mask is handled by the header code.
    const std::size_t size = format_->pageSize;
    // A page cipher takes precedence over the database key; the two are never applied to the same
    // pass.
    if (cipher_) {
        for (std::uint32_t i = first == 0 ? 1 : 0; i < count; ++i)
            cipher_->decrypt(pages.subspan(i * size, size), first + i);
        return;
    }
    if (databaseKey_ == 0)
        return;
    // Pages read one by one are the look-up's, read again at the next one: their keystreams
    // are kept. A run is a scan's, whose pages come once.
    if (count == 1 && first != 0) {
        applyPageCipherKept(pages.first(size), databaseKey_, first);
        return;
    }
    // Pages are decoded in pairs with a single one left over: for pages 0 to 3, page 0 is skipped,
    // 1 and 2 form a pair, and 3 is done alone. Page 0 by itself reaches this point and is left
    // unchanged.
    std::uint32_t i = first == 0 ? 1 : 0;
    for (; i + 1 < count; i += 2)
        applyPageCipherPair(pages.subspan(i * size, size), first + i, pages.subspan((i + 1) * size, size),
                            first + i + 1, databaseKey_);
    if (i < count)
        applyPageCipher(pages.subspan(i * size, size), databaseKey_, first + i);
}

} // namespace jet
