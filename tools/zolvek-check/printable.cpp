/*
 * Copies text one code point at a time and swaps the ones a terminal would obey for visible
 * escapes.
 */
#include "printable.h"

#include <QList>

namespace zolvek::check {

namespace {

bool acts(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x200E && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

} // namespace

QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Going through UCS-4 keeps a character beyond U+FFFF whole instead of as two surrogates.
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        if (!acts(c)) {
            out += QString::fromUcs4(&c, 1);
            continue;
        }
        const QString digits = QString::number(uint(c), 16).toUpper();
        out += c <= 0xFF ? QStringLiteral("\\x") + digits.rightJustified(2, QLatin1Char('0'))
                         : QStringLiteral("\\u{") + digits.rightJustified(4, QLatin1Char('0')) + QLatin1Char('}');
    }
    return out;
}

} // namespace zolvek::check
