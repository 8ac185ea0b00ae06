#pragma once

#include "report.h"

#include <QString>
#include <optional>

namespace zolvek::check {

// QEL.dll in the program folder, read as the look-up reads it. Gives the database location
// when the window would get a usable one.
std::optional<QString> checkSettings(Report& report, const QString& programFolder);

} // namespace zolvek::check
