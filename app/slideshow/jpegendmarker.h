#pragma once

#include <QByteArray>
#include <QSize>

class QIODevice;

namespace zolvek::slideshow {

// How far a JPEG stream is followed before it is given up as too large.
struct JpegLimits {
    qint64 maxHeaderBytes; // from the start to the frame header
    qint64 maxBytes;       // from the start to the end marker
    qint64 maxPixels;      // width times height of the frame header
};

struct JpegStream {
    enum class State {
        Complete,      // bytes holds the stream up to and including its end marker
        NoFrame,       // it ends, or breaks off, before a frame header: no picture in it
        Truncated,     // it has a frame but ends before its end marker
        HeaderTooLong, // no frame header within maxHeaderBytes
        TooManyPixels, // a frame header of more than maxPixels pixels
        TooLong,       // a frame header, but no end marker within maxBytes
    };
    State state = State::NoFrame;
    QByteArray bytes;
    QSize frame; // as the frame header gives it, once one was read
};

// Reads a JPEG stream from the device, from its current position, up to and including its end
// marker (EOI); anything after the marker is not read. A file cut short (a copy that did not
// finish), which the decoder would quietly fill up with grey, is told apart by its missing end
// marker. Segments are stepped over by their length, so the end marker of an embedded thumbnail
// does not count. Reading stops at the first limit reached, so neither a huge file nor one that
// holds endless segments before its picture is held in memory or read for long.
JpegStream readCompleteJpeg(QIODevice& device, const JpegLimits& limits);

} // namespace zolvek::slideshow
