#pragma once

#include <QStringView>

namespace zolvek::slideshow {

// The number a text begins with, as the counters are read back: blanks (spaces, tabs, line
// ends) are skipped, "." is the decimal point, an optional sign and exponent are taken, and
// reading stops at the first character that cannot continue the number. A text that does not
// begin with a number reads as 0. Too large a number gives an infinity, which callers treat
// as a failed step.
double leadingNumber(QStringView text);

} // namespace zolvek::slideshow
