#include "jpegendmarker.h"

#include <QIODevice>
#include <array>
#include <cstring>

namespace zolvek::slideshow {

namespace {

// Forward-only reading in blocks, with a fast search for the next 0xFF.
class ByteStream {
public:
    explicit ByteStream(QIODevice& device) : device_(device) {}

    // The next byte, or -1 at the end of the data.
    int next() {
        if (pos_ == end_ && !refill())
            return -1;
        return static_cast<unsigned char>(buffer_[pos_++]);
    }

    // Moves past the next 0xFF; false when there is none.
    bool skipToFF() {
        for (;;) {
            const void* hit = std::memchr(buffer_.data() + pos_, 0xFF, static_cast<size_t>(end_ - pos_));
            if (hit) {
                pos_ = static_cast<const char*>(hit) - buffer_.data() + 1;
                return true;
            }
            if (!refill())
                return false;
        }
    }

    bool skip(qint64 count) {
        const qint64 buffered = end_ - pos_;
        if (count <= buffered) {
            pos_ += count;
            return true;
        }
        pos_ = end_;
        count -= buffered;
        if (!device_.isSequential()) {
            const qint64 target = device_.pos() + count;
            return target <= device_.size() && device_.seek(target);
        }
        while (count > 0) {
            if (!refill())
                return false;
            const qint64 step = qMin(count, end_);
            pos_ = step;
            count -= step;
        }
        return true;
    }

private:
    bool refill() {
        const qint64 got = device_.read(buffer_.data(), static_cast<qint64>(buffer_.size()));
        pos_ = 0;
        end_ = got > 0 ? got : 0;
        return end_ > 0;
    }

    QIODevice& device_;
    std::array<char, 64 * 1024> buffer_{};
    qint64 pos_ = 0;
    qint64 end_ = 0;
};

bool hasNoLength(int marker) {
    // Stuffed zero in entropy data, TEM, restart markers and a stray SOI carry no length.
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

} // namespace

bool jpegReachesEndMarker(QIODevice& device) {
    ByteStream in(device);
    if (in.next() != 0xFF || in.next() != 0xD8)
        return false;
    // Between segments and inside entropy-coded data alike, the next marker is the next 0xFF
    // that is followed by a marker code; fill bytes (more 0xFF) may come before the code.
    while (in.skipToFF()) {
        int marker = in.next();
        while (marker == 0xFF)
            marker = in.next();
        if (marker < 0)
            return false;
        if (marker == 0xD9)
            return true;
        if (hasNoLength(marker))
            continue;
        const int high = in.next();
        const int low = in.next();
        if (low < 0)
            return false;
        const int length = (high << 8) | low;
        if (length < 2 || !in.skip(length - 2))
            return false;
    }
    return false;
}

} // namespace zolvek::slideshow
