#pragma once

#include "jet/database/database.h"
#include "report.h"

#include <QString>
#include <optional>

namespace zolvek::check {

// The table urunler and its columns barkod, urun and satis: there, of usable types, how many
// products, and how many barcodes occur more than once. Counting goes to standard error.
// Gives one stored barcode (empty when the table has none) for a trial look-up.
std::optional<QString> checkProductTable(Report& report, jet::Database& database, const QString& location,
                                         QTextStream& progress);

} // namespace zolvek::check
