// The Jet writer's bytes checked against the format itself: text encoding, row layout, usage maps
// that name exactly the table's data pages, the header, and the writer's refusals.

#include "header.h"
#include "product_table.h"
#include "writer.h"
#include "writer_row.h"
#include "writer_text.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <set>

Q_DECLARE_METATYPE(jet::TableSpec)
Q_DECLARE_METATYPE(jet::WriteRow)

namespace {

QByteArray toBytes(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::vector<std::uint8_t> written(const jet::WriterOptions& options, const jet::TableSpec& table,
                                  const std::vector<jet::WriteRow>& rows) {
    auto bytes = jet::writeDatabase(options, table, rows);
    if (auto* error = std::get_if<jet::WriteError>(&bytes))
        qFatal("%s", error->message.c_str());
    return std::get<std::vector<std::uint8_t>>(std::move(bytes));
}

std::uint32_t u32(const std::vector<std::uint8_t>& file, std::size_t at) {
    return *jet::readLE<std::uint32_t>(jet::Bytes(file), at);
}

std::uint16_t u16(const std::vector<std::uint8_t>& file, std::size_t at) {
    return *jet::readLE<std::uint16_t>(jet::Bytes(file), at);
}

// The bytes of the row a row pointer names.
jet::Bytes rowAt(const std::vector<std::uint8_t>& file, std::uint32_t pointer) {
    const std::size_t page = std::size_t(pointer >> 8) * jet::kPageSize;
    const unsigned row = pointer & 0xFF;
    const std::size_t start = page + (u16(file, page + 14 + 2 * row) & 0x1FFF);
    const std::size_t end =
        row == 0 ? page + jet::kPageSize : page + (u16(file, page + 12 + 2 * row) & 0x1FFF);
    return jet::Bytes(file).subspan(start, end - start);
}

// The pages a usage map marks, read by the rules of the format.
std::set<std::uint32_t> mappedPages(const std::vector<std::uint8_t>& file, jet::Bytes map) {
    std::set<std::uint32_t> pages;
    if (map[0] == 0) {
        const auto start = *jet::readLE<std::uint32_t>(map, 1);
        for (std::uint32_t bit = 0; bit < (map.size() - 5) * 8; ++bit) {
            if (map[5 + bit / 8] & (1u << (bit % 8)))
                pages.insert(start + bit);
        }
        return pages;
    }
    constexpr std::uint32_t perMapPage = (jet::kPageSize - 4) * 8;
    for (std::uint32_t slot = 0; 1 + 4 * (slot + 1) <= map.size(); ++slot) {
        const auto mapPage = *jet::readLE<std::uint32_t>(map, 1 + 4 * slot);
        if (mapPage == 0)
            continue;
        const std::size_t at = std::size_t(mapPage) * jet::kPageSize;
        if (file[at] != 0x05)
            return {};
        for (std::uint32_t bit = 0; bit < perMapPage; ++bit) {
            if (file[at + 4 + bit / 8] & (1u << (bit % 8)))
                pages.insert(slot * perMapPage + bit);
        }
    }
    return pages;
}

} // namespace

class WriterFormat : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void rowLayout_data();
    void rowLayout();
    void jet3JumpTable_data();
    void jet3JumpTable();
    void usageMapNamesTheDataPages_data();
    void usageMapNamesTheDataPages();
    void deletedAndOverflowRows();
    void header();
    void sameInputSameFile();
    void refused_data();
    void refused();
};

