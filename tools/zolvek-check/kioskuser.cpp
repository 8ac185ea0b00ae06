/*
 * Looks up accounts in the system's user database and judges from mode bits whether an account
 * could read a file, without switching to that account. findUser collects the uid and groups once;
 * readableBy then tests the file and its folders against them through allowed.
 */
#include "kioskuser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvek::check {

namespace {

// The permission bit for this user among the owner, group and other bits of the mode.
bool allowed(const KioskUser& user, const struct stat& st, mode_t ownerBit) {
    if (user.uid == 0)
        return true;
    // The first class that matches decides, as in the kernel: an owner without the owner bit is
    // refused even if group or others may read.
    if (st.st_uid == user.uid)
        return (st.st_mode & ownerBit) != 0;
    if (std::find(user.groups.begin(), user.groups.end(), st.st_gid) != user.groups.end())
        return (st.st_mode & (ownerBit >> 3)) != 0;
    // The owner bit is shifted to its class: S_IRUSR 0400 becomes 0040 for the group and 0004 for
    // others.
    return (st.st_mode & (ownerBit >> 6)) != 0;
}

} // namespace

std::optional<KioskUser> findUser(const QString& name) {
    const QByteArray encoded = name.toLocal8Bit();
    const struct passwd* pw = ::getpwnam(encoded.constData());
    if (!pw)
        return std::nullopt;
    KioskUser user{name, pw->pw_uid, {}};
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // A negative result means more than 64 groups; count then holds the number needed, so the
    // second call has room.
    if (::getgrouplist(encoded.constData(), pw->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        ::getgrouplist(encoded.constData(), pw->pw_gid, groups.data(), &count);
    }
    groups.resize(static_cast<size_t>(std::max(count, 0)));
    user.groups = std::move(groups);
    return user;
}

QString currentUserName() {
    const struct passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}

bool readableBy(const KioskUser& user, const QString& path) {
    struct stat st {};
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (::stat(QFile::encodeName(absolute).constData(), &st) != 0 || !allowed(user, st, S_IRUSR))
        return false;
    // Each folder up to the root needs its search bit. For /srv/a/b.mdb that is /srv/a, /srv and
    // /.
    for (QDir folder = QFileInfo(absolute).dir();;) {
        if (::stat(QFile::encodeName(folder.absolutePath()).constData(), &st) != 0 ||
            !allowed(user, st, S_IXUSR))
            return false;
        if (folder.isRoot())
            return true;
        folder.setPath(QFileInfo(folder.absolutePath()).path());
    }
}

} // namespace zolvek::check
