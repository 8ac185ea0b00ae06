/*
 * Builds picture files as byte arrays, then cuts, patches or pads them, so that the tests need no
 * sample files. Good pictures come from an image writer working on a memory buffer; the altered
 * ones are edited copies, so the caller's array stays as it was. The JPEG edits rest on the
 * format's layout: two start bytes, then segments with big-endian lengths. One function puts the
 * bytes on disk.
 */
#include "picturefixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace zolvek::testfixtures {

namespace {

QByteArray encode(QSize size, const QColor& colour, const char* format, bool progressive) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// High byte first: 40000 is 0x9C40 and is stored as 9C 40. Both positions must already exist in
// the array.
void putBigEndian16(QByteArray& bytes, qsizetype at, int value) {
    bytes[at] = static_cast<char>((value >> 8) & 0xFF);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
}

} // namespace

QByteArray jpegBytes(QSize size, const QColor& colour, bool progressive) {
    return encode(size, colour, "jpeg", progressive);
}

QByteArray pngBytes(QSize size, const QColor& colour) {
    return encode(size, colour, "png", false);
}

QByteArray halvesBytes(QSize size, int pixelFormat, const char* fileFormat, const QColor& left,
                       const QColor& right) {
    const auto format = static_cast<QImage::Format>(pixelFormat);
    QImage image(size, format);
    // An odd width gives the spare column to the right: width 5 makes half 2, so columns 2 to 4
    // are right.
    const int half = size.width() / 2;
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        // Colour table entries 0 and 1 hold the two halves' colours; an 8-bit table is filled up
        // with greys so that the file keeps all 256 entries.
        QList<QRgb> table{left.rgb(), right.rgb()};
        if (format == QImage::Format_Indexed8)
            for (int i = 2; i < 256; ++i)
                table << qRgb(i, i, i);
        image.setColorTable(table);
        // On these formats fill and setPixel take a colour table index, not a colour.
        image.fill(0);
        for (int y = 0; y < size.height(); ++y)
            for (int x = half; x < size.width(); ++x)
                image.setPixel(x, y, 1);
    } else {
        image.fill(left);
        for (int y = 0; y < size.height(); ++y)
            for (int x = half; x < size.width(); ++x)
                image.setPixelColor(x, y, right);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, fileFormat).write(image);
    return bytes;
}

QByteArray cutInHalf(const QByteArray& picture) {
    return picture.left(picture.size() / 2);
}

QByteArray withClaimedSize(const QByteArray& jpeg, int width, int height) {
    // Frame header: FF C0 (baseline) or FF C2 (progressive), length, precision, height, width.
    QByteArray patched = jpeg;
    // Starts behind the two start bytes; the bound keeps i + 8, the low byte of the width, inside
    // the array.
    for (qsizetype i = 2; i + 8 < patched.size(); ++i) {
        const auto marker = static_cast<unsigned char>(patched[i + 1]);
        if (static_cast<unsigned char>(patched[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            putBigEndian16(patched, i + 5, height);
            putBigEndian16(patched, i + 7, width);
            return patched;
        }
    }
    return {};
}

QByteArray withThumbnail(const QByteArray& jpeg) {
    const QByteArray thumbnail = jpegBytes(QSize(8, 8), Qt::white);
    QByteArray segment("\xFF\xED", 2); // APP13: skipped by decoders that do not know it
    // Room for the length, filled in below once the thumbnail's size is known.
    segment.append("\0\0", 2);
    segment.append(thumbnail);
    // The length counts its own two bytes but not the marker's: a thumbnail of n bytes makes a
    // segment of n + 4 and a length of n + 2.
    putBigEndian16(segment, 2, static_cast<int>(segment.size() - 2));
    QByteArray result = jpeg;
    result.insert(2, segment);
    return result;
}

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // WriteOnly empties an existing file first; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace zolvek::testfixtures
