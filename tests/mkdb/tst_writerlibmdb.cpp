// Databases from the Jet writer, read back through libmdb: every value, null and table detail
// must come out as written, with and without password, page encoding, compressed text and Memo.

#include "header.h"
#include "libmdbtable.h"
#include "price_text.h"
#include "product_table.h"
#include "writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <optional>

namespace {

struct Product {
    std::optional<QString> barkod;
    std::optional<QString> urun;
    std::optional<QString> satis; // C-locale decimal
};

// Nulls, empty texts, Turkish letters, quotes and separators, text outside Latin-1 (with a
// character whose low byte is 0), the longest texts the columns take. (libmdb converts UCS-2,
// so characters beyond U+FFFF would not read back there.)
const QList<Product>& products() {
    static const QList<Product> list{
        {u"8690000000011"_qs, u"Çay 500 g"_qs, u"12.50"_qs},
        {u"86'90\"1"_qs, u"Süt \"tam\" yağlı; 1 L"_qs, u"0.99"_qs},
        {u"123"_qs, std::nullopt, std::nullopt},
        {std::nullopt, u"İĞÜŞÖÇ ığüşöç"_qs, u"-12000.5"_qs},
        {u""_qs, u""_qs, u"0"_qs},
        {u"x"_qs, u"€ 价 plain"_qs, u"922337203685477.5807"_qs},
        {u"A"_qs, u"Ābc"_qs, u"0.0001"_qs},
        {QString(50, u'9'), QString(255, u'ş'), u"-922337203685477.5808"_qs},
    };
    return list;
}

jet::WriteValue textValue(const std::optional<QString>& text) {
    if (!text)
        return {};
    return text->toStdU16String();
}

jet::WriteValue priceValue(PriceType type, const std::optional<QString>& price) {
    if (!price)
        return {};
    switch (type) {
    case PriceType::Currency:
        return *parseCurrency(*price);
    case PriceType::Double:
        return *parseDouble(*price);
    case PriceType::Text:
        return price->toStdU16String();
    }
    return {};
}

QString currencyText(std::int64_t tenThousandths) {
    const bool negative = tenThousandths < 0;
    const auto magnitude =
        negative ? 0 - static_cast<std::uint64_t>(tenThousandths) : std::uint64_t(tenThousandths);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? u"-" : u"")
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

QByteArray doubleBytes(double value) {
    QByteArray bytes(8, '\0');
    jet::writeLE<double>(reinterpret_cast<std::uint8_t*>(bytes.data()), value);
    return bytes;
}

QString saveDatabase(const QTemporaryDir& dir, const jet::WriterOptions& options, const jet::TableSpec& table,
                     const std::vector<jet::WriteRow>& rows,
                     const QString& name = QStringLiteral("test.mdb")) {
    const auto bytes = jet::writeDatabase(options, table, rows);
    if (const auto* error = std::get_if<jet::WriteError>(&bytes)) {
        qWarning("%s", error->message.c_str());
        return {};
    }
    const QString path = dir.filePath(name);
    if (jet::saveDatabaseFile(path.toStdString(), std::get<std::vector<std::uint8_t>>(bytes)))
        return {};
    return path;
}

std::optional<jet::Header> headerOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray page = file.read(jet::kPageSize);
    const auto decoded = jet::decodeHeader(
        jet::Bytes(reinterpret_cast<const std::uint8_t*>(page.constData()), std::size_t(page.size())));
    if (!std::holds_alternative<jet::Header>(decoded))
        return std::nullopt;
    return std::get<jet::Header>(decoded);
}

constexpr int kMdbText = 0x0A;
constexpr int kMdbMemo = 0x0C;

} // namespace

Q_DECLARE_METATYPE(PriceType)
Q_DECLARE_METATYPE(NameType)

class WriterLibmdb : public QObject {
    Q_OBJECT

private slots:
    void productValues_data();
    void productValues();
    void memoStorage_data();
    void memoStorage();
    void usageMap_data();
    void usageMap();
    void usageMapPagesBeyondTheFirst();
    void severalTablesAndTypes();
    void deletedAndOverflowRows();
};

