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

    // The next two bytes as a big-endian number, or -1 at the end of the data.
    int next16() {
        const int high = next();
        const int low = next();
        return low < 0 ? -1 : (high << 8) | low;
    }

    bool skip(qint64 count) {
        while (data_.size() - pos_ < count)
            if (!refill())
                return false;
        pos_ += count;
        return true;
    }

    void setLimit(qint64 maxBytes) { maxBytes_ = maxBytes; }
    // Whether reading stopped at maxBytes rather than at the end of the device's data.
    bool limitReached() const { return limitReached_; }

    // The bytes up to the current position.
    QByteArray takeRead() {
        data_.truncate(pos_);
        return std::move(data_);
    }

private:
    bool refill() {
        constexpr qint64 chunk = 256 * 1024;
        const qsizetype had = data_.size();
        if (had >= maxBytes_) {
            limitReached_ = true;
            return false;
        }
        data_.resize(had + chunk);
        const qint64 got = device_.read(data_.data() + had, chunk);
        data_.truncate(had + (got > 0 ? got : 0));
        return got > 0;
    }

    QIODevice& device_;
    qint64 maxBytes_;
    QByteArray data_;
    qsizetype pos_ = 0;
    bool limitReached_ = false;
};

bool hasNoLength(int marker) {
    // Stuffed zero in entropy data, TEM, restart markers and a stray SOI carry no length.
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// SOF0 to SOF15, less DHT, JPG and DAC, which share their range.
bool isFrameHeader(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

JpegStream readCompleteJpeg(QIODevice& device, const JpegLimits& limits) {
    JpegStream result;
    // Up to the frame header only as far as a header may reach; then up to the whole limit.
    ByteStream in(device, qMin(limits.maxHeaderBytes, limits.maxBytes));
    const auto stop = [&](JpegStream::State broken) {
        if (in.limitReached())
            result.state =
                result.frame.isValid() ? JpegStream::State::TooLong : JpegStream::State::HeaderTooLong;
        else
            result.state = result.frame.isValid() ? broken : JpegStream::State::NoFrame;
        return result;
    };
    if (in.next() != 0xFF || in.next() != 0xD8)
        return stop(JpegStream::State::NoFrame);
    // Between segments and inside entropy-coded data alike, the next marker is the next 0xFF
    // that is followed by a marker code; fill bytes (more 0xFF) may come before the code.
    while (in.skipToFF()) {
        int marker = in.next();
        while (marker == 0xFF)
            marker = in.next();
        if (marker < 0)
            break;
        if (marker == 0xD9) {
            if (!result.frame.isValid())
                return stop(JpegStream::State::NoFrame);
            result.state = JpegStream::State::Complete;
            result.bytes = in.takeRead();
            return result;
        }
        if (hasNoLength(marker))
            continue;
        const int length = in.next16();
        if (length < 2)
            break;
        qint64 rest = length - 2;
        if (isFrameHeader(marker) && !result.frame.isValid()) {
            // Precision, then height and width.
            const bool precision = in.next() >= 0;
            const int height = in.next16();
            const int width = in.next16();
            if (!precision || width < 0 || length < 7)
                break;
            result.frame = QSize(width, height);
            if (qint64(width) * height > limits.maxPixels) {
                result.state = JpegStream::State::TooManyPixels;
                return result;
            }
            rest -= 5;
            in.setLimit(limits.maxBytes);
        }
        if (!in.skip(rest))
            break;
    }
    return stop(JpegStream::State::Truncated);
}

} // namespace zolvek::slideshow
