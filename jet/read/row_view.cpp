#include "row_view.h"

namespace jet {

std::size_t RowView::jumpedPast(std::size_t i) const {
    // Jump j (0 nearest the variable count) names the first entry at or past 256 * (j + 1).
    std::size_t high = 0;
    for (std::size_t j = 0; j < jumps_; ++j) {
        if (row_[jumpsEnd_ - 1 - j] <= i)
            high += 256;
    }
    return high;
}

Bytes unwrapCalculated(Bytes stored) {
    const auto length = readLE<std::uint32_t>(stored, calculated::kLength);
    if (!length)
        return stored;
    return stored.subspan(calculated::kData, std::min<std::size_t>(*length, stored.size() - calculated::kData));
}

} // namespace jet
