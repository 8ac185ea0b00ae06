#pragma once

#include <QImage>
#include <QSize>

namespace zolvek::slideshow {

// The picture stretched to size (aspect ratio not kept), each shown pixel the average of the
// picture's pixels it covers when shrinking. The picture is converted to 32-bit colour a band of
// rows at a time, so a large picture in a compact format (one bit a pixel) is never held at full
// size in 32 bits, and its colour table is used as it stands.
QImage scaledByArea(const QImage& picture, QSize size);

} // namespace zolvek::slideshow
