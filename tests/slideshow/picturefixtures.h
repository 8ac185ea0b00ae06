#pragma once

// Picture file contents, good and broken, built in memory for the slide picture tests.

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace zolvek::testfixtures {

QByteArray jpegBytes(QSize size, const QColor& colour, bool progressive = false);
QByteArray pngBytes(QSize size, const QColor& colour);

// The first half of the picture, as a copy that stopped halfway leaves it.
QByteArray cutInHalf(const QByteArray& picture);

// The JPEG with its frame header claiming another size (a decompression bomb's trick).
QByteArray withClaimedSize(const QByteArray& jpeg, int width, int height);

// The JPEG with an application segment after its start holding a complete small JPEG, as a
// camera's embedded thumbnail does.
QByteArray withThumbnail(const QByteArray& jpeg);

bool writeFile(const QString& path, const QByteArray& content);

} // namespace zolvek::testfixtures
