#include "slidepicture.h"

#include "jpegendmarker.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace zolvek::slideshow {

namespace {

SlidePicture failure(SlidePictureError error) {
    return {QImage(), error};
}

SlidePicture decode(QImageReader& reader, QSize size) {
    reader.setScaledSize(size);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return failure(SlidePictureError::Undecodable);
    return {std::move(image), SlidePictureError::None};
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
    const QSize target = shownSize.isEmpty() ? size : shownSize;
    if (reader.format() != "jpeg")
        return decode(reader, target);

    // The stream is read once, checked to be whole, and decoded from memory.
    QFile again(path);
    QByteArray jpeg;
    if (again.open(QIODevice::ReadOnly))
        jpeg = readCompleteJpeg(again, maxSlideFileBytes);
    if (jpeg.isNull())
        return failure(info.size() > maxSlideFileBytes ? SlidePictureError::TooLarge
                                                      : SlidePictureError::Truncated);
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader jpegReader(&buffer, "jpeg");
    return decode(jpegReader, target);
}

} // namespace zolvek::slideshow
