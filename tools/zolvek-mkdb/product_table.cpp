#include "product_table.h"

#include "price_text.h"

namespace {

constexpr int kFieldCount = 3;

jet::WriteValue text(const QString& value) {
    return value.toStdU16String();
}

std::variant<jet::WriteValue, QString> price(PriceType type, const CsvField& field) {
    if (type == PriceType::Text)
        return field.text.isEmpty() && !field.quoted ? jet::WriteValue{} : text(field.text);
    // A quoted empty price is as empty as an unquoted one: there is no empty number.
    if (field.text.isEmpty())
        return jet::WriteValue{};
    if (type == PriceType::Currency) {
        if (const auto amount = parseCurrency(field.text))
            return *amount;
        return QStringLiteral(
                   "the price \"%1\" is not a currency amount (digits, '.' and up to four decimals)")
            .arg(field.text);
    }
    if (const auto number = parseDouble(field.text))
        return *number;
    return QStringLiteral("the price \"%1\" is not a number (digits and '.')").arg(field.text);
}

} // namespace

jet::TableSpec productTable(const ProductFormat& format) {
    jet::TableSpec table{u"urunler", {}};
    table.columns.push_back({u"barkod", jet::ColumnType::Text, kBarcodeLength});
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

std::variant<jet::WriteRow, QString> productRow(const ProductFormat& format, const CsvRecord& record) {
    if (record.fields.size() != kFieldCount)
        return QStringLiteral("%1 fields where barkod;urun;satis needs %2")
            .arg(record.fields.size())
            .arg(kFieldCount);
    jet::WriteRow row;
    for (int i = 0; i < 2; ++i) {
        const auto& field = record.fields[i];
        row.push_back(field.text.isEmpty() && !field.quoted ? jet::WriteValue{} : text(field.text));
    }
    auto satis = price(format.price, record.fields[2]);
    if (auto* error = std::get_if<QString>(&satis))
        return *error;
    row.push_back(std::get<jet::WriteValue>(std::move(satis)));
    return row;
}

jet::WriteRow generatedProductRow(const ProductFormat& format, std::uint64_t i) {
    jet::WriteRow row(kFieldCount);
    row[0] = QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0')).toStdU16String();
    row[1] = QStringLiteral("Ürün %1").arg(i).toStdU16String();
    switch (format.price) {
    case PriceType::Currency:
        row[2] = jet::Currency{static_cast<std::int64_t>(i) * 100};
        break;
    case PriceType::Double:
        row[2].emplace<double>(static_cast<double>(i) / 100.0);
        break;
    case PriceType::Text:
        row[2] = QStringLiteral("%1.%2").arg(i / 100).arg(i % 100, 2, 10, QLatin1Char('0')).toStdU16String();
        break;
    }
    return row;
}
