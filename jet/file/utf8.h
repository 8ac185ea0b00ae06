#pragma once

// UTF-8 <-> UTF-16 for names and passwords crossing into and out of the reader.

#include <string>
#include <string_view>

namespace jet {

// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);
// Malformed sequences become U+FFFD.
std::u16string fromUtf8(std::string_view text);

} // namespace jet
