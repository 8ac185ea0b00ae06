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

} // namespace zolvek::lookup
