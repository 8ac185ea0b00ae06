/*
 * Turns a double into caption text, handling whole values apart from fractional ones.
 */
#include "numbertext.h"

#include <cmath>

namespace zolvek::slideshow {

QString numberText(double value, const QLocale& locale) {
    // Negative zero also lands here and is written as "0", not "-0".
    if (value == std::trunc(value))
        return QString::number(value == 0.0 ? 0.0 : value, 'f', 0);
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', 15);
}

} // namespace zolvek::slideshow
