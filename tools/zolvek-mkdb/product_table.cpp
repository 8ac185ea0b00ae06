/*
 * Describes the table urunler for a chosen ProductFormat and makes the rows that go into it, from
 * CSV records or from a running number. productTable sets the columns in the order barkod, urun,
 * satis, and productRow and generatedProductRow fill their values in that same order, so a change
 * to one has to be made in all three. A CSV record is checked for field count and text lengths
 * first, then its barcode and price are converted; the first failure ends the row with a message
 * for the user. The same format must be used for the table and its rows.
 */
#include "product_table.h"

#include "price_text.h"
#include "exponentbarcode.h"

#include <QRegularExpression>
#include <limits>
#include <optional>

namespace {

// The columns productTable makes, the fields productRow demands and the size of a generated row.
constexpr int kFieldCount = 3;

// Both ends are included, and barcodeValue quotes them in its refusal.
struct BarcodeRange {
    std::int64_t low;
    std::int64_t high;
};

// The whole numbers each number type holds exactly.
BarcodeRange barcodeRange(BarcodeType type) {
    switch (type) {
    case BarcodeType::Long:
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case BarcodeType::Double:
        // Past 2^53 a double skips whole numbers.
        return {-(std::int64_t(1) << 53), std::int64_t(1) << 53};
    case BarcodeType::Currency:
        // barcodeNumber multiplies by 10000, and this is the largest whole number whose product
        // still fits in 64 bits: 9'223'372'036'854'770'000.
        return {-922'337'203'685'477, 922'337'203'685'477};
    case BarcodeType::Decimal:
    case BarcodeType::Text:
        break;
    }
    // Eighteen nines, the most that kBarcodeDecimalPrecision digits hold.
    return {-999'999'999'999'999'999, 999'999'999'999'999'999};
}

// The whole number the text spells (an optional '-', then digits), if it fits in 64 bits.
std::optional<std::int64_t> wholeNumber(const QString& text, bool& isWhole) {
    // Leading zeros fall outside the second group, so they don't count toward the 18 digits
    // allowed below: "0008690000000001" leaves "8690000000001". The pattern also matches an empty
    // text and a lone "-", which the next check has to turn away.
    static const QRegularExpression pattern(QStringLiteral("^(-?)0*([0-9]*)$"));
    const auto match = pattern.match(text);
    isWhole = match.hasMatch() && text != u"-" && !text.isEmpty();
    if (!isWhole)
        return std::nullopt;
    const QString digits = match.captured(2);
    // Any 18 digits fit in 64 bits, so toLongLong cannot overflow. No range in barcodeRange goes
    // past 18 digits, so nothing usable is lost. isWhole stays true here, which lets the caller
    // say "does not fit" instead of "not a whole number".
    if (digits.size() > 18)
        return std::nullopt;
    // A text of zeros only, such as "000", leaves no digits and means 0.
    const auto magnitude = digits.isEmpty() ? 0 : digits.toLongLong();
    return match.capturedLength(1) > 0 ? -magnitude : magnitude;
}

jet::WriteValue text(const QString& value) {
    return value.toStdU16String();
}

// A null value for an empty price, otherwise the price in the column's type, or a message that
// already names the column. With a comma mark "12.000,50" becomes "12000.50" in pricePlainForm and
// then Currency 120005000. A text price is stored as it was written, whatever the mark.
std::variant<jet::WriteValue, QString> price(PriceType type, DecimalMark mark, const CsvField& field) {
    // Only a text column can tell the two empties apart: an unquoted one is null, a quoted one an
    // empty string.
    if (type == PriceType::Text)
        return field.text.isEmpty() && !field.quoted ? jet::WriteValue{} : text(field.text);
    // A quoted empty price is as empty as an unquoted one: there is no empty number.
    if (field.text.isEmpty())
        return jet::WriteValue{};
    // pricePlainForm reads nothing under Detect, so without this step each number price would be
    // refused.
    if (mark == DecimalMark::Detect)
        mark = DecimalMark::Dot;
    const QString markText = mark == DecimalMark::Comma ? QStringLiteral("ondalık işareti ',', binlik ayırıcı '.'")
                                                        : QStringLiteral("ondalık işareti '.', binlik ayırıcı ','");
    const std::optional<QString> plain = pricePlainForm(field.text, mark);
    if (type == PriceType::Currency) {
        // A text that is no number in this mark and an amount parseCurrency cannot hold, such as
        // one with five decimals, end in the same message.
        if (const auto amount = plain ? parseCurrency(*plain) : std::nullopt)
            return *amount;
        return QStringLiteral("satis sütunu: \"%1\" bir para tutarı değil; tutar rakamlarla, %2, en çok dört "
                              "ondalıkla yazılır")
            .arg(field.text, markText);
    }
    if (const auto number = plain ? parseDouble(*plain) : std::nullopt)
        return *number;
    return QStringLiteral("satis sütunu: \"%1\" bir sayı değil; sayı rakamlarla, %2 yazılır")
        .arg(field.text, markText);
}

} // namespace

