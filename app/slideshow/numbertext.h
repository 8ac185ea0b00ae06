#pragma once

#include <QLocale>
#include <QString>

namespace zolvek::slideshow {

// The text a counter is written as: a whole number as its digits only (twelve is "12"), with
// a minus sign when negative; any other number in the user's decimal format without group
// separators, so that the strict reading takes it back.
QString numberText(double value, const QLocale& locale = QLocale());

} // namespace zolvek::slideshow
