/*
 * Computes where the price screen's labels land on a rotated screen, then judges from a screenshot
 * whether a product is drawn there. turnedLayout lays the labels out in the upright window and
 * maps them through the turn; turnedProductShown takes that result and measures ink inside the
 * mapped rectangles.
 */
#include "turnedscreen.h"

#include "screenink.h"

#include <QColor>
#include <QTransform>

namespace zolvek::testsupport {

namespace {

// A label's place in the window: design twips of a 9285 x 5790 client area.
QRect labelIn(const QSize& window, int left, int top, int width, int height) {
    const double x = window.width() / 9285.0;
    const double y = window.height() / 5790.0;
    // Both corners are scaled, then cut to whole pixels, and QRect counts both: in a 768-wide
    // window the name label runs from 9 to 755, so it is 747 wide.
    return QRect(QPoint(int(left * x), int(top * y)), QPoint(int((left + width) * x), int((top + height) * y)));
}

QTransform turn(const QSize& screen, int rotation) {
    switch (rotation) {
    case 90: // the window's top along the screen's left edge
        return QTransform(0, -1, 1, 0, 0, screen.height());
    case 180:
        return QTransform(-1, 0, 0, -1, screen.width(), screen.height());
    case 270: // the window's top along the screen's right edge
        return QTransform(0, 1, -1, 0, screen.width(), 0);
    default:
        return QTransform();
    }
}

} // namespace

TurnedLayout turnedLayout(const QSize& screen, int rotation) {
    const QSize window = rotation % 180 ? screen.transposed() : screen;
    const QTransform onScreen = turn(screen, rotation);
    const QRect name = labelIn(window, 120, 1800, 9015, 1695);
    const QRect price = labelIn(window, 1440, 3240, 5895, 2415);
    TurnedLayout layout;
    layout.name = onScreen.mapRect(name);
    layout.price = onScreen.mapRect(price);
    // A one-pixel rectangle, not a bare point: at 90 on 1024 x 768, pixel (384, 20) covers y 383
    // to 384 once turned, so its pixel is (20, 383).
    layout.title = onScreen.mapRect(QRect(window.width() / 2, 20, 1, 1)).topLeft();
    layout.priceCentre = onScreen.mapRect(QRect(price.center(), QSize(1, 1))).topLeft();
    layout.across = rotation % 180 == 0;
    layout.nameLength = name.width();
    layout.priceLength = price.width();
    return layout;
}

bool turnedProductShown(const QImage& image, const TurnedLayout& layout) {
    auto along = [&](const QRect& ink) { return layout.across ? ink.width() : ink.height(); };
    // The bounds check comes first, so pixelColor is not asked for a point outside the image.
    return image.rect().contains(layout.title) && image.pixelColor(layout.title) == QColor(0x40, 0x40, 0x40) &&
           along(inkBounds(image, layout.name)) > layout.nameLength * 6 / 10 &&
           along(inkBounds(image, layout.price)) > layout.priceLength * 8 / 10;
}

} // namespace zolvek::testsupport
