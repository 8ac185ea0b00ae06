#include "slidepicture.h"

#include "jpegendmarker.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace zolvek::slideshow {

namespace {

SlidePicture failure(SlidePictureError error) {
    return {QImage(), error};
}

bool jpegComplete(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && jpegReachesEndMarker(file);
}

} // namespace

SlidePicture readSlidePicture(const QString& path, QSize shownSize) {
    const QFileInfo info(path);
    if (!info.exists())
        return failure(SlidePictureError::Missing);
    // Only a regular file: reading a pipe or a device named like a picture would block or
    // never end.
    if (!info.isFile())
        return failure(SlidePictureError::NotAFile);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(SlidePictureError::Unopenable);
    QImageReader reader(&file);
    if (!reader.canRead())
        return failure(SlidePictureError::NotAPicture);
    const QSize size = reader.size();
    if (size.isEmpty())
        return failure(SlidePictureError::NotAPicture);
    if (qint64(size.width()) * size.height() > maxSlidePixels)
        return failure(SlidePictureError::TooLarge);
    if (reader.format() == "jpeg" && !jpegComplete(path))
        return failure(SlidePictureError::Truncated);

    reader.setScaledSize(shownSize.isEmpty() ? size : shownSize);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return failure(SlidePictureError::Undecodable);
    return {std::move(image), SlidePictureError::None};
}

} // namespace zolvek::slideshow