void WriterFormat::text_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("plain") << u"Ab"_qs << false << QByteArray::fromHex("41006200");
    QTest::newRow("plain Turkish") << u"ış"_qs << false << QByteArray::fromHex("31015f01");
    QTest::newRow("compressed Latin-1")
        << u"Çay ürün"_qs << true << QByteArray::fromHex("fffec7617920fc72fc6e");
    QTest::newRow("two-byte run inside") << u"abcdeışfgh"_qs << true
                                         << QByteArray::fromHex("fffe616263646500"
                                                                "31015f01"
                                                                "00666768");
    QTest::newRow("ends in a two-byte run")
        << u"abcdeı"_qs << true << QByteArray::fromHex("fffe6162636465003101");
    QTest::newRow("starts with a two-byte run") << u"ıabcde"_qs << true
                                                << QByteArray::fromHex("fffe0031010061626364"
                                                                       "65");
    QTest::newRow("not shorter, so plain") << u"A"_qs << true << QByteArray::fromHex("4100");
    QTest::newRow("mostly two-byte, so plain") << u"ığa"_qs << true << QByteArray::fromHex("31011f016100");
    QTest::newRow("low byte 0 cannot compress") << u"abcdefĀ"_qs << true
                                                << QByteArray::fromHex("610062006300640065006600"
                                                                       "0001");
    QTest::newRow("NUL cannot compress") << u"abcdef"_qs + QChar(u'\0') << true
                                         << QByteArray::fromHex("610062006300640065006600"
                                                                "0000");
    QTest::newRow("empty") << QString() << true << QByteArray();
}

void WriterFormat::text() {
    QFETCH(QString, text);
    QFETCH(bool, compress);
    QFETCH(QByteArray, bytes);

    QCOMPARE(toBytes(jet::encodeText(text.toStdU16String(), compress)), bytes);
}

void WriterFormat::rowLayout_data() {
    QTest::addColumn<bool>("jet3");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("nulls"); // the same columns all null

    // Fixed columns in column order, then variable data, then from the end: null mask, variable
    // count, the offsets from the first column nearest the end, and the end of the data.
    QTest::newRow("Jet 4.0") << false
                             << QByteArray::fromHex("0500" // 5 columns
                                                    "07000000"
                                                    "1027000000000000" // a, d
                                                    "7800"
                                                    "79007a00" // b, e
                                                    "1400"
                                                    "1000"
                                                    "1000"
                                                    "0e00" // end 20; e 16, c 16, b 14
                                                    "0300" // 3 variable columns
                                                    "1b")  // c is null
                             << QByteArray::fromHex("0500"
                                                    "000000000000000000000000"
                                                    "0e00"
                                                    "0e000e000e00"
                                                    "0300"
                                                    "00");
    // One byte for the column count, each offset and the variable count; text in the code page.
    QTest::newRow("Jet 3") << true
                           << QByteArray::fromHex("05"
                                                  "07000000"
                                                  "1027000000000000"
                                                  "78"
                                                  "797a"
                                                  "10" // end 16
                                                  "0e0e0d"
                                                  "03"
                                                  "1b")
                           << QByteArray::fromHex("05"
                                                  "000000000000000000000000"
                                                  "0d"
                                                  "0d0d0d"
                                                  "03"
                                                  "00");
}

void WriterFormat::rowLayout() {
    QFETCH(bool, jet3);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, nulls);

    const std::vector<jet::ColumnSpec> columns{{u"a", jet::ColumnType::Long},
                                               {u"b", jet::ColumnType::Text, 10},
                                               {u"c", jet::ColumnType::Text, 10},
                                               {u"d", jet::ColumnType::Currency},
                                               {u"e", jet::ColumnType::Text, 10}};
    const jet::Format& format = jet3 ? jet::kJet3Format : jet::kJet4Format;
    const auto text = jet3 ? *jet::TextStore::codePage(1254) : jet::TextStore::unicode(false);
    const auto layout = std::get<jet::RowLayout>(jet::layoutRow(columns, format, text));
    jet::PageFile file(format);
    jet::LongValueStore store(file);
    const jet::WriteRow row{std::int64_t(7), std::u16string(u"x"), jet::WriteValue{}, jet::Currency{10000},
                            std::u16string(u"yz")};
    QVERIFY(!jet::checkRow(layout, row));
    QCOMPARE(toBytes(*jet::encodeRow(layout, row, store)), bytes);
    QCOMPARE(file.pageCount(), 0u);
    // A null fixed column keeps its space; a row of nulls has only the frame.
    QCOMPARE(toBytes(*jet::encodeRow(layout, jet::WriteRow(5), store)), nulls);
}

