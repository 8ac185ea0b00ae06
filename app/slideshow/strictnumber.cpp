/*
 * Parses trimmed text by the locale's rules and passes on finite values only, so a NaN yields
 * nullopt too.
 */
#include "strictnumber.h"

#include <cmath>

namespace zolvek::slideshow {

std::optional<double> strictNumber(QStringView text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace zolvek::slideshow
