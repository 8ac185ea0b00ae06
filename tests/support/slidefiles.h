#pragma once

// Slide pictures for tests: solid-colour JPEGs whose colour tells which slide is on show.

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <initializer_list>

namespace zolvek::testsupport {

// A distinct, saturated colour for each slide number 1 to 10, far from the price checker's
// white, black and greys.
QColor slideColour(int number);

// The slide number whose colour the pixel shows (JPEG rounding allowed for), or 0 for none.
int slideNumberOf(QRgb pixel);

// A solid-colour JPEG; the folders on the way are created.
bool writeJpeg(const QString& path, QSize size, const QColor& colour);

// The JPEG with count empty application segments of the largest size after its start (left as
// holes in a sparse file), as a file padded with metadata before its picture.
bool writePaddedJpeg(const QString& path, int count, const QByteArray& jpeg);

// slayt/<n>.jpg for each given number, in slideColour(n), inside the program folder.
bool writeSlides(const QString& programFolder, std::initializer_list<int> numbers,
                 QSize size = QSize(64, 48));

} // namespace zolvek::testsupport
