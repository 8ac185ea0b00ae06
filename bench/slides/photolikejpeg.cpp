/*
 * Paints colour gradients with a sine pattern and pseudo-random grain and saves them as a JPEG;
 * the fixed seed gives the same pixels for the same size on each call.
 */
#include "photolikejpeg.h"

#include <QImage>
#include <cmath>
#include <cstdint>

bool writePhotoLikeJpeg(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    const double w = size.width();
    const double h = size.height();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the grain runs from -8 to 7, shared by a pixel's
            // three channels.
            const int grain = static_cast<int>(seed >> 28) - 8;
            const double u = x / w;
            const double v = y / h;
            const double wave = 40.0 * std::sin(u * 37.0 + std::sin(v * 11.0) * 3.0);
            const auto channel = [&](double base) {
                return static_cast<int>(std::clamp(base + wave + grain, 0.0, 255.0));
            };
            line[x] = qRgb(channel(200.0 * u + 20.0), channel(180.0 * v + 30.0),
                           channel(120.0 * (1.0 - u * v) + 40.0));
        }
    }
    return image.save(path, "JPEG", 90);
}
