#include "leadingnumber.h"

#include <QByteArray>
#include <QLocale>

namespace zolvek::slideshow {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

double leadingNumber(QStringView text) {
    // Collect the longest prefix that forms sign, digits, point, digits, exponent, dropping
    // blanks anywhere in it; the C locale's conversion (never the process locale) then rounds, giving an
    // infinity on overflow.
    QByteArray number;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i]))
            ++i;
    };
    const auto takeDigits = [&] {
        qsizetype taken = 0;
        for (skipBlanks(); i < text.size() && isDigit(text[i]); skipBlanks(), ++taken)
            number.append(static_cast<char>(text[i++].unicode()));
        return taken;
    };

    skipBlanks();
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        number.append(static_cast<char>(text[i++].unicode()));
    qsizetype mantissaDigits = takeDigits();
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        number.append('.');
        ++i;
        mantissaDigits += takeDigits();
    }
    if (mantissaDigits == 0)
        return 0.0;

    // An exponent counts only when digits follow it; otherwise the number ends before the E.
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        const qsizetype mark = i;
        const qsizetype kept = number.size();
        number.append('e');
        ++i;
        skipBlanks();
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            number.append(static_cast<char>(text[i++].unicode()));
        if (takeDigits() == 0) {
            number.truncate(kept);
            i = mark;
        }
    }
    return QLocale::c().toDouble(QLatin1StringView(number));
}

} // namespace zolvek::slideshow
