#pragma once

// The user that runs the window (the kiosk user zolvek, or the desktop user given with --user),
// and whether a file is readable for it when the check runs as someone else (root, say).

#include <QString>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace zolvek::check {

inline constexpr char defaultKioskUser[] = "zolvek";

struct KioskUser {
    QString name;
    uid_t uid = 0;
    std::vector<gid_t> groups; // the primary group among them
};

// nullopt when there is no such user.
std::optional<KioskUser> findUser(const QString& name);

// The name of the user this process runs as.
QString currentUserName();

// By the permission bits of the file and of every folder on the way to it (ACLs not counted).
bool readableBy(const KioskUser& user, const QString& path);

} // namespace zolvek::check
