#include "passwordsetting.h"

#include "regularfile.h"

#include <QByteArray>
#include <QStringDecoder>
#include <optional>
#include <sys/stat.h>

namespace platform {

namespace {

// A password has at most 20 characters; a first line longer than this is not one.
constexpr qsizetype kMaxKeyFileRead = 4096;

PasswordSetting failed(PasswordSetting::State state) {
    return PasswordSetting{state, {}};
}

} // namespace

PasswordSetting readPasswordSetting(const QString& path) {
    // A FIFO or device put in the key's place is refused without waiting on it.
    const RegularFile file = RegularFile::openForReading(path);
    if (file.state() == RegularFile::State::Missing)
        return failed(PasswordSetting::State::Missing);
    if (file.state() != RegularFile::State::Open)
        return failed(PasswordSetting::State::Unreadable);
    // A key others may write is no more the installer's than one they may read: whoever can
    // change it can point the window at a password of their choosing.
    if ((file.status().st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) != 0)
        return failed(PasswordSetting::State::Refused);

    // One byte more than a key line may have, so that a longer file can be told apart.
    const std::optional<QByteArray> head = file.readUpTo(kMaxKeyFileRead + 1);
    if (!head)
        return failed(PasswordSetting::State::Unreadable);
    QByteArray line = *head;
    const qsizetype end = line.indexOf('\n');
    const qsizetype cr = line.indexOf('\r');
    const qsizetype lineEnd = (cr >= 0 && (end < 0 || cr < end)) ? cr : end;
    if (lineEnd < 0 && line.size() > kMaxKeyFileRead)
        return failed(PasswordSetting::State::Unreadable);
    if (lineEnd >= 0)
        line.truncate(lineEnd);
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString password = utf8.decode(line);
    if (utf8.hasError())
        return failed(PasswordSetting::State::Unreadable);
    return PasswordSetting{PasswordSetting::State::Ok, password};
}

} // namespace platform
