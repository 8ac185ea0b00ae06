#pragma once

// Whether the rows read from a product table can be a shop's products at all. One changed byte
// in a table's definition can make every row read wrongly while each row still reads: barcodes
// or names all null, every price 0 or a price no shop asks. Only the whole table shows it.
// Needs only the reader, so that the fuzz target judges its answers by the same rules.

#include "jet/read/value.h"

#include <cstdint>

namespace zolvek::check {

// Prices above this are no price a price checker shows: a misread field, not a product. Below
// one kuruş a price shows as 0,00 (a Currency read as a Double is about 1e-319).
inline constexpr double kPriceBeyondAny = 10'000'000.0;
inline constexpr double kLeastPrice = 0.01;

struct ProductTally {
    std::uint64_t rows = 0;
    std::uint64_t noBarcode = 0;   // null or empty
    std::uint64_t noName = 0;      // null
    std::uint64_t pricesShown = 0; // from kLeastPrice to kPriceBeyondAny
    void add(const jet::Value& barcode, const jet::Value& name, const jet::Value& price);
};

enum class Implausible {
    No,
    Barcodes, // barkod null or empty in most rows
    Names,    // urun null (or no text) in most rows
    Prices,   // no row has a price from kLeastPrice to kPriceBeyondAny
};

Implausible implausibleProducts(const ProductTally& tally);

} // namespace zolvek::check
