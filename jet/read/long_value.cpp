/*
 * Fetches the full bytes of a long value from the pointer stored in its row. The flags in the
 * pointer's first word choose between inline data, a single row elsewhere and a chain of rows; the
 * remaining bits give the length, to which the result is held in all three cases. Rows elsewhere
 * are fetched with pointedRow, and data that falls short of the length is reported as damage.
 */
#include "long_value.h"

#include "data_page.h"

#include <set>

namespace jet {

Result<std::vector<std::uint8_t>> readLongValue(PageReader& pages, Bytes pointer, std::uint32_t page) {
    const auto head = readLE<std::uint32_t>(pointer, long_value::kLengthAndFlags);
    const auto first = readLE<std::uint32_t>(pointer, long_value::kRowPointer);
    if (!head || !first)
        return damaged(page, "long value pointer too short");
    const std::size_t length = *head & long_value::kLengthMask;

    if (*head & long_value::kFlagInline) {
        const auto data = slice(pointer, long_value::kInlineData, length);
        if (!data)
            return damaged(page, "inline long value runs past the row");
        return std::vector<std::uint8_t>(data->begin(), data->end());
    }

    Page lval;
    if (*head & long_value::kFlagSinglePage) {
        auto row = pointedRow(pages, *first, lval, "long value");
        if (auto* e = std::get_if<Error>(&row))
            return *e;
        const Bytes data = std::get<Bytes>(row);
        // The row may be longer than the stated length; the surplus is cut off.
        if (data.size() < length)
            return damaged(pointerPage(*first), "long value shorter than its pointer says");
        return std::vector<std::uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
    }

    // A chain: each row starts with the pointer to the next; stop at the stated length.
    std::vector<std::uint8_t> out;
    // Rows holding nothing but a link never make out grow, so without this set a circular chain of
    // them would run forever.
    std::set<std::uint32_t> seen;
    std::uint32_t next = *first;
    while (out.size() < length) {
        if (next == 0)
            return damaged(page, "long value chain ends early");
        if (!seen.insert(next).second)
            return damaged(pointerPage(next), "long value chain loops");
        auto row = pointedRow(pages, next, lval, "long value");
        if (auto* e = std::get_if<Error>(&row))
            return *e;
        // This points into lval, which the next pointedRow overwrites, so both the link and the
        // data are taken within this pass.
        const Bytes data = std::get<Bytes>(row);
        const auto link = readLE<std::uint32_t>(data, 0);
        if (!link)
            return damaged(pointerPage(next), "long value row too short");
        // The last row gives only what is still missing: with 10 bytes wanted, 6 held and 8 after
        // the link, take is 4.
        const std::size_t take = std::min(data.size() - long_value::kChainPointerSize, length - out.size());
        out.insert(out.end(), data.begin() + long_value::kChainPointerSize,
                   data.begin() + static_cast<std::ptrdiff_t>(long_value::kChainPointerSize + take));
        next = *link;
    }
    return out;
}

} // namespace jet
