/*
 * Checks and quotes text for use in SQL statements.
 */
#include "servertext.h"

namespace platform {

bool isWholeNumberText(const QString& text) {
    qsizetype i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    // Catches empty text and a lone sign, which the loop below would let through.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

QString quoteServerIdentifier(char16_t quote, const QString& name) {
    QString quoted = name;
    // Doubling keeps the name one identifier: a"b becomes "a""b".
    quoted.replace(QChar(quote), QString(2, QChar(quote)));
    return QChar(quote) + quoted + QChar(quote);
}

} // namespace platform
