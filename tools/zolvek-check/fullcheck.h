#pragma once

#include "checkcontext.h"

#include <QTextStream>

namespace zolvek::check {

// Every check, in the order the window meets what it needs: settings file, password file,
// database, product table, a trial look-up through the window's own code, then the slides and
// the price format. Returns the exit status.
int runFullCheck(const CheckContext& context, QTextStream& out, QTextStream& progress);

} // namespace zolvek::check
