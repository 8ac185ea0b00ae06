#pragma once

// What zolvek-check --barcode says about the other forms the look-up tried after the scanned
// barcode missed: the UPC-A / EAN-13 length, or a weighed label read through a mask of
// [terazi], with how its price was worked out.

#include "lookup.h"

#include <QTextStream>

namespace zolvek::check {

// Masks of the settings file that the look-up passes over, each with the reason.
void explainUnusableMasks(const QString& settingsFile, QTextStream& out);

// The form looked up and, for a weighed label, the mask, the key, the weight and the price.
void explainOtherForm(const lookup::LookupReport& report, QTextStream& out);

} // namespace zolvek::check
