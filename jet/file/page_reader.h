#pragma once

// Decoded pages of an open database: bounds-checked page numbers, RC4 decoding of encoded files.

#include "error.h"
#include "format.h"
#include "jet/crypt/office_encryption.h"
#include "page_source.h"
#include "read_helpers.h"
#include "text.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace jet {

// One page as PageReader::read() gives it: a view of the reader's own copy, which lasts as long
// as the reader, or (when the reader holds no more pages) bytes of this object's own.
class Page {
public:
    Page() = default;
    Page(Page&&) noexcept = default;
    Page& operator=(Page&&) noexcept = default;

    const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::uint8_t* begin() const { return bytes_.data(); }
    const std::uint8_t* end() const { return bytes_.data() + bytes_.size(); }

private:
    friend class PageReader;
    Bytes bytes_;
    std::unique_ptr<std::uint8_t[]> own_; // not zeroed: filled by a read before it is seen
    std::size_t ownSize_ = 0;
};

// Pages next to each other, read with one request.
struct PageRun {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The first bytes of a file, read in one request when it is opened.
struct FileHead {
    std::unique_ptr<std::uint8_t[]> bytes; // not zeroed: all size bytes were read
    std::size_t size = 0;
    Bytes view() const { return {bytes.get(), size}; }
};

class PageReader {
public:
    // head: the file's first bytes as read when it was opened; the reader serves the whole pages
    // in it without reading them again.
    PageReader(std::unique_ptr<PageSource> source, std::uint32_t databaseKey, const Format& format,
               TextEncoding text = {}, FileHead head = {});

    std::uint32_t pageCount() const { return pageCount_; }
    // Bytes asked of the source so far, the head's too.
    std::uint64_t bytesRead() const { return bytesRead_; }
    // The layout of the file's version.
    const Format& format() const { return *format_; }
    std::size_t pageSize() const { return format_->pageSize; }
    // How the file's text is stored.
    TextEncoding text() const { return text_; }

    // Page n, decoded. Damaged(n) when n lies outside the file. The reader keeps the pages it
    // reads this way (up to kHeldPages besides the head) and reads none of them twice; out
    // then views the reader's copy, which stays valid as long as the reader.
    Error read(std::uint32_t n, Page& out);
    // Reads those of wanted that lie in the file and are neither in the head nor held, as many as
    // the reader can still hold: pages next to each other in one request, the requests at once
    // (over a share their round trips overlap). Their read()s then read nothing. A failure is
    // left to those read()s, which meet it again and report it.
    void readAhead(std::span<const std::uint32_t> wanted);
    // Whether page n is in the head or held, so that read(n) reads nothing.
    bool holds(std::uint32_t n) const;
    // count consecutive pages from first into out (count * pageSize() bytes), decoded.
    Error readRun(std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> out);
    // The runs into out one after another, decoded, kRunsAtOnce requests made at once (over a
    // share their round trips overlap). Damaged(first) for a run outside the file, before
    // anything is read. A failed read does not say which run failed: readRun() each to learn it.
    Error readRuns(std::span<const PageRun> runs, std::span<std::uint8_t> out);
    // Pages of an encrypted .accdb file: decrypted with this after reading (page 0 stays).
    void setPageCipher(std::shared_ptr<const office::PageCipher> cipher);

    // Pages kept besides the head: enough for the pages of an indexed look-up.
    static constexpr std::size_t kHeldPages = 16;
    // Requests one readRuns() makes at once: one read by the caller and one by each helper of
    // a file source on a share, so that they all cost one round trip.
    static constexpr std::size_t kRunsAtOnce = kReadHelpers + 1;

private:
    // Decodes count pages from first in place (page 0 is never encoded).
    void decode(std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> pages) const;

    std::unique_ptr<PageSource> source_;
    std::uint32_t databaseKey_;
    const Format* format_;
    TextEncoding text_;
    std::uint32_t pageCount_;
    std::uint64_t bytesRead_ = 0;

    FileHead head_;
    std::uint32_t headPages_ = 0;
    std::vector<bool> headDecoded_; // encoded files: head pages are decoded when first asked for

    std::unique_ptr<std::uint8_t[]> held_; // kHeldPages pages, allocated when first needed
    std::uint32_t heldNumbers_[kHeldPages] = {};
    std::size_t heldCount_ = 0;
    std::shared_ptr<const office::PageCipher> cipher_;
};

} // namespace jet