// Has to agree with barcodeNumber, which makes the value stored in a column of this type.
jet::ColumnType barcodeColumnType(BarcodeType type) {
    switch (type) {
    case BarcodeType::Long:
        return jet::ColumnType::Long;
    case BarcodeType::Double:
        return jet::ColumnType::Double;
    case BarcodeType::Currency:
        return jet::ColumnType::Currency;
    case BarcodeType::Decimal:
        return jet::ColumnType::Numeric;
    case BarcodeType::Text:
        break;
    }
    return jet::ColumnType::Text;
}

QString barcodeTypeName(BarcodeType type) {
    switch (type) {
    case BarcodeType::Long:
        return QStringLiteral("Long");
    case BarcodeType::Double:
        return QStringLiteral("Double");
    case BarcodeType::Currency:
        return QStringLiteral("Currency");
    case BarcodeType::Decimal:
        return QStringLiteral("Decimal");
    case BarcodeType::Text:
        break;
    }
    return QStringLiteral("Text");
}

namespace {

// Does no range check: value must already lie within barcodeRange, as barcodeValue makes sure.
// Outside it the double could be rounded and the Currency product could overflow.
jet::WriteValue barcodeNumber(BarcodeType type, std::int64_t value) {
    switch (type) {
    case BarcodeType::Long:
        return value;
    case BarcodeType::Double:
        return static_cast<double>(value);
    case BarcodeType::Currency:
        // Currency counts ten-thousandths, so barcode 1 is stored as 10000.
        return jet::Currency{value * 10000};
    case BarcodeType::Decimal:
        return jet::Decimal{value};
    case BarcodeType::Text:
        break;
    }
    return QString::number(value).toStdU16String();
}

} // namespace

// Tries to build the key for barcode 1 and reports whether one came back, so the answer follows
// jet::indexKey and needs no list of types here.
bool barcodeIndexable(BarcodeType type) {
    // Whether keys are known depends on the type alone: the digits have keys in every layout.
    return jet::indexKey(barcodeColumnType(type), barcodeNumber(type, 1), jet::kJet4Format.textKeys)
        .has_value();
}

// "8,69E+12" keeps three digits of a 13-digit barcode. The rest cannot be worked out from the CSV,
// so the message sends the user back to the spreadsheet.
QString exponentBarcodeRefusal(const QString& text) {
    return QStringLiteral("\"%1\" bir barkod değil, Excel'in bilimsel sayı biçimi: barkodun son haneleri "
                          "kaybolmuş, pencere bu ürünü bulamaz. Çözüm: Excel'de barkod sütununu seçip Hücreleri "
                          "Biçimlendir'den Metin (ya da 0 ondalıklı Sayı) yapın ve dosyayı yeniden CSV olarak "
                          "kaydedin.")
        .arg(text.trimmed());
}

std::variant<jet::WriteValue, QString> barcodeValue(BarcodeType type, const CsvField& field) {
    // Comes before the split by type because a text column would otherwise store "8,69E+12" as if
    // it were a barcode.
    if (zolvek::looksLikeExponentBarcode(field.text))
        return exponentBarcodeRefusal(field.text);
    // Text keeps leading zeros, while the number types below drop them: "0012" is stored as 12.
    if (type == BarcodeType::Text)
        return field.text.isEmpty() && !field.quoted ? jet::WriteValue{} : text(field.text);
    if (field.text.isEmpty())
        return jet::WriteValue{};
    const auto range = barcodeRange(type);
    bool isWhole = false;
    const auto value = wholeNumber(field.text, isWhole);
    if (!isWhole)
        return QStringLiteral("\"%1\" bir tam sayı değil; %2 türündeki barkod tam sayı ister")
            .arg(field.text, barcodeTypeName(type));
    // An empty value means more than 18 digits and must be tested before it is dereferenced.
    // "8690000000001" is refused for Long, which ends at 2147483647, but fits Double, which goes
    // up to 9007199254740992.
    if (!value || *value < range.low || *value > range.high)
        return QStringLiteral("\"%1\" %2 türündeki barkoda sığmaz; bu tür %3 ile %4 arasındaki tam sayıları alır")
            .arg(field.text, barcodeTypeName(type))
            .arg(range.low)
            .arg(range.high);
    return barcodeNumber(type, *value);
}

