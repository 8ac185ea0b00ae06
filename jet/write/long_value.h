#pragma once

// Memo and OLE values: short ones inline in the row, longer ones as one row on a shared
// long-value page, the longest as a chain of long-value pages.

#include "jet/file/bytes.h"
#include "page_file.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace jet {

// Values up to this many bytes stay in the row.
constexpr std::size_t kMaxInlineLongValue = 64;
// libmdb takes the length's top byte for flags, so longer values would not read back there.
constexpr std::size_t kMaxLongValue = 0x00FFFFFF;

class LongValueStore {
public:
    explicit LongValueStore(PageFile& file) : file_(file) {}

    // What the row holds for the value: the 12-byte pointer, followed by the value itself when
    // inline. nullopt when the file has no room left.
    std::optional<std::vector<std::uint8_t>> store(Bytes value);

private:
    std::optional<std::uint32_t> storeOnSharedPage(Bytes value);
    std::optional<std::uint32_t> storeAsChain(Bytes value);

    PageFile& file_;
    std::uint32_t sharedPage_ = 0; // the long-value page still taking rows; 0 = none yet
};

} // namespace jet
