#include "page_reader.h"

#include "jet/crypt/rc4.h"

#include <limits>

namespace jet {

PageReader::PageReader(std::unique_ptr<PageSource> source, std::uint32_t databaseKey, const Format& format,
                       TextEncoding text)
    : source_(std::move(source)), databaseKey_(databaseKey), format_(&format), text_(text) {
    const std::uint64_t pages = source_->size() / format_->pageSize;
    pageCount_ =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(pages, std::numeric_limits<std::uint32_t>::max()));
}

Error PageReader::read(std::uint32_t n, Page& out) {
    // A look-up often asks for the page it just read (a leaf, then the rows of its entries).
    if (lastValid_ && lastNumber_ == n) {
        out = last_;
        return {};
    }
    out.resize(format_->pageSize);
    lastValid_ = false;
    if (Error e = readRun(n, 1, out))
        return e;
    last_ = out;
    lastNumber_ = n;
    lastValid_ = true;
    return {};
}

Error PageReader::readRun(std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> out) {
    const std::size_t size = format_->pageSize;
    if (count == 0 || first >= pageCount_ || pageCount_ - first < count || out.size() < count * size)
        return damaged(first, "page outside the file");
    bytesRead_ += std::uint64_t(count) * size;
    if (Error e = source_->read(std::uint64_t(first) * size, out.first(count * size))) {
        if (e.kind == ErrorKind::Damaged)
            e.page = first;
        return e;
    }
    // Page 0 is never encoded; its own mask is handled by the header code.
    if (cipher_) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (first + i != 0)
                cipher_->decrypt(out.subspan(i * size, size), first + i);
        }
    } else if (databaseKey_ != 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (first + i != 0)
                applyPageCipher(out.subspan(i * size, size), databaseKey_, first + i);
        }
    }
    return {};
}

} // namespace jet
