#include "page_source.h"

#include "read_helpers.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace jet {

namespace {

std::atomic<std::uint64_t> filesRead{0};
std::atomic<std::uint64_t> dependentReads{0};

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

// Whether fd lies on a file system whose reads go over a network (or through a user-space
// file system, which shares often are): there a read is a round trip.
bool onShare(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB 2 and later
    case 0x517BUL:     // SMB
    case 0x6969UL:     // NFS
    case 0x65735546UL: // FUSE
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
        return true;
    default:
        return false;
    }
}

std::string nanoseconds(const timespec& t) {
    return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
}

// Empty for a file modified less than kSettledSeconds ago (or, by this PC's clock, in the future).
std::string changeStampOf(const std::string& identity, const struct stat& st) {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec - st.st_mtim.tv_sec < kSettledSeconds)
        return {};
    return identity + ":" + std::to_string(st.st_size) + ":" + nanoseconds(st.st_mtim) + ":" + nanoseconds(st.st_ctim);
}

class FileSource final : public PageSource {
public:
    FileSource(int fd, std::uint64_t size, std::string identity, std::string stamp, bool atOnce)
        : fd_(fd), size_(size), identity_(std::move(identity)), stamp_(std::move(stamp)), atOnce_(atOnce) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        ++dependentReads;
        return readOne(offset, out);
    }

    Error readAll(std::span<const ReadRequest> requests) override {
        ++dependentReads;
        if (!atOnce_ || requests.size() < 2) {
            for (const ReadRequest& r : requests)
                if (Error e = readOne(r.offset, r.out))
                    return e;
            return {};
        }
        // The first is read here while helpers read the others; those no helper takes are read
        // here too. Every job handed out is waited for before its buffer may go.
        std::array<HelperRead, kReadHelpers> jobs;
        std::array<bool, kReadHelpers> handed{};
        for (std::size_t i = 1; i < requests.size() && i - 1 < jobs.size(); ++i) {
            HelperRead& job = jobs[i - 1];
            job.fd = fd_;
            job.offset = requests[i].offset;
            job.out = requests[i].out;
            handed[i - 1] = handToHelper(job);
        }
        // The failure reported is the first in request order, whoever made the read.
        Error failure;
        std::size_t failed = requests.size();
        const auto note = [&](std::size_t i, Error e) {
            if (!e) {
                filesRead += requests[i].out.size();
            } else if (i < failed) {
                failed = i;
                failure = std::move(e);
            }
        };
        for (std::size_t i = 0; i < requests.size(); ++i) {
            if (i >= 1 && i - 1 < jobs.size() && handed[i - 1])
                continue;
            note(i, readFully(fd_, requests[i].offset, requests[i].out));
        }
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (!handed[i])
                continue;
            jobs[i].done.acquire();
            note(i + 1, std::move(jobs[i].result));
        }
        return failure;
    }

    std::uint64_t size() const override { return size_; }
    std::string identity() const override { return identity_; }
    std::string changeStamp() const override { return stamp_; }

private:
    Error readOne(std::uint64_t offset, std::span<std::uint8_t> out) {
        Error e = readFully(fd_, offset, out);
        if (!e)
            filesRead += out.size();
        return e;
    }

    int fd_;
    std::uint64_t size_;
    std::string identity_;
    std::string stamp_;
    bool atOnce_;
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

std::uint64_t fileDependentReads() {
    return dependentReads;
}

std::variant<std::unique_ptr<PageSource>, Error> openFileSource(const std::string& path, ReadsAtOnce atOnce) {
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
    std::string identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    return std::unique_ptr<PageSource>(new FileSource(fd, static_cast<std::uint64_t>(st.st_size), identity,
                                                      changeStampOf(identity, st),
                                                      atOnce == ReadsAtOnce::Always || onShare(fd)));
}

std::unique_ptr<PageSource> memorySource(std::vector<std::uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

} // namespace jet
