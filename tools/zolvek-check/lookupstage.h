#pragma once

// The window's own look-up stages, in the installer's words and as exit statuses.

#include "lookup.h"
#include "report.h"

#include <QString>

namespace zolvek::check {

QString stageText(lookup::Stage stage);
Stage exitStage(lookup::Stage stage);

} // namespace zolvek::check