void WriterFormat::jet3JumpTable_data() {
    QTest::addColumn<int>("doubles");        // Double columns (value 0) before the text ones
    QTest::addColumn<QList<int>>("lengths"); // characters of each Text(255) value; -1: null
    QTest::addColumn<QByteArray>("trailer"); // the row after its variable data

    QTest::newRow("under 256 bytes") << 0 << QList<int>{100, 50} << QByteArray::fromHex("9765010203");
    QTest::newRow("end of data past 256") << 0 << QList<int>{200, 100} << QByteArray::fromHex("2dc901020203");
    QTest::newRow("a column past 256") << 0 << QList<int>{255, 10} << QByteArray::fromHex("0a0001010203");
    // The row passes 256 bytes but its data does not: the jump table ends in a filler.
    QTest::newRow("filler entry") << 0 << QList<int>{253, -1} << QByteArray::fromHex("fefe01ff0201");
    // End 521 (9 + 512), the columns at 1, 256 and 511; from the end: 3 beyond 512, 1 beyond 256.
    QTest::newRow("past 512") << 0 << QList<int>{255, 255, 10}
                              << QByteArray::fromHex("09ff0001030103"
                                                     "07");
    // The fixed part reaches past 512: both entries name the first column.
    QTest::newRow("two boundaries before the first column") << 65 << QList<int>{5}
                                                            << QByteArray::fromHex("0e09000001"
                                                                                   "ffffffffffffffff03");
}

void WriterFormat::jet3JumpTable() {
    QFETCH(int, doubles);
    QFETCH(QList<int>, lengths);
    QFETCH(QByteArray, trailer);

    std::vector<jet::ColumnSpec> columns;
    jet::WriteRow row(std::size_t(doubles + lengths.size()));
    for (int i = 0; i < doubles; ++i) {
        columns.push_back({QStringLiteral("d%1").arg(i).toStdU16String(), jet::ColumnType::Double});
        row[std::size_t(i)] = 0.0;
    }
    qsizetype textBytes = 0;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        columns.push_back({QStringLiteral("t%1").arg(i).toStdU16String(), jet::ColumnType::Text, 255});
        if (lengths[i] >= 0) {
            row[std::size_t(doubles + i)] = std::u16string(std::size_t(lengths[i]), u'ş');
            textBytes += lengths[i];
        }
    }
    const auto layout =
        std::get<jet::RowLayout>(jet::layoutRow(columns, jet::kJet3Format, *jet::TextStore::codePage(1254)));
    jet::PageFile file(jet::kJet3Format);
    jet::LongValueStore store(file);
    QVERIFY(!jet::checkRow(layout, row));
    const QByteArray bytes = toBytes(*jet::encodeRow(layout, row, store));
    const qsizetype fixedEnd = 1 + 8 * doubles;
    QCOMPARE(bytes.left(fixedEnd), QByteArray(1, char(columns.size())) + QByteArray(8 * doubles, '\0'));
    QCOMPARE(bytes.mid(fixedEnd, textBytes), QByteArray(textBytes, '\xFE'));
    QCOMPARE(bytes.mid(fixedEnd + textBytes), trailer);
}

void WriterFormat::usageMapNamesTheDataPages_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("mapType");

    QTest::newRow("no rows") << 0 << 0;
    QTest::newRow("one page") << 3 << 0;
    QTest::newRow("a few hundred pages") << 15000 << 0;
    QTest::newRow("past 512 pages") << 40000 << 1;
}

