#pragma once

#include "jet/file/error.h"
#include "report.h"

#include <QString>

namespace zolvek::check {

// A database file that cannot be opened or read (not an Access 97-2003 database, damaged at a page...), in the
// installer's words, with the fix.
void reportDatabaseFailure(Report& report, const QString& location, const jet::Error& error);

} // namespace zolvek::check