void WriterLibmdb::productValues_data() {
    QTest::addColumn<PriceType>("priceType");
    QTest::addColumn<NameType>("nameType");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QString>("password");
    QTest::addColumn<quint32>("databaseKey");

    QTest::newRow("currency") << PriceType::Currency << NameType::Text << false << QString() << 0u;
    QTest::newRow("double") << PriceType::Double << NameType::Text << false << QString() << 0u;
    QTest::newRow("text price") << PriceType::Text << NameType::Text << false << QString() << 0u;
    QTest::newRow("password") << PriceType::Currency << NameType::Text << false << u"Gizli_Şifre1"_qs << 0u;
    QTest::newRow("longest password")
        << PriceType::Currency << NameType::Text << false << QString(20, u'z') << 0u;
    QTest::newRow("encoded") << PriceType::Currency << NameType::Text << false << QString() << 0x12345678u;
    QTest::newRow("encoded, password, double")
        << PriceType::Double << NameType::Text << false << u"password"_qs << 0xFEDCBA98u;
    QTest::newRow("compressed text") << PriceType::Text << NameType::Text << true << QString() << 0u;
    QTest::newRow("memo name") << PriceType::Currency << NameType::Memo << false << QString() << 0u;
    QTest::newRow("memo name, compressed, encoded")
        << PriceType::Double << NameType::Memo << true << QString() << 0x0BADF00Du;
}

