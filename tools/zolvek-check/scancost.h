#pragma once

// What one scan costs from this PC: the look-up of a barcode that is not in the table, timed on
// a fresh opening of the database as the window opens it for every scan. Through an index that
// reads a few pieces of the file; without one, the whole table. Over 1 s it warns, past the
// window's 5 s bound it fails: the window would show nothing.

#include "report.h"

#include <QString>

namespace zolvek::check {

void checkScanCost(Report& report, const QString& location, const QString& password);

} // namespace zolvek::check
