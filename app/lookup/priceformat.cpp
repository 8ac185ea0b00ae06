#include "priceformat.h"

#include <QRegularExpression>
#include <cmath>

namespace zolvek::lookup {

namespace {

// A number as sign and decimal digits, so that rounding sees the digits the value was written with.
struct DecimalDigits {
    bool negative = false;
    QString whole;    // at least one digit
    QString fraction; // possibly empty
};

// Plain C-locale decimal text: "-12.5000", "42", ".5".
std::optional<DecimalDigits> parsePlainDecimal(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = plain.match(text);
    if (!match.hasMatch() || (match.capturedLength(2) == 0 && match.capturedLength(3) == 0))
        return std::nullopt;
    DecimalDigits digits;
    digits.negative = match.captured(1) == QLatin1String("-");
    digits.whole = match.captured(2).isEmpty() ? QStringLiteral("0") : match.captured(2);
    digits.fraction = match.captured(3);
    return digits;
}

std::optional<DecimalDigits> digitsOfDouble(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    return parsePlainDecimal(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

// A text price in the locale's number format ("12.000,50" in Turkish). Forms that have no
// plain decimal spelling (exponents) are taken through the double they read as.
std::optional<DecimalDigits> digitsOfText(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    QString plain = trimmed;
    plain.remove(locale.groupSeparator());
    plain.replace(locale.decimalPoint(), QStringLiteral("."));
    plain.replace(locale.negativeSign(), QStringLiteral("-"));
    plain.replace(locale.positiveSign(), QStringLiteral("+"));
    if (const auto digits = parsePlainDecimal(plain))
        return digits;
    return digitsOfDouble(value);
}

std::optional<DecimalDigits> digitsOf(const platform::FieldValue& satis, const QLocale& locale) {
    switch (satis.kind) {
    case platform::FieldValue::Kind::Null:
        return std::nullopt;
    case platform::FieldValue::Kind::Text:
        return digitsOfText(satis.text, locale);
    case platform::FieldValue::Kind::Double:
        return digitsOfDouble(satis.number);
    case platform::FieldValue::Kind::Exact:
        return parsePlainDecimal(satis.exact);
    }
    return std::nullopt;
}

// Adds one to a string of decimal digits.
QString incremented(QString digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

} // namespace

std::optional<QString> formatPrice(const platform::FieldValue& satis, const QLocale& locale) {
    const std::optional<DecimalDigits> digits = digitsOf(satis, locale);
    if (!digits)
        return std::nullopt;

    // Whole and hundredths as one digit string; the third decimal decides, away from zero.
    const QString fraction = (digits->fraction + QStringLiteral("000")).left(3);
    QString cents = digits->whole + fraction.left(2);
    if (fraction[2] >= QLatin1Char('5'))
        cents = incremented(cents);
    while (cents.size() > 3 && cents.startsWith(QLatin1Char('0')))
        cents.remove(0, 1);
    cents = cents.rightJustified(3, QLatin1Char('0'));

    const QString whole = cents.left(cents.size() - 2);
    QString text;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += locale.groupSeparator();
        text += whole[i];
    }
    text += locale.decimalPoint() + cents.right(2);
    // A value that rounds to zero shows no sign.
    const bool zero = cents.count(QLatin1Char('0')) == cents.size();
    return digits->negative && !zero ? QLatin1Char('-') + text : text;
}

} // namespace zolvek::lookup
