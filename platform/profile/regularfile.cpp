/*
 * Opens a path, classifies what was opened with fstat, and reads it under a byte limit. Both
 * public openers go through the private open, and the object they return owns the descriptor until
 * it is destroyed or moved from. readRegularFile strings the steps together: open, check state and
 * reported size, then read.
 */
#include "regularfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

RegularFile RegularFile::open(const QString& path, int flags) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer; one for
    // writing without a reader fails at once instead of waiting.
    const int fd =
        path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return RegularFile(
            errno == ENOENT || errno == ENOTDIR || path.isEmpty() ? State::Missing : State::Unopenable, -1);
    RegularFile file(State::Open, fd);
    // In both failing cases the object still owns the valid descriptor and its destructor closes
    // it, so state() and not descriptor() tells whether the file may be used.
    if (::fstat(fd, &file.status_) != 0)
        file.state_ = State::Unopenable;
    else if (!S_ISREG(file.status_.st_mode))
        file.state_ = State::NotRegular;
    return file;
}

RegularFile RegularFile::openForReading(const QString& path) {
    return open(path, O_RDONLY);
}

RegularFile RegularFile::openForWriting(const QString& path) {
    return open(path, O_WRONLY);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : state_(other.state_), fd_(other.fd_), status_(other.status_) {
    // Without this both destructors would close the same descriptor number, the second time
    // perhaps one that has since been reused.
    other.fd_ = -1;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<QByteArray> RegularFile::readUpTo(qint64 maxBytes) const {
    if (state_ != State::Open)
        return std::nullopt;
    // Room for what the file says it holds, not for the limit: most reads are far below it.
    const qint64 expected = status_.st_size < maxBytes ? status_.st_size + 1 : maxBytes;
    // The one extra byte lets the end be noticed without growing: a 100-byte file gets 101 bytes,
    // and after 100 are read the next read returns 0.
    QByteArray bytes(static_cast<qsizetype>(qMax<qint64>(expected, 1)), Qt::Uninitialized);
    qsizetype have = 0;
    while (have < maxBytes) {
        // Reached when the file holds more than its reported size; since have is below maxBytes,
        // the capped doubling still adds room.
        if (have == bytes.size())
            bytes.resize(static_cast<qsizetype>(qMin<qint64>(maxBytes, qint64(bytes.size()) * 2)));
        const ssize_t n = ::read(fd_, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        have += n;
    }
    bytes.truncate(have);
    return bytes;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes) {
    const RegularFile file = RegularFile::openForReading(path);
    if (file.state() != RegularFile::State::Open || file.status().st_size > maxBytes)
        return std::nullopt;
    // One byte above the limit exposes growth after the size check: with a limit of 1000, 1001
    // bytes read means refusal.
    std::optional<QByteArray> bytes = file.readUpTo(maxBytes + 1);
    if (bytes && bytes->size() > maxBytes)
        return std::nullopt;
    return bytes;
}

} // namespace platform
