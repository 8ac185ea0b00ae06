#pragma once

// Windows single-byte code pages: bytes 0x00..0x7F are ASCII, 0x80..0xFF come from a table.
// Bytes a code page leaves undefined map to the C1 control with the same number, so that any
// byte survives a round trip.

#include <array>
#include <cstdint>
#include <optional>

namespace codepage {

// The upper half of a code page: the character of byte 0x80 + i at index i.
using UpperHalf = std::array<char16_t, 128>;

struct CodePage {
    std::uint16_t number = 0; // as Windows numbers it: 1252, 1254
    const UpperHalf* upper = nullptr;

    char16_t toUnicode(std::uint8_t byte) const {
        return byte < 0x80 ? char16_t(byte) : (*upper)[byte - 0x80];
    }
    // nullopt when the code page has no such character.
    std::optional<std::uint8_t> fromUnicode(char16_t c) const;
};

extern const CodePage kWindows1252; // Western European
extern const CodePage kWindows1254; // Turkish

// The code page of that number, or nullptr when it is not one of the above.
const CodePage* byNumber(std::uint16_t number);

} // namespace codepage
