#pragma once

// The database password setting supplied with the installation (the file QEL.key).

#include <QString>

namespace platform {

// The first line of the file at path (UTF-8, a leading byte order mark and the line end not
// included). Refused when group or others may read or write the file: such a key counts as a
// wrong password.
struct PasswordSetting {
    enum class State { Ok, Missing, Refused, Unreadable };
    State state = State::Missing;
    QString password; // only for State::Ok; never log or show it
};
PasswordSetting readPasswordSetting(const QString& path);

} // namespace platform
