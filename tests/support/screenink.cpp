/*
 * Finds dark text in an image by growing one rectangle over its dark pixels, after clipping the
 * area to the image.
 */
#include "screenink.h"

namespace zolvek::testsupport {

QRect inkBounds(const QImage& image, const QRect& area) {
    QRect bounds;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 80)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace zolvek::testsupport
