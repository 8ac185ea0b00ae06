#pragma once

#include "checkcontext.h"
#include "report.h"

namespace zolvek::check {

// The price format under the locale the kiosk starts the window with, warned about only when it
// would not show prices as Turkish settings do; this session's own locale as detail.
void checkPriceFormat(Report& report, const CheckContext& context);

} // namespace zolvek::check
