#pragma once

// Picture file contents, good and broken, built in memory for the slide picture tests.

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace zolvek::testfixtures {

QByteArray jpegBytes(QSize size, const QColor& colour, bool progressive = false);
QByteArray pngBytes(QSize size, const QColor& colour);

// A picture whose left half is in left and right half in right, stored in the given pixel
// format (QImage::Format_Mono for one bit a pixel, Format_Indexed8 for a 256-entry colour table,
// Format_Grayscale8) and file format ("png", "bmp").
QByteArray halvesBytes(QSize size, int pixelFormat, const char* fileFormat, const QColor& left,
                       const QColor& right);

// The first half of the picture, as a copy that stopped halfway leaves it.
QByteArray cutInHalf(const QByteArray& picture);

// The JPEG with its frame header claiming another size (a decompression bomb's trick).
QByteArray withClaimedSize(const QByteArray& jpeg, int width, int height);

// The JPEG with an application segment after its start holding a complete small JPEG, as a
// camera's embedded thumbnail does.
QByteArray withThumbnail(const QByteArray& jpeg);

bool writeFile(const QString& path, const QByteArray& content);

} // namespace zolvek::testfixtures
