#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace zolvek::slideshow {

// Larger pictures are refused as unreadable: decoding one would hold hundreds of megabytes
// and stall the window for seconds, and no screen shows that much.
inline constexpr qint64 maxSlidePixels = 100'000'000;
// A JPEG is read into memory up to its end marker before it is decoded; even a 100-megapixel
// photo at the highest quality stays below this, so a stream that runs on is refused.
inline constexpr qint64 maxSlideFileBytes = 128LL * 1024 * 1024;
// What a JPEG may hold before its frame header: a camera's or an editor's metadata (Exif with its
// thumbnail, XMP with the extended parts that carry depth maps, a colour profile) stays well
// below it. The decoder reads and keeps all of it before the picture, a few milliseconds a
// megabyte, so a file padded with more is refused instead of holding the window for seconds.
inline constexpr qint64 maxSlideHeaderBytes = 8LL * 1024 * 1024;

enum class SlidePictureError {
    None,
    Missing,       // no such file
    NotAFile,      // a folder, pipe or device under the picture's name
    Unopenable,    // exists but cannot be opened (permissions)
    NotAPicture,   // content in no picture format that can be read
    TooLarge,      // more than maxSlidePixels pixels
    HeaderTooLong, // no frame header within maxSlideHeaderBytes (padded with segments, or no picture)
    TooLong,       // a frame header, but no end marker within maxSlideFileBytes
    Truncated,     // a JPEG that ends before its end marker
    Undecodable,   // a picture header whose data fails to decode
};

struct SlidePicture {
    QImage image; // null unless error is None
    SlidePictureError error = SlidePictureError::None;
};

// Reads the picture file at path, whatever its name's suffix says, decoded straight to
// shownSize (stretched, aspect ratio not kept): a large JPEG is scaled down by the decoder
// and never held at full size. An empty shownSize decodes at the picture's own size.
SlidePicture readSlidePicture(const QString& path, QSize shownSize);

} // namespace zolvek::slideshow
