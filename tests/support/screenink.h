#pragma once

// Where a screenshot holds dark text: the kiosk's labels draw black on light grey.

#include <QImage>
#include <QRect>

namespace zolvek::testsupport {

// The bounding box of the dark pixels (grey level below 80) inside area; empty when none.
QRect inkBounds(const QImage& image, const QRect& area);

} // namespace zolvek::testsupport
