/*
 * Converts single characters through kWindows1254, for the byte-wise loops of decodeText and
 * encodeText.
 */
#include "code_page.h"
#include "codepage.h"

namespace platform {

QChar windows1254ToUnicode(char byte) {
    // Where char is signed, bytes from 0x80 up would otherwise be negative.
    return QChar(codepage::kWindows1254.toUnicode(static_cast<unsigned char>(byte)));
}

char unicodeToWindows1254(QChar c) {
    return static_cast<char>(codepage::kWindows1254.fromUnicode(c.unicode()).value_or('?'));
}

} // namespace platform
