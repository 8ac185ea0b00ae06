#pragma once

// GS1 numbers as scanners and sales programs write them: the check digit, and the 12-digit
// UPC-A that is the same number as the 13-digit EAN-13 with a leading 0.

#include <QString>
#include <QStringView>
#include <optional>

namespace zolvek::lookup {

// Whether text is all ASCII digits, at least two, the last being the GS1 modulo-10 check digit
// of the others (weights 3, 1, 3, ... from the digit before it).
bool hasRightCheckDigit(QStringView text);

enum class BarcodeForm {
    Scanned, // the barcode as the scanner sent it
    Ean13,   // a 12-digit UPC-A scanned, looked up as 0 + the code
    UpcA,    // a 13-digit EAN-13 beginning with 0 scanned, looked up without that 0
    Weighed, // a weighed-product label, looked up by its product number (weighedlabel.h)
};

struct OtherForm {
    BarcodeForm form;
    QString key;
};

// The same GS1 number in its other length, for digit strings with a right check digit; nullopt
// for anything else (an EAN-8, a 14-digit code, letters, a wrong check digit).
std::optional<OtherForm> otherUpcEanForm(QStringView barcode);

} // namespace zolvek::lookup
