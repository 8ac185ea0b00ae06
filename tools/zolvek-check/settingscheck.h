#pragma once

#include "checkcontext.h"
#include "report.h"

#include <QString>
#include <optional>

namespace zolvek::check {

// QEL.dll in the program folder, read as the look-up reads it (and readable for the user that
// runs the window). Gives the database location
// when the window would get a usable one.
std::optional<QString> checkSettings(Report& report, const CheckContext& context);

} // namespace zolvek::check