void WriterFormat::usageMapNamesTheDataPages() {
    QFETCH(int, rows);
    QFETCH(int, mapType);

    // Memo values between the rows put long-value pages among the data pages.
    const ProductFormat format{PriceType::Double, NameType::Memo};
    std::vector<jet::WriteRow> list;
    for (int i = 1; i <= rows; ++i) {
        auto row = generatedProductRow(format, std::uint64_t(i));
        if (i % 500 == 0)
            row[1] = std::u16string(3000, u'ü');
        list.push_back(std::move(row));
    }
    const auto file = written({}, productTable(format), list);
    QCOMPARE(file.size() % jet::kPageSize, std::size_t(0));

    // The catalog's second row (after its own) holds the table's definition page as Id, the
    // first fixed column; the table's data pages are those that name that page.
    const auto catalogPages = mappedPages(file, rowAt(file, u32(file, 2 * jet::kPageSize + 55)));
    QCOMPARE(catalogPages.size(), std::size_t(1));
    const auto catalogRow = rowAt(file, *catalogPages.begin() << 8 | 1);
    const std::uint32_t tablePage = *jet::readLE<std::uint32_t>(catalogRow, 2);
    QCOMPARE(file[tablePage * jet::kPageSize], std::uint8_t(0x02));
    QCOMPARE(u32(file, tablePage * jet::kPageSize + 16), std::uint32_t(rows));

    std::set<std::uint32_t> dataPages;
    std::uint32_t rowsOnPages = 0;
    for (std::uint32_t page = 1; page < file.size() / jet::kPageSize; ++page) {
        const std::size_t at = std::size_t(page) * jet::kPageSize;
        if (file[at] == 0x01 && u32(file, at + 4) == tablePage) {
            dataPages.insert(page);
            rowsOnPages += u16(file, at + 12);
            // Free space is what lies between the offset table and the lowest row.
            const unsigned count = u16(file, at + 12);
            const unsigned lowest = count == 0 ? jet::kPageSize : u16(file, at + 14 + 2 * (count - 1));
            QCOMPARE(unsigned(u16(file, at + 2)), lowest - 14 - 2 * count);
        }
    }
    QCOMPARE(rowsOnPages, std::uint32_t(rows));
    const auto map = rowAt(file, u32(file, tablePage * jet::kPageSize + 55));
    QCOMPARE(int(map[0]), mapType);
    QCOMPARE(mappedPages(file, map), dataPages);
    QVERIFY(mappedPages(file, rowAt(file, u32(file, tablePage * jet::kPageSize + 59))).empty());
}

void WriterFormat::deletedAndOverflowRows() {
    const auto table = productTable({});
    auto created = jet::DatabaseWriter::create({});
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto number = std::get<std::size_t>(writer.addTable(table));
    const jet::RowPlacement placements[] = {jet::RowPlacement::Normal, jet::RowPlacement::Deleted,
                                            jet::RowPlacement::Overflow, jet::RowPlacement::Normal,
                                            jet::RowPlacement::Overflow};
    std::vector<jet::WriteRow> rows;
    for (std::size_t i = 0; i < std::size(placements); ++i) {
        rows.push_back(generatedProductRow({}, i + 1));
        QVERIFY(!writer.addRow(number, rows.back(), placements[i]));
    }
    auto finished = writer.finish();
    const auto file = std::get<std::vector<std::uint8_t>>(std::move(finished));

    constexpr std::uint32_t tablePage = 3;
    QCOMPARE(file[tablePage * jet::kPageSize], std::uint8_t(0x02));
    QCOMPARE(u32(file, tablePage * jet::kPageSize + 16), 4u); // the deleted row does not count
    const auto layout = std::get<jet::RowLayout>(jet::layoutRow(table.columns));
    jet::PageFile scratch;
    jet::LongValueStore store(scratch);

    // The rows' own page holds them in order: flags on the offsets, pointers for overflow rows.
    const auto mapped = mappedPages(file, rowAt(file, u32(file, tablePage * jet::kPageSize + 55)));
    QCOMPARE(mapped.size(), std::size_t(2));
    const std::uint32_t page = *mapped.begin();
    const std::uint32_t overflowPage = *mapped.rbegin();
    QCOMPARE(u16(file, page * jet::kPageSize + 12), std::uint16_t(5));
    QCOMPARE(u16(file, overflowPage * jet::kPageSize + 12), std::uint16_t(2));
    const std::uint16_t flags[] = {0, 0xC000, 0x4000, 0, 0x4000};
    std::uint8_t overflowRow = 0;
    for (std::uint8_t i = 0; i < 5; ++i) {
        QCOMPARE(u16(file, page * jet::kPageSize + 14 + 2u * i) & 0xC000, int(flags[i]));
        const auto expected = toBytes(*jet::encodeRow(layout, rows[i], store));
        const auto stored = rowAt(file, page << 8 | i);
        if (placements[i] != jet::RowPlacement::Overflow) {
            QCOMPARE(toBytes({stored.begin(), stored.end()}), expected);
            continue;
        }
        QCOMPARE(stored.size(), std::size_t(4));
        const auto pointer = *jet::readLE<std::uint32_t>(stored, 0);
        QCOMPARE(pointer, overflowPage << 8 | overflowRow);
        QCOMPARE(u16(file, overflowPage * jet::kPageSize + 14 + 2u * overflowRow) & 0xC000, 0x8000);
        const auto target = rowAt(file, pointer);
        QCOMPARE(toBytes({target.begin(), target.end()}), expected);
        ++overflowRow;
    }
}

