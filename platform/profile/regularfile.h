#pragma once

// Opening a file that must be a regular file, without ever waiting on one that is not: a FIFO,
// a device or a folder put under the file's name is refused at once instead of blocking the
// caller or being read without end.

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace platform {

class RegularFile {
public:
    enum class State { Open, Missing, NotRegular, Unopenable };

    // Opened read-only, non-blocking, then checked on the open descriptor, so that what is
    // checked is what is read.
    static RegularFile openForReading(const QString& path);
    // Opened write-only without truncating; the caller decides what to do with the content.
    static RegularFile openForWriting(const QString& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    ~RegularFile();

    State state() const { return state_; }
    int descriptor() const { return fd_; }
    const struct stat& status() const { return status_; }

    // Up to maxBytes bytes from the current position, fewer at the end of the file; nullopt on a
    // read error.
    std::optional<QByteArray> readUpTo(qint64 maxBytes) const;

private:
    static RegularFile open(const QString& path, int flags);
    RegularFile(State state, int fd) : state_(state), fd_(fd) {}

    State state_;
    int fd_;
    struct stat status_ {};
};

// The whole content of the regular file at path, or nullopt when it is missing, not a regular
// file, unreadable or larger than maxBytes (also when it grew past it while being read).
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

} // namespace platform
