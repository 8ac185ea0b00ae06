/*
 * Turns prices in plain form into numbers: one shared pattern first rejects signs, blanks or group
 * marks that do not belong, then Currency is computed in integers and double through Qt's
 * conversion.
 */
#include "price_text.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

const QRegularExpression& decimalPattern() {
    static const QRegularExpression pattern(QStringLiteral("^(-?)([0-9]+)(?:\\.([0-9]+))?$"));
    return pattern;
}

} // namespace

std::optional<jet::Currency> parseCurrency(const QString& text) {
    const auto match = decimalPattern().match(text);
    if (!match.hasMatch() || match.capturedLength(3) > 4)
        return std::nullopt;
    // Padding to four digits makes the joined digits count ten-thousandths: "12.5" gives "12" and
    // "5000", so 125000.
    const QString fraction = match.captured(3).leftJustified(4, u'0');
    // Up to 19 digits of ten-thousandths; the range check below catches what does not fit.
    const QString digits = match.captured(2) + fraction;
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    const bool negative = !match.captured(1).isEmpty();
    // The negative side reaches one further, to 2^63; negating in unsigned arithmetic below keeps
    // that value from overflowing.
    const auto limit = qulonglong(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    const auto value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return jet::Currency{value};
}

std::optional<double> parseDouble(const QString& text) {
    if (!decimalPattern().match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
