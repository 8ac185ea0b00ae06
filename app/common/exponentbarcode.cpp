#include "exponentbarcode.h"

namespace zolvek {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Moves pos past the digits there; false when there are none.
bool skipDigits(QStringView text, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos > start;
}

} // namespace

bool looksLikeExponentBarcode(QStringView text) {
    text = text.trimmed();
    qsizetype pos = 0;
    if (!skipDigits(text, pos))
        return false;
    if (pos < text.size() && (text[pos] == u',' || text[pos] == u'.')) {
        ++pos;
        if (!skipDigits(text, pos))
            return false;
    }
    if (pos >= text.size() || (text[pos] != u'E' && text[pos] != u'e'))
        return false;
    ++pos;
    // Spreadsheets always write the sign; without it "12E45" may be a shop's own code.
    if (pos >= text.size() || (text[pos] != u'+' && text[pos] != u'-'))
        return false;
    ++pos;
    return skipDigits(text, pos) && pos == text.size();
}

} // namespace zolvek
