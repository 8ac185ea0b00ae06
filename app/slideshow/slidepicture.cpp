#include "slidepicture.h"

#include "areascale.h"
#include "jpegendmarker.h"
#include "regularfile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace zolvek::slideshow {

namespace {

SlidePicture failure(SlidePictureError error) {
    return {QImage(), error};
}

// The picture at the shown size (its own size when none is given), once its header says that it
// is one of a size that may be shown.
SlidePicture decode(QImageReader& reader, QSize shownSize) {
    const QSize size = reader.size();
    if (size.isEmpty())
        return failure(SlidePictureError::NotAPicture);
    if (qint64(size.width()) * size.height() > maxSlidePixels)
        return failure(SlidePictureError::TooLarge);
    const QSize wanted = shownSize.isEmpty() ? size : shownSize;
    // A scaled read of a one-bit picture comes back in black and white, whatever two colours
    // its colour table holds: such a picture (an eighth of a byte a pixel) is read at its own
    // size and scaled here with its colours.
    const QImage::Format format = reader.imageFormat();
    const bool oneBit = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    if (!oneBit)
        reader.setScaledSize(wanted);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return failure(SlidePictureError::Undecodable);
    if (image.size() != wanted || image.depth() == 1) {
        image = scaledByArea(image, wanted);
        if (image.isNull())
            return failure(SlidePictureError::Undecodable);
    }
    return {std::move(image), SlidePictureError::None};
}

// The stream is read once, up to its end marker and within the limits, checked to be whole,
// and decoded from memory: the decoder never reads the file itself.
SlidePicture readJpeg(QIODevice& file, QSize shownSize) {
    JpegStream jpeg = readCompleteJpeg(file, {maxSlideHeaderBytes, maxSlideFileBytes, maxSlidePixels});
    switch (jpeg.state) {
    case JpegStream::State::Complete:
        break;
    case JpegStream::State::NoFrame:
        return failure(SlidePictureError::NotAPicture);
    case JpegStream::State::Truncated:
        return failure(SlidePictureError::Truncated);
    case JpegStream::State::HeaderTooLong:
        return failure(SlidePictureError::HeaderTooLong);
    case JpegStream::State::TooManyPixels:
        return failure(SlidePictureError::TooLarge);
    case JpegStream::State::TooLong:
        return failure(SlidePictureError::TooLong);
    }
    QBuffer buffer(&jpeg.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return decode(reader, shownSize);
}

} // namespace

SlidePicture readSlidePicture(const QString& path, QSize shownSize) {
    // Only a regular file, checked on the open file: reading a pipe or a device named like a
    // picture would block or never end.
    const platform::RegularFile opened = platform::RegularFile::openForReading(path);
    switch (opened.state()) {
    case platform::RegularFile::State::Open:
        break;
    case platform::RegularFile::State::Missing:
        return failure(SlidePictureError::Missing);
    case platform::RegularFile::State::NotRegular:
        return failure(SlidePictureError::NotAFile);
    case platform::RegularFile::State::Unopenable:
        return failure(SlidePictureError::Unopenable);
    }
    QFile file;
    if (!file.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return failure(SlidePictureError::Unopenable);
    if (file.peek(2) == QByteArrayView("\xFF\xD8"))
        return readJpeg(file, shownSize);

    QImageReader reader(&file);
    if (!reader.canRead())
        return failure(SlidePictureError::NotAPicture);
    return decode(reader, shownSize);
}

} // namespace zolvek::slideshow
