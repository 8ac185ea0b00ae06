/*
 * Ties slide numbers to colours in both directions through one table: the writers save pictures
 * filled with a slide's colour, and slideNumberOf() turns a pixel back into its number. A separate
 * writer pads a given JPEG so that its picture data starts far into the file.
 */
#include "slidefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <array>
#include <cstdlib>

namespace zolvek::testsupport {

namespace {

constexpr std::array<QRgb, 10> colours = {
    qRgb(230, 30, 30),  qRgb(30, 200, 30), qRgb(30, 30, 230), qRgb(230, 220, 30), qRgb(220, 30, 220),
    qRgb(30, 220, 220), qRgb(255, 130, 0), qRgb(130, 0, 255), qRgb(0, 120, 70),   qRgb(140, 70, 0),
};

// Solid JPEG areas come back within a few steps per channel; the colours above are far apart.
constexpr int tolerance = 28;

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// Numbers start at 1; at() throws std::out_of_range for anything outside 1 to 10, 0 included.
QColor slideColour(int number) {
    return QColor(colours.at(static_cast<size_t>(number - 1)));
}

// Two table colours differ by at least 80 in some channel, more than twice the tolerance, so no
// pixel matches two.
int slideNumberOf(QRgb pixel) {
    for (size_t i = 0; i < colours.size(); ++i)
        if (near(pixel, colours[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

bool writeJpeg(const QString& path, QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "JPEG", 90);
}

bool writePaddedJpeg(const QString& path, int count, const QByteArray& jpeg) {
    // Marker plus the largest length, which counts its own two bytes: 65537. With count 2 the
    // segments start at 2 and 65539, and the rest of the JPEG at 131076.
    constexpr qint64 segmentBytes = 2 + 0xFFFF;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("\xFF\xD8", 2) != 2)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!file.seek(2 + i * segmentBytes) || file.write("\xFF\xE1\xFF\xFF", 4) != 4)
            return false;
    }
    return file.seek(2 + count * segmentBytes) && file.write(jpeg.mid(2)) == jpeg.size() - 2;
}

bool writeSlides(const QString& programFolder, std::initializer_list<int> numbers, QSize size) {
    for (const int number : numbers)
        if (!writeJpeg(programFolder + QStringLiteral("/slayt/%1.jpg").arg(number), size,
                       slideColour(number)))
            return false;
    return true;
}

} // namespace zolvek::testsupport
