/*
 * Puts memo and OLE values into the file and hands back the bytes the row keeps for them. store
 * picks the form by size in bytes and records it in the flags beside the length, a chain being the
 * form without a flag. The current shared page is remembered between calls, so values of several
 * rows can fill it, while a chain takes fresh pages.
 */
#include "long_value.h"

#include "data_page.h"

namespace jet {

namespace {

std::vector<std::uint8_t> pointer(std::uint32_t lengthAndFlags, std::uint32_t row) {
    std::vector<std::uint8_t> out(long_value::kPointerSize, 0);
    writeLE<std::uint32_t>(&out[long_value::kLengthAndFlags], lengthAndFlags);
    writeLE<std::uint32_t>(&out[long_value::kRowPointer], row);
    return out;
}

} // namespace

std::optional<std::vector<std::uint8_t>> LongValueStore::store(Bytes value) {
    const auto length = static_cast<std::uint32_t>(value.size());
    if (value.size() <= kMaxInlineLongValue) {
        auto out = pointer(length | long_value::kFlagInline, 0);
        out.insert(out.end(), value.begin(), value.end());
        return out;
    }
    if (value.size() <= maxRowSize(file_.format())) {
        const auto row = storeOnSharedPage(value);
        if (!row)
            return std::nullopt;
        return pointer(length | long_value::kFlagSinglePage, *row);
    }
    const auto first = storeAsChain(value);
    if (!first)
        return std::nullopt;
    return pointer(length, *first);
}

std::optional<std::uint32_t> LongValueStore::storeOnSharedPage(Bytes value) {
    if (sharedPage_ != 0) {
        // A page that cannot take this value is given up for good, since only the newest shared
        // page is remembered.
        if (const auto row = appendRow(file_.format(), file_.page(sharedPage_), value))
            return rowPointer(sharedPage_, *row);
    }
    sharedPage_ = file_.allocate();
    if (sharedPage_ == 0)
        return std::nullopt;
    initLongValuePage(file_.format(), file_.page(sharedPage_));
    return rowPointer(sharedPage_, *appendRow(file_.format(), file_.page(sharedPage_), value));
}

std::optional<std::uint32_t> LongValueStore::storeAsChain(Bytes value) {
    // Each piece gets a page of its own and begins with the pointer to the next piece.
    const std::size_t chunk = maxRowSize(file_.format()) - long_value::kChainPointerSize;
    // Rounds up: with a chunk of 2000 bytes, a value of 4001 bytes makes three pieces.
    const std::size_t pieces = (value.size() + chunk - 1) / chunk;
    // Testing for room up front means no allocation in the loop fails. The pages also come out
    // consecutive, which lets a piece point to page + 1 before that page exists.
    if (std::size_t(file_.pageCount()) + pieces > file_.format().maxPages)
        return std::nullopt;
    const std::uint32_t first = file_.pageCount();
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::uint32_t page = file_.allocate();
        initLongValuePage(file_.format(), file_.page(page));
        const auto piece = value.subspan(i * chunk, std::min(chunk, value.size() - i * chunk));
        std::vector<std::uint8_t> row(long_value::kChainPointerSize, 0);
        // The last piece keeps its zero pointer, which ends the chain.
        if (i + 1 < pieces)
            writeLE<std::uint32_t>(row.data(), rowPointer(page + 1, 0));
        row.insert(row.end(), piece.begin(), piece.end());
        appendRow(file_.format(), file_.page(page), row);
    }
    return rowPointer(first, 0);
}

} // namespace jet
