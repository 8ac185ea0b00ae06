#pragma once

// Decoded pages of an open database: bounds-checked page numbers, RC4 decoding of encoded files.

#include "error.h"
#include "format.h"
#include "page_source.h"
#include "text.h"

#include "jet/crypt/office_encryption.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace jet {

// One page; read() sizes it to the file's page size.
using Page = std::vector<std::uint8_t>;

class PageReader {
public:
    PageReader(std::unique_ptr<PageSource> source, std::uint32_t databaseKey, const Format& format,
               TextEncoding text = {});

    std::uint32_t pageCount() const { return pageCount_; }
    // Bytes asked of the source so far.
    std::uint64_t bytesRead() const { return bytesRead_; }
    // The layout of the file's version.
    const Format& format() const { return *format_; }
    std::size_t pageSize() const { return format_->pageSize; }
    // How the file's text is stored.
    TextEncoding text() const { return text_; }

    // Page n, decoded. Damaged(n) when n lies outside the file. The page read last is kept and
    // not read again.
    Error read(std::uint32_t n, Page& out);
    // count consecutive pages from first into out (count * pageSize() bytes), decoded.
    Error readRun(std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> out);
    // Pages of an encrypted .accdb file: decrypted with this after reading (page 0 stays).
    void setPageCipher(std::shared_ptr<const office::PageCipher> cipher) { cipher_ = std::move(cipher); }

private:
    std::unique_ptr<PageSource> source_;
    std::uint32_t databaseKey_;
    const Format* format_;
    TextEncoding text_;
    std::uint32_t pageCount_;
    std::uint64_t bytesRead_ = 0;
    Page last_;
    std::uint32_t lastNumber_ = 0;
    bool lastValid_ = false;
    std::shared_ptr<const office::PageCipher> cipher_;
};

} // namespace jet
