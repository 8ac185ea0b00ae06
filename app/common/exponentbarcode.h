#pragma once

// A barcode column that a spreadsheet wrote in its General number format: a 13-digit barcode
// comes out as "8,69E+12" (Turkish settings) or "8.69E+12", and the digits past the first few
// are lost. No scanner types such a text, so every product so written is "not found".

#include <QStringView>

namespace zolvek {

// Whether text (blanks around it aside) is a number in exponent form: digits, optionally ',' or
// '.' and more digits, then 'E' or 'e', a sign and digits ("8,69E+12", "1.5e-3").
bool looksLikeExponentBarcode(QStringView text);

} // namespace zolvek
