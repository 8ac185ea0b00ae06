#pragma once

// The window was laid out in twips at 15 twips a pixel (96 dots per inch); fonts in points.

#include <QRect>
#include <algorithm>
#include <cmath>

namespace zolvek::window {

inline constexpr double twipsPerPixel = 15.0;
inline constexpr int designClientWidth = 9285;  // twips
inline constexpr int designClientHeight = 5790; // twips

// A rectangle of the design, in twips.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The pixel rectangle of a design rectangle scaled by each axis' ratio; edges are rounded so
// that neighbouring controls keep meeting where they met.
inline QRect scaledRect(const TwipsRect& r, double xRatio, double yRatio) {
    const auto px = [](int twips, double ratio) {
        return static_cast<int>(std::lround(twips / twipsPerPixel * ratio));
    };
    const int left = px(r.left, xRatio);
    const int top = px(r.top, yRatio);
    return QRect(left, top, px(r.left + r.width, xRatio) - left, px(r.top + r.height, yRatio) - top);
}

// Font points at 96 dots per inch, in pixels, scaled.
inline int scaledFontPixels(double points, double ratio) {
    return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * ratio)));
}

} // namespace zolvek::window
