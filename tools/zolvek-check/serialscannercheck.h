#pragma once

#include "checkcontext.h"
#include "report.h"

namespace zolvek::check {

// The serial scanner named by QEL.dll [ayar] tarayici=: there, a terminal, readable by the
// user that runs the window. Only warnings: the window works without it. Nothing is printed
// when none is named.
void checkSerialScanner(Report& report, const CheckContext& context);

} // namespace zolvek::check
