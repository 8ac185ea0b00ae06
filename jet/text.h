#pragma once

// Jet 4.0 text values: plain UTF-16LE, or compressed Unicode (FF FE, then one byte a character
// with 00 bytes switching between one-byte and two-byte runs).

#include "bytes.h"

#include <string>
#include <string_view>

namespace jet {

std::u16string decodeText(Bytes stored);

// Whether the stored value equals folded (already passed through foldCase) ignoring letter
// case. Works on the stored bytes without building a string and stops at the first difference.
bool storedTextEquals(Bytes stored, std::u16string_view folded);

} // namespace jet
