#include "page_source.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

std::atomic<std::uint64_t> filesRead{0};
std::atomic<std::uint64_t> readsMade{0};

Error openFailure(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return Error{ErrorKind::NotFound, 0, "file not found"};
    case EACCES:
    case EPERM:
        return Error{ErrorKind::AccessDenied, 0, "permission denied"};
    case EISDIR:
        return Error{ErrorKind::NotAFile, 0, "not a regular file"};
    default:
        return Error{ErrorKind::Io, 0, std::strerror(err)};
    }
}

class FileSource final : public PageSource {
public:
    FileSource(int fd, std::uint64_t size, std::string identity)
        : fd_(fd), size_(size), identity_(std::move(identity)) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        ++readsMade;
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n =
                ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Error{ErrorKind::Io, 0, std::strerror(errno)};
            if (n == 0)
                return Error{ErrorKind::Damaged, 0, "file ends early"};
            done += static_cast<std::size_t>(n);
            filesRead += static_cast<std::uint64_t>(n);
        }
        return {};
    }

    std::uint64_t size() const override { return size_; }
    std::string identity() const override { return identity_; }

private:
    int fd_;
    std::uint64_t size_;
    std::string identity_;
};

class MemorySource final : public PageSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset > bytes_.size() || bytes_.size() - offset < out.size())
            return Error{ErrorKind::Damaged, 0, "file ends early"};
        if (!out.empty()) // an empty buffer may have no storage at all
            std::memcpy(out.data(), bytes_.data() + offset, out.size());
        return {};
    }

    std::uint64_t size() const override { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace

std::uint64_t fileBytesRead() {
    return filesRead;
}

std::uint64_t fileReadsMade() {
    return readsMade;
}

std::variant<std::unique_ptr<PageSource>, Error> openFileSource(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return openFailure(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return openFailure(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error{ErrorKind::NotAFile, 0, "not a regular file"};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::unique_ptr<PageSource>(
        new FileSource(fd, static_cast<std::uint64_t>(st.st_size),
                       std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)));
}

std::unique_ptr<PageSource> memorySource(std::vector<std::uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

} // namespace jet
