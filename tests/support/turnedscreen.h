#pragma once

// Where the price screen's parts lie on a screen turned by ZOLVEK_ROTATION: the window lays
// itself out for the upright size (each axis of the design scaled by its own ratio), and cage's
// turn (wl_output transform 90 a step: the picture turned 90 degrees counter-clockwise, upright
// on a screen that was turned 90 degrees clockwise) puts that layout on the screen.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace zolvek::testsupport {

struct TurnedLayout {
    QRect name;         // the product name's label, on the screen
    QRect price;        // the price's label, on the screen
    QPoint title;       // a point of the title band, on the screen
    QPoint priceCentre; // the price label's centre, on the screen
    bool across = true; // text runs across the screen (0, 180) or up or down it (90, 270)
    int nameLength = 0; // the labels' lengths along the text
    int priceLength = 0;
};

TurnedLayout turnedLayout(const QSize& screen, int rotation);

// The product on the turned screen, not "STOK ADI" and "0,00": the title band's colour where
// the turn puts it, a name along most of its label, a price along most of its own.
bool turnedProductShown(const QImage& image, const TurnedLayout& layout);

} // namespace zolvek::testsupport
