#pragma once

// Which table of a database without urunler looks like the product table: one with a text
// column whose values are barcodes.

#include "jet/database/database.h"

#include <QString>
#include <optional>

namespace zolvek::check {

struct ProductTableGuess {
    QString table;
    QString barcodeColumn;
};

// The table, among the database's user tables, with the text column that holds the most
// barcodes in its first rows; nullopt when no column holds mostly barcodes.
std::optional<ProductTableGuess> guessProductTable(jet::Database& database,
                                                   const std::vector<std::u16string>& tables);

} // namespace zolvek::check
