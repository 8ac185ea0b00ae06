#include "areascale.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zolvek::slideshow {

namespace {

// Rows converted to 32-bit colour at a time while shrinking.
constexpr int bandRows = 64;

// The picture shrunk to size, whose width and height are at most the picture's: each output
// pixel is the mean of the source pixels that map into it.
QImage shrunk(const QImage& picture, QSize size) {
    const int sourceWidth = picture.width();
    const int sourceHeight = picture.height();
    std::vector<int> column(static_cast<size_t>(sourceWidth));
    for (int x = 0; x < sourceWidth; ++x)
        column[static_cast<size_t>(x)] = static_cast<int>(qint64(x) * size.width() / sourceWidth);

    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    // Sums of the four channels and the number of source pixels, per output pixel of one row.
    std::vector<std::array<quint64, 4>> sums(static_cast<size_t>(size.width()));
    std::vector<quint64> counts(static_cast<size_t>(size.width()));
    int row = 0;
    auto flush = [&] {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (size_t x = 0; x < sums.size(); ++x) {
            const quint64 n = std::max<quint64>(counts[x], 1);
            const auto channel = [&](int i) { return static_cast<int>((sums[x][size_t(i)] + n / 2) / n); };
            line[x] = qRgba(channel(0), channel(1), channel(2), channel(3));
            sums[x] = {};
            counts[x] = 0;
        }
    };

    for (int top = 0; top < sourceHeight; top += bandRows) {
        const int rows = std::min(bandRows, sourceHeight - top);
        const QImage band = picture.copy(0, top, sourceWidth, rows).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (band.isNull())
            return {};
        for (int y = 0; y < rows; ++y) {
            const int target = static_cast<int>(qint64(top + y) * size.height() / sourceHeight);
            if (target != row) {
                flush();
                row = target;
            }
            const auto* line = reinterpret_cast<const QRgb*>(band.constScanLine(y));
            for (int x = 0; x < sourceWidth; ++x) {
                const QRgb pixel = line[x];
                auto& sum = sums[static_cast<size_t>(column[static_cast<size_t>(x)])];
                sum[0] += static_cast<quint64>(qRed(pixel));
                sum[1] += static_cast<quint64>(qGreen(pixel));
                sum[2] += static_cast<quint64>(qBlue(pixel));
                sum[3] += static_cast<quint64>(qAlpha(pixel));
                ++counts[static_cast<size_t>(column[static_cast<size_t>(x)])];
            }
        }
    }
    flush();
    return out;
}

} // namespace

QImage scaledByArea(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty())
        return {};
    // Shrink in the directions that shrink; what is left to stretch is then no larger than the
    // shown size and is stretched smoothly in 32-bit colour.
    const QSize reduced(std::min(size.width(), picture.width()), std::min(size.height(), picture.height()));
    QImage image = reduced == picture.size() ? picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                             : shrunk(picture, reduced);
    if (image.isNull() || image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace zolvek::slideshow
