#pragma once

#include "report.h"

namespace zolvek::check {

// The price format under this session's locale and under the kiosk's (LANG in
// /etc/default/zolvek), with a hint when one of them is not Turkish.
void checkPriceFormat(Report& report);

} // namespace zolvek::check