void WriterFormat::header() {
    jet::WriterOptions options;
    options.password = u"Şifre ığü 12";
    options.databaseKey = 0xA1B2C3D4;
    options.creationDate = 46374.25;
    const auto file = written(options, productTable({}), {generatedProductRow({}, 1)});

    const auto decoded = jet::decodeHeader(jet::Bytes(file).first(jet::kPageSize));
    QVERIFY(std::holds_alternative<jet::Header>(decoded));
    const auto& header = std::get<jet::Header>(decoded);
    QCOMPARE(header.version, jet::kVersionJet4);
    QVERIFY(header.password == options.password);
    QCOMPARE(header.databaseKey, options.databaseKey);
    QCOMPARE(header.creationDate, options.creationDate);
    QCOMPARE(header.sortOrder, 0x409u);
    QVERIFY(jet::passwordMatches(header, options.password));
    QVERIFY(!jet::passwordMatches(header, u"şifre ığü 12"));

    const QByteArray clear = QByteArray(reinterpret_cast<const char*>(options.password.data()),
                                        qsizetype(options.password.size() * 2));
    QVERIFY(!toBytes(file).contains(clear));
}

void WriterFormat::sameInputSameFile() {
    jet::WriterOptions options;
    options.password = u"aynı";
    options.databaseKey = 77;
    options.compressText = true;
    std::vector<jet::WriteRow> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.push_back(generatedProductRow({PriceType::Text, NameType::Memo}, std::uint64_t(i)));
    const auto table = productTable({PriceType::Text, NameType::Memo});
    QVERIFY(written(options, table, rows) == written(options, table, rows));
}

