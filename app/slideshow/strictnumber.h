#pragma once

#include <QLocale>
#include <QStringView>
#include <optional>

namespace zolvek::slideshow {

// The whole text as a number in the user's number format (decimal and group separators of
// the locale), blanks around it allowed. Anything else, an infinity included, fails.
std::optional<double> strictNumber(QStringView text, const QLocale& locale = QLocale());

} // namespace zolvek::slideshow
