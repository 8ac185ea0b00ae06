#pragma once

// Text as Jet 4.0 stores it: UTF-16LE, or compressed Unicode where a column asks for it.

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

// Compressed Unicode is used only when it makes the value shorter and every code unit can be
// written (a unit whose low byte is 0 cannot: 00 is the mode switch).
std::vector<std::uint8_t> encodeText(const std::u16string& text, bool compress);

} // namespace jet
