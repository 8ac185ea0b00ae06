#pragma once

// Letter case folding for Jet's case-insensitive text comparison (General sort order):
// each character maps to its capital form; Turkish dotted and dotless i both fold to I.

#include <string>
#include <string_view>

namespace jet {

char16_t foldCase(char16_t c);
std::u16string foldCase(std::u16string_view text);

} // namespace jet
