/*
 * Checks a GS1 number and gives the same number in its other length. hasRightCheckDigit guards
 * otherUpcEanForm, and its result holds for both lengths, because the weights run from the right
 * and a leading 0 adds nothing to the sum.
 */
#include "barcodeforms.h"

namespace zolvek::lookup {

bool hasRightCheckDigit(QStringView text) {
    if (text.size() < 2)
        return false;
    // For "012345678905" the weighted sum is 85, and the check digit 5 brings it to 90.
    int sum = 0;
    bool weightThree = true;
    for (qsizetype i = text.size() - 2; i >= 0; --i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        sum += (c - u'0') * (weightThree ? 3 : 1);
        weightThree = !weightThree;
    }
    const char16_t check = text.back().unicode();
    return check >= u'0' && check <= u'9' && (sum + (check - u'0')) % 10 == 0;
}

std::optional<OtherForm> otherUpcEanForm(QStringView barcode) {
    if (!hasRightCheckDigit(barcode))
        return std::nullopt;
    if (barcode.size() == 12)
        return OtherForm{BarcodeForm::Ean13, QLatin1Char('0') + barcode.toString()};
    if (barcode.size() == 13 && barcode.front() == QLatin1Char('0'))
        return OtherForm{BarcodeForm::UpcA, barcode.sliced(1).toString()};
    return std::nullopt;
}

} // namespace zolvek::lookup