void WriterLibmdb::productValues() {
    QFETCH(PriceType, priceType);
    QFETCH(NameType, nameType);
    QFETCH(bool, compress);
    QFETCH(QString, password);
    QFETCH(quint32, databaseKey);

    const ProductFormat format{priceType, nameType};
    std::vector<jet::WriteRow> rows;
    for (const auto& product : products())
        rows.push_back(
            {textValue(product.barkod), textValue(product.urun), priceValue(priceType, product.satis)});
    jet::WriterOptions options;
    options.password = password.toStdU16String();
    options.databaseKey = databaseKey;
    options.compressText = compress;
    options.creationDate = 46374.6; // 2026-12-18 14:24

    QTemporaryDir dir;
    const QString path = saveDatabase(dir, options, productTable(format), rows);
    QVERIFY(!path.isEmpty());

    const auto header = headerOf(path);
    QVERIFY(header);
    QCOMPARE(QString::fromStdU16String(header->password), password);
    QCOMPARE(header->databaseKey, databaseKey);
    QCOMPARE(header->creationDate, 46374.6);

    const LibmdbTable table = readWithLibmdb(path, QStringLiteral("urunler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.userTables, QStringList{QStringLiteral("urunler")});
    QCOMPARE(table.columns.size(), 3);
    QCOMPARE(table.columns[0].name, QStringLiteral("barkod"));
    QCOMPARE(table.columns[0].type, kMdbText);
    QCOMPARE(table.columns[0].size, 2 * int(kBarcodeLength));
    QCOMPARE(table.columns[1].name, QStringLiteral("urun"));
    QCOMPARE(table.columns[1].type, nameType == NameType::Memo ? kMdbMemo : kMdbText);
    QCOMPARE(table.columns[2].name, QStringLiteral("satis"));
    const int priceColumnType[] = {0x05, 0x07, kMdbText};
    QCOMPARE(table.columns[2].type, priceColumnType[int(priceType)]);
    QCOMPARE(table.definitionRowCount, unsigned(products().size()));
    QCOMPARE(table.rows.size(), products().size());

    for (qsizetype i = 0; i < products().size(); ++i) {
        const Product& product = products()[i];
        const auto& row = table.rows[i];
        const std::optional<QString> texts[] = {product.barkod, product.urun};
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(row[c].null, !texts[c].has_value());
            QCOMPARE(row[c].text, texts[c].value_or(QString()));
        }
        QCOMPARE(row[2].null, !product.satis.has_value());
        if (!product.satis)
            continue;
        switch (priceType) {
        case PriceType::Currency:
            QCOMPARE(row[2].text, currencyText(parseCurrency(*product.satis)->tenThousandths));
            break;
        case PriceType::Double:
            QCOMPARE(row[2].stored, doubleBytes(*parseDouble(*product.satis)));
            break;
        case PriceType::Text:
            QCOMPARE(row[2].text, *product.satis);
            break;
        }
    }

    // Text that compresses is stored compressed exactly when asked; the others never are.
    const QByteArray compressedMark("\xFF\xFE", 2);
    QCOMPARE(table.rows[0][0].stored.startsWith(compressedMark), compress);
    QVERIFY(!table.rows[6][1].stored.startsWith(compressedMark) || nameType == NameType::Memo);
    if (nameType == NameType::Text)
        QCOMPARE(table.rows[0][1].stored.startsWith(compressedMark), compress);
}

void WriterLibmdb::memoStorage_data() {
    QTest::addColumn<QList<int>>("lengths"); // characters of each row's urun
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<quint8>("flags"); // the long-value pointer's flag byte, for the first row

    QTest::newRow("empty") << QList<int>{0} << QChar(u'a') << false << quint8(0x80);
    QTest::newRow("inline limit") << QList<int>{32} << QChar(u'a') << false << quint8(0x80);
    QTest::newRow("one past inline") << QList<int>{33} << QChar(u'a') << false << quint8(0x40);
    QTest::newRow("compressed inline limit") << QList<int>{62} << QChar(u'a') << true << quint8(0x80);
    QTest::newRow("single page limit") << QList<int>{2040} << QChar(u'ş') << false << quint8(0x40);
    QTest::newRow("one past single page") << QList<int>{2041} << QChar(u'ş') << false << quint8(0x00);
    QTest::newRow("compressed up to 1024") << QList<int>{1024} << QChar(u'a') << true << quint8(0x40);
    QTest::newRow("not compressed past 1024")
        << QList<int>{1025, 3000} << QChar(u'a') << true << quint8(0x40);
    QTest::newRow("sharing long-value pages")
        << QList<int>{600, 600, 600, 600, 600, 600, 600, 10, 600} << QChar(u'ğ') << false << quint8(0x40);
    QTest::newRow("chains and single rows mixed")
        << QList<int>{60000, 900, 5000, 900} << QChar(u'ı') << true << quint8(0x00);
    QTest::newRow("longest memo") << QList<int>{int(jet::kMaxMemoLength)} << QChar(u'a') << false
                                  << quint8(0x00);
}

void WriterLibmdb::memoStorage() {
    QFETCH(QList<int>, lengths);
    QFETCH(QChar, letter);
    QFETCH(bool, compress);
    QFETCH(quint8, flags);

    std::vector<jet::WriteRow> rows;
    for (qsizetype i = 0; i < lengths.size(); ++i)
        rows.push_back({QString::number(i).toStdU16String(), QString(lengths[i], letter).toStdU16String(),
                        jet::Currency{i}});
    jet::WriterOptions options;
    options.compressText = compress;
    QTemporaryDir dir;
    const QString path =
        saveDatabase(dir, options, productTable({PriceType::Currency, NameType::Memo}), rows);
    QVERIFY(!path.isEmpty());

    const LibmdbTable table = readWithLibmdb(path, QStringLiteral("urunler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.rows.size(), lengths.size());
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        QCOMPARE(table.rows[i][0].text, QString::number(i));
        QCOMPARE(table.rows[i][1].text.size(), lengths[i]);
        QCOMPARE(table.rows[i][1].text, QString(lengths[i], letter));
        QCOMPARE(table.rows[i][2].text, currencyText(i));
    }
    const QByteArray pointer = table.rows[0][1].stored;
    QVERIFY(pointer.size() >= 12);
    QCOMPARE(quint8(pointer[3]), flags);
}

void WriterLibmdb::usageMap_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("mapType");

    QTest::newRow("no rows") << 0 << 0;
    QTest::newRow("one page") << 1 << 0;
    QTest::newRow("a few hundred pages") << 20000 << 0;
    QTest::newRow("past 512 pages") << 40000 << 1;
    QTest::newRow("a million rows") << 1000000 << 1;
}

void WriterLibmdb::usageMap() {
    QFETCH(int, rowCount);
    QFETCH(int, mapType);

    const ProductFormat format;
    std::vector<jet::WriteRow> rows;
    rows.reserve(std::size_t(rowCount));
    for (int i = 1; i <= rowCount; ++i)
        rows.push_back(generatedProductRow(format, std::uint64_t(i)));
    QTemporaryDir dir;
    const QString path = saveDatabase(dir, {}, productTable(format), rows);
    QVERIFY(!path.isEmpty());

    const LibmdbTable table = readWithLibmdb(path, QStringLiteral("urunler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.usageMapType, mapType);
    QCOMPARE(table.definitionRowCount, unsigned(rowCount));
    QCOMPARE(table.rows.size(), rowCount);
    for (int i = 0; i < rowCount; ++i) {
        const auto& row = table.rows[i];
        if (row[0].text != QStringLiteral("%1").arg(i + 1, 13, 10, QLatin1Char('0')) ||
            row[1].text != QStringLiteral("Ürün %1").arg(i + 1) ||
            row[2].text != currencyText(std::int64_t(i + 1) * 100))
            QFAIL(qPrintable(QStringLiteral("row %1 reads back as %2;%3;%4")
                                 .arg(i + 1)
                                 .arg(row[0].text, row[1].text, row[2].text)));
    }
}

void WriterLibmdb::usageMapPagesBeyondTheFirst() {
    // A usage map page covers 32736 pages: long values of another table written between the
    // rows push the table's later data pages onto the second map page.
    auto created = jet::DatabaseWriter::create({});
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto products = std::get<std::size_t>(writer.addTable(
        {u"urunler", {{u"barkod", jet::ColumnType::Text, 50}, {u"urun", jet::ColumnType::Text}}}));
    const auto filler =
        std::get<std::size_t>(writer.addTable({u"dolgu", {{u"metin", jet::ColumnType::Memo}}}));
    const std::u16string wide(255, u'\u015F');
    constexpr int kRows = 60;
    for (int i = 0; i < kRows; ++i) {
        QVERIFY(!writer.addRow(products, {QString::number(i).toStdU16String(), wide}));
        if (i == kRows / 2) {
            for (int f = 0; f < 64; ++f)
                QVERIFY(!writer.addRow(filler, {std::u16string(jet::kMaxMemoLength, u'a')}));
        }
    }
    const auto bytes = writer.finish();
    QVERIFY(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    QVERIFY(std::get<std::vector<std::uint8_t>>(bytes).size() > std::size_t(32736) * jet::kPageSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mdb"));
    QVERIFY(!jet::saveDatabaseFile(path.toStdString(), std::get<std::vector<std::uint8_t>>(bytes)));

    const LibmdbTable table = readWithLibmdb(path, QStringLiteral("urunler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.usageMapType, 1);
    QCOMPARE(table.rows.size(), kRows);
    for (int i = 0; i < kRows; ++i) {
        QCOMPARE(table.rows[i][0].text, QString::number(i));
        QCOMPARE(table.rows[i][1].text, QString::fromStdU16String(wide));
    }
}

void WriterLibmdb::severalTablesAndTypes() {
    auto created = jet::DatabaseWriter::create({});
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto products = std::get<std::size_t>(writer.addTable(productTable({})));
    const jet::TableSpec typesSpec{u"tipler",
                                   {{u"bayt", jet::ColumnType::Byte},
                                    {u"tamsayi", jet::ColumnType::Integer},
                                    {u"uzun", jet::ColumnType::Long},
                                    {u"tek", jet::ColumnType::Single},
                                    {u"cift", jet::ColumnType::Double},
                                    {u"tarih", jet::ColumnType::DateTime},
                                    {u"para", jet::ColumnType::Currency},
                                    {u"nesne", jet::ColumnType::Ole},
                                    {u"ad", jet::ColumnType::Text, 10},
                                    {u"ondalik", jet::ColumnType::Numeric, 0, 12, 3}}};
    const auto types = std::get<std::size_t>(writer.addTable(typesSpec));
    const std::vector<std::uint8_t> blob{0, 1, 2, 0xFF};
    const jet::WriteRow typeRows[] = {
        {std::int64_t(255), std::int64_t(-32768), std::int64_t(2147483647), 1.5, -0.1, 46374.5,
         jet::Currency{-1}, blob, std::u16string(u"ilk"), jet::Decimal{-999'999'999'999}},
        {std::int64_t(0), std::int64_t(32767), std::int64_t(-2147483647 - 1), -3.25e38, 1e308, 0.0,
         jet::Currency{0}, std::vector<std::uint8_t>{}, std::u16string(), jet::Decimal{5}},
        jet::WriteRow(10),
    };
    const QString decimalTexts[] = {u"-999999999.999"_qs, u"0.005"_qs};
    // Rows of the two tables alternate, so their data pages interleave.
    for (int i = 0; i < 300; ++i) {
        QVERIFY(!writer.addRow(products, generatedProductRow({}, std::uint64_t(i + 1))));
        QVERIFY(!writer.addRow(types, typeRows[i % 3]));
    }
    auto bytes = writer.finish();
    QVERIFY(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.mdb"));
    QVERIFY(!jet::saveDatabaseFile(path.toStdString(), std::get<std::vector<std::uint8_t>>(bytes)));

    LibmdbTable table = readWithLibmdb(path, QStringLiteral("tipler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.userTables, (QStringList{QStringLiteral("urunler"), QStringLiteral("tipler")}));
    QCOMPARE(table.rows.size(), 300);
    const int expectedTypes[] = {0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x05, 0x0B, 0x0A, 0x10};
    for (int c = 0; c < 10; ++c)
        QCOMPARE(table.columns[c].type, expectedTypes[c]);
    for (int i = 0; i < 300; ++i) {
        const auto& row = table.rows[i];
        const jet::WriteRow& expected = typeRows[i % 3];
        for (int c = 0; c < 10; ++c)
            QCOMPARE(row[c].null, std::holds_alternative<std::monostate>(expected[std::size_t(c)]));
        if (i % 3 == 2)
            continue;
        QCOMPARE(row[0].text, QString::number(std::get<std::int64_t>(expected[0])));
        QCOMPARE(row[1].text, QString::number(std::get<std::int64_t>(expected[1])));
        QCOMPARE(row[2].text, QString::number(std::get<std::int64_t>(expected[2])));
        float single = 0;
        QCOMPARE(row[3].stored.size(), 4);
        std::memcpy(&single, row[3].stored.constData(), 4);
        QCOMPARE(single, static_cast<float>(std::get<double>(expected[3])));
        QCOMPARE(row[4].stored, doubleBytes(std::get<double>(expected[4])));
        QCOMPARE(row[5].stored, doubleBytes(std::get<double>(expected[5])));
        QCOMPARE(row[6].text, currencyText(std::get<jet::Currency>(expected[6]).tenThousandths));
        const auto& object = std::get<std::vector<std::uint8_t>>(expected[7]);
        QCOMPARE(row[7].stored.mid(12),
                 QByteArray(reinterpret_cast<const char*>(object.data()), qsizetype(object.size())));
        QCOMPARE(row[8].text, QString::fromStdU16String(std::get<std::u16string>(expected[8])));
        QCOMPARE(row[9].text, decimalTexts[i % 3]);
    }

    table = readWithLibmdb(path, QStringLiteral("urunler"));
    QCOMPARE(table.rows.size(), 300);
    QCOMPARE(table.rows.back()[0].text, QStringLiteral("0000000000300"));
}

void WriterLibmdb::deletedAndOverflowRows() {
    // libmdb skips deleted rows and overflow pointer rows, and reads overflow targets where they
    // lie (it does the same with Access-made files): it must see every row that is not deleted
    // exactly once, the normal ones in their order.
    auto created = jet::DatabaseWriter::create({});
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto number = std::get<std::size_t>(writer.addTable(productTable({})));
    QStringList normal;
    QStringList kept;
    for (int i = 1; i <= 500; ++i) {
        const auto placement = i % 3 == 0   ? jet::RowPlacement::Overflow
                               : i % 7 == 0 ? jet::RowPlacement::Deleted
                                            : jet::RowPlacement::Normal;
        QVERIFY(!writer.addRow(number, generatedProductRow({}, std::uint64_t(i)), placement));
        const QString barkod = QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0'));
        if (placement == jet::RowPlacement::Normal)
            normal << barkod;
        if (placement != jet::RowPlacement::Deleted)
            kept << barkod;
    }
    const auto bytes = writer.finish();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.mdb"));
    QVERIFY(!jet::saveDatabaseFile(path.toStdString(), std::get<std::vector<std::uint8_t>>(bytes)));

    const LibmdbTable table = readWithLibmdb(path, QStringLiteral("urunler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.definitionRowCount, unsigned(kept.size()));
    QStringList seen;
    QStringList normalSeen;
    for (const auto& row : table.rows) {
        seen << row[0].text;
        if (normal.contains(row[0].text))
            normalSeen << row[0].text;
    }
    QCOMPARE(normalSeen, normal);
    seen.sort();
    QCOMPARE(seen, kept);
}

QTEST_GUILESS_MAIN(WriterLibmdb)
#include "tst_writerlibmdb.moc"
