#pragma once

class QIODevice;

namespace zolvek::slideshow {

// Whether the JPEG stream read from the device, from its current position, reaches its end
// marker (EOI). Segments are skipped by their length, so an embedded thumbnail's end marker
// does not count. A file cut short (a copy that did not finish) fails here, where the decoder
// would quietly fill the missing part with grey.
bool jpegReachesEndMarker(QIODevice& device);

} // namespace zolvek::slideshow
