#pragma once

#include "checkcontext.h"

#include <QString>
#include <QTextStream>

namespace zolvek::check {

// Only the look-up of one barcode, through the window's own look-up, printing the name and the
// price as the labels would show them. Returns the exit status (not found is not a failure).
int checkBarcode(const CheckContext& context, const QString& barcode, QTextStream& out);

} // namespace zolvek::check
