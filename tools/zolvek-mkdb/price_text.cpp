/*
 * Turns a plain price text into a Currency or a double. Both parsers first send the text through
 * decimalParts, which checks its shape and splits it at the '.', and convert only what passes. A
 * wrong shape or an amount out of range gives nullopt.
 */
#include "price_text.h"

#include <cmath>
#include <limits>

namespace {

struct DecimalParts {
    bool negative = false;
    // Both views point into the caller's string, which must outlive them.
    QStringView whole;
    QStringView fraction; // empty when there is no '.'
};

// True for an empty view, so a price without a fraction passes; decimalParts tests for an empty
// whole part itself.
bool allDigits(QStringView text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// An optional '-', digits, optionally '.' and more digits; read by hand, as a million prices are.
std::optional<DecimalParts> decimalParts(const QString& text) {
    DecimalParts parts;
    QStringView rest(text);
    if (rest.startsWith(u'-')) {
        parts.negative = true;
        rest = rest.sliced(1);
    }
    const qsizetype point = rest.indexOf(u'.');
    parts.whole = point < 0 ? rest : rest.first(point);
    if (point >= 0) {
        parts.fraction = rest.sliced(point + 1);
        if (parts.fraction.isEmpty())
            return std::nullopt;
    }
    if (parts.whole.isEmpty() || !allDigits(parts.whole) || !allDigits(parts.fraction))
        return std::nullopt;
    return parts;
}

} // namespace

// "12.5" is joined as "12" and "5000" and read as 125000 ten-thousandths.
std::optional<jet::Currency> parseCurrency(const QString& text) {
    const std::optional<DecimalParts> parts = decimalParts(text);
    if (!parts || parts->fraction.size() > 4)
        return std::nullopt;
    // Up to 19 digits of ten-thousandths; the range check below catches what does not fit.
    const QString digits = parts->whole.toString() + parts->fraction.toString().leftJustified(4, u'0');
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The negative side reaches one further: magnitude 2^63 is the lowest int64, which 0 -
    // magnitude yields by unsigned wrap-around.
    const auto limit = qulonglong(std::numeric_limits<std::int64_t>::max()) + (parts->negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    const auto value =
        parts->negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return jet::Currency{value};
}

std::optional<double> parseDouble(const QString& text) {
    if (!decimalParts(text))
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
