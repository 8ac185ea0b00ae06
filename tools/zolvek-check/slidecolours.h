#pragma once

#include <QImage>
#include <QString>

namespace zolvek::check {

// Pictures above this size are not read a second time at full size to compare colours.
inline constexpr qint64 maxComparedPixels = 25'000'000;

// Whether shown, the slide as the slideshow decodes it, has the colours of the picture itself
// (reference, read at its own size and scaled to shown's size in 32-bit colour): the mean
// difference of each colour channel stays within a few steps, as scaling leaves it.
bool sameColours(const QImage& shown, const QImage& reference);

// The picture file at path, which the slideshow read, at its own size and then scaled to
// shown's size; a null image for a JPEG, or one too large to compare or that cannot be read.
QImage referencePicture(const QString& path, const QImage& shown);

} // namespace zolvek::check
