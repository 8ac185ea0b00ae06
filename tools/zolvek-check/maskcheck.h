#pragma once

#include "checkcontext.h"
#include "report.h"

namespace zolvek::check {

// The weighed-label masks of QEL.dll [terazi]: each one the look-up uses, and each one it passes
// over with the reason. Nothing is printed when no mask is set.
void checkWeighedMasks(Report& report, const CheckContext& context);

} // namespace zolvek::check
