#include "priceformat.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace zolvek::lookup {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A number as sign and decimal digits, so that rounding sees the digits the value was written
// with. The views point into the text that was parsed.
struct DecimalDigits {
    bool negative = false;
    QStringView whole;    // possibly empty: ".5"
    QStringView fraction; // possibly empty
};

// Plain C-locale decimal text: "-12.5000", "42", ".5", "5.".
std::optional<DecimalDigits> parsePlainDecimal(QStringView text) {
    DecimalDigits digits;
    qsizetype i = 0;
    const auto digitRun = [&] {
        const qsizetype start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return text.sliced(start, i - start);
    };
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        digits.negative = text[i++] == QLatin1Char('-');
    digits.whole = digitRun();
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        digits.fraction = digitRun();
    }
    if (i != text.size() || (digits.whole.isEmpty() && digits.fraction.isEmpty()))
        return std::nullopt;
    return digits;
}

// Hundredths as '0'-'9' characters, the third decimal rounding away from zero; no leading
// zeros beyond the three digits of "0.00".
using Cents = QVarLengthArray<char16_t, 48>;

Cents roundedCents(const DecimalDigits& digits) {
    Cents cents;
    for (const QChar c : digits.whole)
        cents.append(c.unicode());
    for (qsizetype i = 0; i < 2; ++i)
        cents.append(i < digits.fraction.size() ? digits.fraction[i].unicode() : u'0');
    if (digits.fraction.size() > 2 && digits.fraction[2] >= QLatin1Char('5')) {
        qsizetype i = cents.size() - 1;
        for (; i >= 0 && cents[i] == u'9'; --i)
            cents[i] = u'0';
        if (i >= 0)
            ++cents[i];
        else
            cents.insert(cents.begin(), u'1');
    }
    qsizetype zeros = 0;
    while (cents.size() - zeros > 3 && cents[zeros] == u'0')
        ++zeros;
    cents.erase(cents.begin(), cents.begin() + zeros);
    while (cents.size() < 3)
        cents.insert(cents.begin(), u'0');
    return cents;
}

QString formatDigits(const DecimalDigits& digits, const QLocale& locale) {
    const Cents cents = roundedCents(digits);
    const qsizetype wholeLength = cents.size() - 2;
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    // A value that rounds to zero shows no sign.
    const bool zero = std::all_of(cents.begin(), cents.end(), [](char16_t c) { return c == u'0'; });

    QString text;
    text.reserve(1 + cents.size() + (wholeLength / 3) * group.size() + point.size());
    if (digits.negative && !zero)
        text += QLatin1Char('-');
    for (qsizetype i = 0; i < wholeLength; ++i) {
        if (i > 0 && (wholeLength - i) % 3 == 0)
            text += group;
        text += QChar(cents[i]);
    }
    text += point;
    text += QChar(cents[wholeLength]);
    text += QChar(cents[wholeLength + 1]);
    return text;
}

std::optional<QString> formatPlain(QStringView plain, const QLocale& locale) {
    const std::optional<DecimalDigits> digits = parsePlainDecimal(plain);
    if (!digits)
        return std::nullopt;
    return formatDigits(*digits, locale);
}

std::optional<QString> plainDouble(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// A text price in the locale's number format ("12.000,50" in Turkish). Forms that have no
// plain decimal spelling (exponents) are taken through the double they read as.
std::optional<QString> plainText(const QString& text, const QLocale& locale) {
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
    if (parsePlainDecimal(plain))
        return plain;
    return plainDouble(value);
}

// The price as plain decimal text ("-12.5000"): the digits that rounding works on.
std::optional<QString> plainPrice(const platform::FieldValue& satis, const QLocale& locale) {
    switch (satis.kind) {
    case platform::FieldValue::Kind::Null:
        return std::nullopt;
    case platform::FieldValue::Kind::Text:
        return plainText(satis.text, locale);
    case platform::FieldValue::Kind::Double:
        return plainDouble(satis.number);
    case platform::FieldValue::Kind::Exact:
        return satis.exact;
    }
    return std::nullopt;
}

// digits times a whole number, as plain decimal text with every decimal of the product:
// schoolbook multiplication on the decimal digits, no binary fraction on the way.
QString timesWhole(const DecimalDigits& digits, quint64 factor, qsizetype extraDecimals) {
    QString product;
    product.reserve(digits.whole.size() + digits.fraction.size() + 24);
    quint64 carry = 0;
    const auto step = [&](QChar digit) {
        const quint64 value = quint64(digit.unicode() - u'0') * factor + carry;
        product.prepend(QChar(char16_t(u'0' + value % 10)));
        carry = value / 10;
    };
    for (qsizetype i = digits.fraction.size() - 1; i >= 0; --i)
        step(digits.fraction[i]);
    for (qsizetype i = digits.whole.size() - 1; i >= 0; --i)
        step(digits.whole[i]);
    for (; carry > 0; carry /= 10)
        product.prepend(QChar(char16_t(u'0' + carry % 10)));
    const qsizetype decimals = digits.fraction.size() + extraDecimals;
    while (product.size() <= decimals)
        product.prepend(QLatin1Char('0'));
    product.insert(product.size() - decimals, QLatin1Char('.'));
    if (digits.negative)
        product.prepend(QLatin1Char('-'));
    return product;
}

// Plain decimal text in the locale's marks with all its significant decimals ("6,025").
QString localeDecimal(const DecimalDigits& digits, const QLocale& locale) {
    QStringView fraction = digits.fraction;
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    QStringView whole = digits.whole;
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole = whole.sliced(1);
    QString text;
    if (digits.negative)
        text += QLatin1Char('-');
    if (whole.isEmpty())
        text += QLatin1Char('0');
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += locale.groupSeparator();
        text += whole[i];
    }
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction.toString();
    return text;
}

} // namespace

std::optional<QString> formatPrice(const platform::FieldValue& satis, const QLocale& locale) {
    const std::optional<QString> plain = plainPrice(satis, locale);
    if (!plain)
        return std::nullopt;
    return formatPlain(*plain, locale);
}

QString formatKurus(qint64 kurus, const QLocale& locale) {
    const QString whole = QString::number(kurus / 100);
    const QString cents = QStringLiteral("%1").arg(kurus % 100, 2, 10, QLatin1Char('0'));
    return formatDigits({false, whole, cents}, locale);
}

std::optional<WeighedPrice> weighedPrice(const platform::FieldValue& unitPrice, qint64 grams,
                                         const QLocale& locale) {
    const std::optional<QString> plain = plainPrice(unitPrice, locale);
    if (!plain)
        return std::nullopt;
    const std::optional<DecimalDigits> unit = parsePlainDecimal(*plain);
    if (!unit || grams < 0)
        return std::nullopt;
    // Per kilogram times grams, then the point three places to the left.
    const QString product = timesWhole(*unit, quint64(grams), 3);
    const std::optional<DecimalDigits> amount = parsePlainDecimal(product);
    if (!amount)
        return std::nullopt;
    return WeighedPrice{formatDigits(*unit, locale), localeDecimal(*amount, locale), formatDigits(*amount, locale)};
}

} // namespace zolvek::lookup
