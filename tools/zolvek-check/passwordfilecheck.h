#pragma once

#include "checkcontext.h"
#include "passwordsetting.h"
#include "report.h"

namespace zolvek::check {

// QEL.key as the look-up reads it: missing, refused for its permissions, unreadable, or usable
// (also for the user that runs the window). Its content is never shown.
platform::PasswordSetting checkPasswordFile(Report& report, const CheckContext& context);

} // namespace zolvek::check
