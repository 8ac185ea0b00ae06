#pragma once

// The product table `urunler` (barkod, urun, satis) in the forms the tool can write.

#include "csv_reader.h"
#include "price_mark.h"
#include "jet/write/writer.h"

#include <QString>
#include <cstdint>
#include <variant>

enum class PriceType { Currency, Double, Text };
enum class NameType { Text, Memo };
// How barkod is stored: as text, or as a number of one of Jet's number types.
enum class BarcodeType { Text, Long, Double, Currency, Decimal };
// The index on barkod: none, one that allows duplicates, a unique one or the primary key.
enum class BarcodeIndex { None, Plain, Unique, PrimaryKey };

struct ProductFormat {
    PriceType price = PriceType::Currency;
    NameType name = NameType::Text;
    BarcodeType barcode = BarcodeType::Text;
    BarcodeIndex index = BarcodeIndex::None;
    // The decimal mark of the CSV's prices; Detect until the file has been looked at.
    DecimalMark decimal = DecimalMark::Detect;
};

constexpr std::uint32_t kBarcodeLength = 50;
constexpr std::uint32_t kNameLength = 255;
constexpr std::uint32_t kPriceTextLength = 50;
// A Decimal barkod: Access's default Decimal, 18 digits without a fraction.
constexpr std::uint8_t kBarcodeDecimalPrecision = 18;

jet::TableSpec productTable(const ProductFormat& format);
jet::ColumnType barcodeColumnType(BarcodeType type);
// As messages name the type: "Text", "Long", "Double", "Currency", "Decimal".
QString barcodeTypeName(BarcodeType type);
// Whether an index on barkod of this type can be written (index keys are known for its values).
bool barcodeIndexable(BarcodeType type);

// A CSV record (barkod;urun;satis) as a row; fails on a wrong field count, a malformed price or
// a barcode that does not fit a number barkod, naming the column. Prices are read with the
// format's decimal mark ('.' when it is Detect). Text lengths are checked by the writer.
std::variant<jet::WriteRow, QString> productRow(const ProductFormat& format, const CsvRecord& record);

// A barcode as barkod stores it; an empty field is null. Fails, saying why, on one that is not a
// whole number or does not fit the type.
std::variant<jet::WriteValue, QString> barcodeValue(BarcodeType type, const CsvField& field);

// Why a barcode a spreadsheet wrote in exponent form ("8,69E+12") is refused, with the fix.
QString exponentBarcodeRefusal(const QString& text);

// Product number i (from 1): barkod i in 13 digits (the number i for a number barkod),
// urun "Ürün i", satis i / 100.
jet::WriteRow generatedProductRow(const ProductFormat& format, std::uint64_t i);