void WriterFormat::refused_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<jet::TableSpec>("table");
    QTest::addColumn<jet::WriteRow>("row");
    QTest::addColumn<QString>("message");

    const jet::TableSpec products = productTable({});
    const jet::WriteRow good{std::u16string(u"1"), std::u16string(u"a"), jet::Currency{1}};
    const auto withPrice = [&](jet::WriteValue price) {
        auto row = good;
        row[2] = std::move(price);
        return row;
    };
    const auto one = [](jet::ColumnType type, jet::WriteValue value) {
        return std::pair{jet::TableSpec{u"t", {{u"c", type, 10}}}, jet::WriteRow{std::move(value)}};
    };

    QTest::newRow("password of 21") << QString(21, u'p') << products << good
                                    << u"the password is longer than 20"_qs;
    QTest::newRow("NUL in the password") << u"a\0b"_qs << products << good << u"NUL"_qs;
    QTest::newRow("no table name") << QString() << jet::TableSpec{u"", products.columns} << good
                                   << u"a table name"_qs;
    QTest::newRow("table name too long")
        << QString() << jet::TableSpec{std::u16string(65, u't'), products.columns} << good
        << u"a table name"_qs;
    QTest::newRow("the catalog's name") << QString() << jet::TableSpec{u"msysOBJECTS", products.columns}
                                        << good << u"already a table msysOBJECTS"_qs;
    QTest::newRow("no columns") << QString() << jet::TableSpec{u"t", {}} << jet::WriteRow{}
                                << u"1 to 255 columns"_qs;
    QTest::newRow("one column twice")
        << QString() << jet::TableSpec{u"t", {{u"Ad", jet::ColumnType::Text}, {u"aD", jet::ColumnType::Long}}}
        << good << u"two columns aD"_qs;
    QTest::newRow("text of no characters")
        << QString() << jet::TableSpec{u"t", {{u"c", jet::ColumnType::Text, 0}}} << good
        << u"column c: a text column holds 1 to 255"_qs;
    QTest::newRow("text of 256") << QString() << jet::TableSpec{u"t", {{u"c", jet::ColumnType::Text, 256}}}
                                 << good << u"column c: a text column holds 1 to 255"_qs;
    QTest::newRow("Boolean") << QString() << jet::TableSpec{u"t", {{u"c", jet::ColumnType::Boolean}}} << good
                             << u"column c: type not supported"_qs;
    std::vector<jet::ColumnSpec> wide;
    for (int i = 0; i < 8; ++i)
        wide.push_back({QString::number(i).toStdU16String(), jet::ColumnType::Text, 255});
    QTest::newRow("row wider than a page")
        << QString() << jet::TableSpec{u"t", wide} << good << u"does not fit on a page"_qs;

    QTest::newRow("too few values") << QString() << products << jet::WriteRow(2)
                                    << u"2 values for 3 columns"_qs;
    QTest::newRow("barkod of 51")
        << QString() << products
        << jet::WriteRow{std::u16string(51, u'1'), jet::WriteValue{}, jet::WriteValue{}}
        << u"table urunler: column barkod: text of 51 characters is longer than the 50"_qs;
    QTest::newRow("number for text") << QString() << products
                                     << jet::WriteRow{1.5, jet::WriteValue{}, jet::WriteValue{}}
                                     << u"column barkod: expects text"_qs;
    QTest::newRow("double for currency")
        << QString() << products << withPrice(1.5) << u"column satis: expects a currency amount"_qs;
    const std::pair<jet::ColumnType, jet::WriteValue> values[] = {
        {jet::ColumnType::Byte, std::int64_t(256)},
        {jet::ColumnType::Byte, std::int64_t(-1)},
        {jet::ColumnType::Integer, std::int64_t(32768)},
        {jet::ColumnType::Long, std::int64_t(2147483648)},
        {jet::ColumnType::Single, 3.5e38},
        {jet::ColumnType::Double, std::nan("")},
        {jet::ColumnType::DateTime, HUGE_VAL},
    };
    const char* const names[] = {"Byte 256",      "Byte -1",    "Integer 32768",    "Long 2^31",
                                 "Single 3.5e38", "Double NaN", "DateTime infinite"};
    const QString messages[] = {u"out of range"_qs,
                                u"out of range"_qs,
                                u"out of range"_qs,
                                u"out of range"_qs,
                                u"out of range for Single"_qs,
                                u"not a finite number"_qs,
                                u"not a finite number"_qs};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const auto [table, row] = one(values[i].first, values[i].second);
        QTest::newRow(names[i]) << QString() << table << row << messages[i];
    }
    const auto [longText, longRow] =
        one(jet::ColumnType::Memo, std::u16string(jet::kMaxMemoLength + 1, u'm'));
    QTest::newRow("memo too long") << QString() << longText << longRow << u"column c: text of 1048577"_qs;
}

void WriterFormat::refused() {
    QFETCH(QString, password);
    QFETCH(jet::TableSpec, table);
    QFETCH(jet::WriteRow, row);
    QFETCH(QString, message);

    jet::WriterOptions options;
    options.password = password.toStdU16String();
    const std::vector<jet::WriteRow> rows{row};
    const auto result = jet::writeDatabase(options, table, rows);
    QVERIFY(std::holds_alternative<jet::WriteError>(result));
    const QString error = QString::fromStdString(std::get<jet::WriteError>(result).message);
    QVERIFY2(error.contains(message), qPrintable(error));
    if (!password.isEmpty())
        QVERIFY(!error.contains(password));
}

QTEST_APPLESS_MAIN(WriterFormat)
#include "tst_writerformat.moc"
