#pragma once

// sorgu= in [ayar] of QEL.dll: the shop's own look-up for a server. Read whole, without the
// 254-byte cut of the other settings: a query cut short could still be a valid one that means
// something else (a price filter lost), so a value too long to be sure of is refused instead.

#include <QString>
#include <optional>

namespace zolvek::lookup {

// The longest sorgu= taken, in bytes of UTF-8.
inline constexpr qsizetype maxShopQueryBytes = 4095;

// Empty: no sorgu=. nullopt: longer than maxShopQueryBytes.
std::optional<QString> readShopQuery(const QString& settingsFile);

} // namespace zolvek::lookup
