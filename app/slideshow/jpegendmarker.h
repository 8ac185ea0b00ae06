#pragma once

#include <QByteArray>

class QIODevice;

namespace zolvek::slideshow {

// Reads a JPEG stream from the device, from its current position, up to and including its end
// marker (EOI), and returns those bytes; anything after the marker is not read. Returns a null
// array when the stream never reaches its end marker: a file cut short (a copy that did not
// finish), which the decoder would quietly fill up with grey. Segments are stepped over by
// their length, so the end marker of an embedded thumbnail does not count. A stream without an
// end marker within maxBytes counts as cut short too, so a huge file is never held in memory.
QByteArray readCompleteJpeg(QIODevice& device, qint64 maxBytes);

} // namespace zolvek::slideshow
