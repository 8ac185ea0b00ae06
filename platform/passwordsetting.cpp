/*
 * Reads a password from the first line of a key file, and gives a state instead of a password as
 * soon as a check fails. The file is opened once, and type, permissions and content are all taken
 * from that one descriptor, so they belong to the same file even if the path is replaced
 * meanwhile. The bytes are then cut to the first line, freed of a byte order mark and decoded
 * strictly.
 */
#include "passwordsetting.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A password has at most 20 characters; a first line longer than this is not one.
constexpr qsizetype kMaxKeyFileRead = 4096;

PasswordSetting failed(PasswordSetting::State state) {
    return PasswordSetting{state, {}};
}

// Owns the descriptor, so that each early return closes it; a copy would close it twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

// Reads up to kMaxKeyFileRead + 1 bytes, so that a longer file can be told apart.
std::optional<QByteArray> readHead(int fd) {
    QByteArray bytes(kMaxKeyFileRead + 1, Qt::Uninitialized);
    qsizetype have = 0;
    while (have < bytes.size()) {
        // read may deliver less than asked for, so the loop goes on until the buffer is full or
        // the file ends.
        const ssize_t n = ::read(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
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

} // namespace

PasswordSetting readPasswordSetting(const QString& path) {
    // O_NONBLOCK: a FIFO put in the key's place must not hang the caller; it is refused below.
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return failed(errno == ENOENT || errno == ENOTDIR ? PasswordSetting::State::Missing
                                                          : PasswordSetting::State::Unreadable);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return failed(PasswordSetting::State::Unreadable);
    // One read bit for group or others is enough: mode 0640 is refused, 0600 passes.
    if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0)
        return failed(PasswordSetting::State::Refused);

    const std::optional<QByteArray> head = readHead(file.get());
    if (!head)
        return failed(PasswordSetting::State::Unreadable);
    QByteArray line = *head;
    const qsizetype end = line.indexOf('\n');
    const qsizetype cr = line.indexOf('\r');
    // The earlier of CR and LF ends the line: "abc\r\ndef" has CR at 3 and LF at 4, so 3 bytes
    // stay.
    const qsizetype lineEnd = (cr >= 0 && (end < 0 || cr < end)) ? cr : end;
    // 4097 bytes without a line end mean that the line was cut off; 4096 bytes ending with the
    // file still pass.
    if (lineEnd < 0 && line.size() > kMaxKeyFileRead)
        return failed(PasswordSetting::State::Unreadable);
    if (lineEnd >= 0)
        line.truncate(lineEnd);
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString password = utf8.decode(line);
    // Malformed UTF-8 is reported rather than passed on with replacement characters. An empty
    // first line is valid and gives Ok with an empty password.
    if (utf8.hasError())
        return failed(PasswordSetting::State::Unreadable);
    return PasswordSetting{PasswordSetting::State::Ok, password};
}

} // namespace platform