jet::TableSpec productTable(const ProductFormat& format) {
    jet::TableSpec table{u"urunler", {}};
    // Length and precision are set whatever the barcode type is; the length is meant for Text and
    // the precision for Decimal.
    jet::ColumnSpec barkod{u"barkod", barcodeColumnType(format.barcode), kBarcodeLength};
    barkod.precision = kBarcodeDecimalPrecision;
    table.columns.push_back(barkod);
    switch (format.index) {
    case BarcodeIndex::None:
        break;
    case BarcodeIndex::Plain:
        table.indexes.push_back({u"barkod", u"barkod", jet::IndexKind::Plain});
        break;
    case BarcodeIndex::Unique:
        table.indexes.push_back({u"barkod", u"barkod", jet::IndexKind::Unique});
        break;
    case BarcodeIndex::PrimaryKey:
        // Access names a table's primary key so.
        table.indexes.push_back({u"PrimaryKey", u"barkod", jet::IndexKind::PrimaryKey});
        break;
    }
    table.columns.push_back({u"urun",
                             format.name == NameType::Memo ? jet::ColumnType::Memo : jet::ColumnType::Text,
                             kNameLength});
    switch (format.price) {
    case PriceType::Currency:
        table.columns.push_back({u"satis", jet::ColumnType::Currency});
        break;
    case PriceType::Double:
        table.columns.push_back({u"satis", jet::ColumnType::Double});
        break;
    case PriceType::Text:
        table.columns.push_back({u"satis", jet::ColumnType::Text, kPriceTextLength});
        break;
    }
    return table;
}

namespace {

// A text longer than its column takes, told here in the shop's words before the writer refuses it.
std::optional<QString> tooLong(const char* column, const CsvField& field, qsizetype longest) {
    // Counts UTF-16 units, so a character outside the basic plane counts as two. A text of exactly
    // the longest size passes.
    if (field.text.size() <= longest)
        return std::nullopt;
    return QStringLiteral("%1 sütunu: %2 karakterlik metin, sütunun alabileceği %3 karakterden uzun")
        .arg(QLatin1String(column))
        .arg(field.text.size())
        .arg(longest);
}

} // namespace

std::variant<jet::WriteRow, QString> productRow(const ProductFormat& format, const CsvRecord& record) {
    if (record.fields.size() != kFieldCount)
        return QStringLiteral("%1 alan var, barkod;urun;satis ise %2 alan ister")
            .arg(record.fields.size())
            .arg(kFieldCount);
    const qsizetype nameLongest =
        format.name == NameType::Memo ? qsizetype(jet::kMaxMemoLength) : qsizetype(kNameLength);
    // A number barkod has no text length to keep; barcodeRange limits it instead.
    if (auto refusal = format.barcode == BarcodeType::Text ? tooLong("barkod", record.fields[0], kBarcodeLength)
                                                           : std::nullopt)
        return *refusal;
    if (auto refusal = tooLong("urun", record.fields[1], nameLongest))
        return *refusal;
    if (auto refusal = format.price == PriceType::Text ? tooLong("satis", record.fields[2], kPriceTextLength)
                                                       : std::nullopt)
        return *refusal;
    jet::WriteRow row;
    auto barkod = barcodeValue(format.barcode, record.fields[0]);
    // barcodeValue's messages leave the column out, so it is put in front here. Those from price
    // name satis themselves and are passed on unchanged.
    if (auto* error = std::get_if<QString>(&barkod))
        return QStringLiteral("barkod sütunu: ") + *error;
    row.push_back(std::get<jet::WriteValue>(std::move(barkod)));
    const auto& name = record.fields[1];
    // As for text barcodes, an unquoted empty name is null and a quoted one an empty string.
    row.push_back(name.text.isEmpty() && !name.quoted ? jet::WriteValue{} : text(name.text));
    auto satis = price(format.price, format.decimal, record.fields[2]);
    if (auto* error = std::get_if<QString>(&satis))
        return *error;
    row.push_back(std::get<jet::WriteValue>(std::move(satis)));
    return row;
}

// Product 1234 gets barkod "0000000001234" and a satis of 12.34, whichever type holds it. Nothing
// is checked here, so for a number barkod i must lie within that type's range.
jet::WriteRow generatedProductRow(const ProductFormat& format, std::uint64_t i) {
    jet::WriteRow row(kFieldCount);
    // 13 is a least width: a longer number is written in full, not cut.
    row[0] = format.barcode == BarcodeType::Text
                 ? QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0')).toStdU16String()
                 : barcodeNumber(format.barcode, static_cast<std::int64_t>(i));
    row[1] = QStringLiteral("Ürün %1").arg(i).toStdU16String();
    switch (format.price) {
    case PriceType::Currency:
        // One hundredth is 100 ten-thousandths, so 1234 becomes 123400, which is 12.34.
        row[2] = jet::Currency{static_cast<std::int64_t>(i) * 100};
        break;
    case PriceType::Double:
        row[2].emplace<double>(static_cast<double>(i) / 100.0);
        break;
    case PriceType::Text:
        // The remainder is padded to two digits; otherwise product 5 would read "0.5" instead of
        // "0.05".
        row[2] = QStringLiteral("%1.%2").arg(i / 100).arg(i % 100, 2, 10, QLatin1Char('0')).toStdU16String();
        break;
    }
    return row;
}
