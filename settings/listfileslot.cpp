/*
 * Reads a whole file or writes byte blocks through one owned descriptor, keeping the errno of a
 * failed step for the caller. The order is open, then read or write, then close; after an early
 * return the destructor closes what is still open.
 */
#include "listfileslot.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ayarlarkayit {

ListFileSlot::~ListFileSlot() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool ListFileSlot::fail() {
    // Saved at once, because a later system call, such as the destructor's close, may overwrite
    // errno.
    error_ = errno;
    return false;
}

bool ListFileSlot::open(const QString& path, int flags) {
    do {
        fd_ = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    return fd_ >= 0 || fail();
}

bool ListFileSlot::openForReading(const QString& path) {
    return open(path, O_RDONLY);
}

bool ListFileSlot::openForWriting(const QString& path) {
    return open(path, O_WRONLY | O_CREAT | O_TRUNC);
}

bool ListFileSlot::readAll(QByteArray& bytes) {
    constexpr qsizetype chunk = 64 * 1024;
    for (;;) {
        const qsizetype had = bytes.size();
        bytes.resize(had + chunk);
        const ssize_t n = ::read(fd_, bytes.data() + had, chunk);
        // Shrinks back to what arrived; an interrupted read adds nothing, so the next round
        // retries at the same offset.
        bytes.resize(had + (n > 0 ? n : 0));
        if (n == 0)
            return true;
        if (n < 0 && errno != EINTR)
            return fail();
    }
}

bool ListFileSlot::write(QByteArrayView bytes) {
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail();
        // A write may take only part of the bytes, so the loop goes on with the rest.
        at += n;
        left -= n;
    }
    return true;
}

bool ListFileSlot::close() {
    const int fd = fd_;
    // Cleared first so that the destructor does not close the same number again.
    fd_ = -1;
    // The descriptor is gone even when close reports a failure, so it is never retried.
    return ::close(fd) == 0 || fail();
}

} // namespace ayarlarkayit
