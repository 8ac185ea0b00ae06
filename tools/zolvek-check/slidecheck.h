#pragma once

#include "checkcontext.h"
#include "report.h"

namespace zolvek::check {

// slayt/1.jpg to slayt/10.jpg: which exist and decode, which are missing or broken, and files
// in slayt/ that the slideshow never shows. Only warnings: the price check works without them.
void checkSlides(Report& report, const CheckContext& context);

} // namespace zolvek::check
