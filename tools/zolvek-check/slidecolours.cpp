#include "slidecolours.h"

#include <QFile>
#include <QImageReader>
#include <cstdlib>

namespace zolvek::check {

namespace {

// Mean difference per channel, out of 255, that scaling the same picture two ways stays within.
constexpr double tolerance = 12.0;

} // namespace

bool sameColours(const QImage& shown, const QImage& reference) {
    if (shown.size() != reference.size() || shown.isNull())
        return false;
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    double sums[3] = {0, 0, 0};
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sums[0] += std::abs(qRed(lineA[x]) - qRed(lineB[x]));
            sums[1] += std::abs(qGreen(lineA[x]) - qGreen(lineB[x]));
            sums[2] += std::abs(qBlue(lineA[x]) - qBlue(lineB[x]));
        }
    }
    const double pixels = double(a.width()) * a.height();
    for (const double sum : sums)
        if (sum / pixels > tolerance)
            return false;
    return true;
}

QImage referencePicture(const QString& path, const QImage& shown) {
    // A JPEG decoder scales while it decodes and keeps the colours: a photo is not read twice.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(2) == QByteArrayView("\xFF\xD8"))
        return {};
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (size.isEmpty() || qint64(size.width()) * size.height() > maxComparedPixels)
        return {};
    QImage full;
    if (!reader.read(&full))
        return {};
    return full.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace zolvek::check
