#pragma once

// The sale price as the price label shows it: "###,###,##0.00" with the group separator and
// decimal mark of the given locale.

#include "database.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace zolvek::lookup {

// The text shown while no price is known; fixed, whatever the locale.
inline constexpr char16_t zeroPrice[] = u"0,00";

// Rounds to hundredths, halfway cases away from zero: exact values (Currency, Decimal, text)
// on their own decimal digits, a Double or Single on the shortest decimal that reads back as
// the same number. A text price is read in the locale's number format. nullopt: null, not a
// number, or not finite; the caller then keeps the price it shows.
std::optional<QString> formatPrice(const platform::FieldValue& satis, const QLocale& locale);

// A price in kuruş (the one a weighed label carries) as the price label shows it.
QString formatKurus(qint64 kurus, const QLocale& locale);

// The price of goods sold by weight: the unit price (per kilogram, read as formatPrice reads
// it) times the weight, rounded to the kuruş with halfway cases away from zero, as tills round.
// The product is worked out on decimal digits, never through a binary double, so that
// 12,50 x 0,482 kg is exactly 6,025 and shows 6,03.
struct WeighedPrice {
    QString unitPrice; // as the price label shows it: "12,50"
    QString exact;     // the product before rounding, every decimal it has: "6,025"
    QString shown;     // rounded to the kuruş: "6,03"
};
std::optional<WeighedPrice> weighedPrice(const platform::FieldValue& unitPrice, qint64 grams,
                                         const QLocale& locale);

} // namespace zolvek::lookup
