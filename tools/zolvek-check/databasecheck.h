#pragma once

#include "checkcontext.h"
#include "jet/database/database.h"
#include "passwordsetting.h"
#include "report.h"

#include <QString>
#include <optional>

namespace zolvek::check {

// The database file at the location QEL.dll names: there, a file, readable, a Jet 3 or Jet 4.0 database,
// whole, and the password setting right for it. Gives the open database for the table checks.
std::optional<jet::Database> checkDatabase(Report& report, const CheckContext& context,
                                           const QString& location,
                                           const platform::PasswordSetting& password);

} // namespace zolvek::check
