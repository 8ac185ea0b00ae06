#pragma once

// Jet 4.0 text values: plain UTF-16LE, or compressed Unicode (FF FE, then one byte a character
// with 00 bytes switching between one-byte and two-byte runs).

#include "bytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

std::u16string decodeText(Bytes stored);

// Whether the stored value equals folded (already passed through foldCase) ignoring letter
// case. Works on the stored bytes without building a string and stops at the first difference.
bool storedTextEquals(Bytes stored, std::u16string_view folded);

// Equality with one value, as a look-up tests it row after row. When the value holds no letters
// (barcodes are digits), it is encoded once both ways Jet stores text and compared byte for
// byte; only compressed values with two-byte runs need decoding.
class TextMatcher {
public:
    explicit TextMatcher(std::u16string_view value);
    bool matches(Bytes stored) const;

private:
    std::u16string folded_;
    bool caseless_ = false;
    std::vector<std::uint8_t> plain_;
    std::vector<std::uint8_t> compressed_; // empty when a character needs two bytes
};

} // namespace jet
