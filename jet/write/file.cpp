/*
 * Replaces a file as a whole: the bytes go to a new temporary file, are flushed to disk, and only
 * then take the target's name. A failure up to the rename leaves the target as it was, and a
 * failed write or rename removes the temporary file.
 */
#include "writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace jet {

namespace {

WriteError systemError(const std::string& what, const std::string& path) {
    return WriteError{what + " " + path + ": " + std::strerror(errno)};
}

bool writeAll(int fd, Bytes bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, since retrying it could loop forever; a short
        // write goes on with the rest.
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::optional<WriteError> saveDatabaseFile(const std::string& path, Bytes bytes) {
    // Beside the target, so the rename stays on one file system and replaces it in one step.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        // O_EXCL refuses a name that already exists, and the next attempt number is tried.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return systemError("cannot create", temporary);
    }
    if (fd < 0)
        return systemError("cannot create", temporary);

    // Flushed before the rename, so the target's name does not come to stand for content that is
    // not yet on disk.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept because close may change errno; an error from close itself counts only when nothing
    // failed earlier.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        errno = savedErrno;
        auto error = systemError("cannot write", temporary);
        ::unlink(temporary.c_str());
        return error;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        auto error = systemError("cannot rename to", path);
        ::unlink(temporary.c_str());
        return error;
    }
    return std::nullopt;
}

} // namespace jet
