#pragma once

// Column names as people write them: "Ürün", "SATIŞ", "Satis_Fiyati". The program reads the
// columns barkod, urun and satis; these helpers find the column a table or a CSV header holds
// under another spelling or another usual name.

#include <QString>
#include <QStringList>
#include <optional>

namespace zolvek {

// Lower case with the Turkish letters as their plain Latin ones (ç→c, ğ→g, ı→i, İ→i, ö→o,
// ş→s, ü→u) and blanks around dropped: "Satış " → "satis".
QString plainColumnName(const QString& name);

// Of columns, the one that looks like wanted (barkod, urun or satis) when none is so named:
// the same name in other letters first, then a usual other name ("fiyat", "stok_adi", "ean").
std::optional<QString> lookAlikeColumn(const QString& wanted, const QStringList& columns);

} // namespace zolvek
