#pragma once

// What every part of the check needs to know about the installation it looks at.

#include "kioskuser.h"

#include <QString>
#include <optional>

namespace zolvek::check {

struct CheckContext {
    QString programFolder;
    QString windowUser; // the name given with --user, zolvek by default
    // The user that will run the window, when the check runs as someone else and it exists.
    std::optional<KioskUser> otherUser;
    bool verbose = false; // --verbose: technical detail too
};

} // namespace zolvek::check
