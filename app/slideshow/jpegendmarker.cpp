#include "jpegendmarker.h"

#include <QIODevice>
#include <cstring>

namespace zolvek::slideshow {

namespace {

// Forward reading that keeps every byte read, with a fast search for the next 0xFF.
class ByteStream {
public:
    ByteStream(QIODevice& device, qint64 maxBytes) : device_(device), maxBytes_(maxBytes) {
        // Room for a whole camera picture at once; a file much larger than its pictures' data
        // is grown into, so that its stated size alone never asks for memory.
        constexpr qint64 reserveLimit = 32 * 1024 * 1024;
        if (!device.isSequential())
            data_.reserve(qMin(qMin(device.size() - device.pos(), reserveLimit), maxBytes));
    }

    // The next byte, or -1 at the end of the data.
    int next() {
        if (pos_ == data_.size() && !refill())
            return -1;
        return static_cast<unsigned char>(data_[pos_++]);
    }

    // Moves past the next 0xFF; false when there is none.
    bool skipToFF() {
        for (;;) {
            const char* from = data_.constData() + pos_;
            const void* hit = std::memchr(from, 0xFF, static_cast<size_t>(data_.size() - pos_));
            if (hit) {
                pos_ += static_cast<const char*>(hit) - from + 1;
                return true;
            }
            pos_ = data_.size();
            if (!refill())
                return false;
        }
    }

    bool skip(qint64 count) {
        while (data_.size() - pos_ < count)
            if (!refill())
                return false;
        pos_ += count;
        return true;
    }

    // The bytes up to the current position.
    QByteArray takeRead() {
        data_.truncate(pos_);
        return std::move(data_);
    }

private:
    bool refill() {
        constexpr qint64 chunk = 256 * 1024;
        const qsizetype had = data_.size();
        if (had >= maxBytes_)
            return false;
        data_.resize(had + chunk);
        const qint64 got = device_.read(data_.data() + had, chunk);
        data_.truncate(had + (got > 0 ? got : 0));
        return got > 0;
    }

    QIODevice& device_;
    qint64 maxBytes_;
    QByteArray data_;
    qsizetype pos_ = 0;
};

bool hasNoLength(int marker) {
    // Stuffed zero in entropy data, TEM, restart markers and a stray SOI carry no length.
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

} // namespace

QByteArray readCompleteJpeg(QIODevice& device, qint64 maxBytes) {
    ByteStream in(device, maxBytes);
    if (in.next() != 0xFF || in.next() != 0xD8)
        return {};
    // Between segments and inside entropy-coded data alike, the next marker is the next 0xFF
    // that is followed by a marker code; fill bytes (more 0xFF) may come before the code.
    while (in.skipToFF()) {
        int marker = in.next();
        while (marker == 0xFF)
            marker = in.next();
        if (marker < 0)
            return {};
        if (marker == 0xD9)
            return in.takeRead();
        if (hasNoLength(marker))
            continue;
        const int high = in.next();
        const int low = in.next();
        if (low < 0)
            return {};
        const int length = (high << 8) | low;
        if (length < 2 || !in.skip(length - 2))
            return {};
    }
    return {};
}

} // namespace zolvek::slideshow
