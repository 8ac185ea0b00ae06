#pragma once

// The product table `urunler` (barkod, urun, satis) in the forms the tool can write.

#include "csv_reader.h"
#include "writer.h"

#include <QString>
#include <cstdint>
#include <variant>

enum class PriceType { Currency, Double, Text };
enum class NameType { Text, Memo };

struct ProductFormat {
    PriceType price = PriceType::Currency;
    NameType name = NameType::Text;
};

constexpr std::uint32_t kBarcodeLength = 50;
constexpr std::uint32_t kNameLength = 255;
constexpr std::uint32_t kPriceTextLength = 50;

jet::TableSpec productTable(const ProductFormat& format);

// A CSV record (barkod;urun;satis) as a row; fails on a wrong field count or a malformed price.
// Text lengths are checked by the writer.
std::variant<jet::WriteRow, QString> productRow(const ProductFormat& format, const CsvRecord& record);

// Product number i (from 1): barkod i in 13 digits, urun "Ürün i", satis i / 100.
jet::WriteRow generatedProductRow(const ProductFormat& format, std::uint64_t i);
