// The Jet writer's bytes checked against the format itself: text encoding, row layout, usage maps
// that name exactly the table's data pages, the header, and the writer's refusals.

#include "jet/file/header.h"
#include "product_table.h"
#include "jet/write/writer.h"
#include "jet/write/row.h"
#include "jet/write/text.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <set>

using namespace Qt::StringLiterals;

// These tests build small Jet 3 and Jet 4.0 databases in memory and compare the resulting bytes
// with expectations worked out apart from the writer. The encoding tests call the text and row
// encoders directly and compare whole byte strings, while the file tests write a complete database
// and walk it with small readers that follow page numbers, row pointers and usage maps. Those
// readers take their positions from one offset table per version, so one test body serves both
// formats. The refusal table feeds bad input through the same entry point and checks the error
// text. Tests share no state beyond constants and helpers, so each can run alone.
Q_DECLARE_METATYPE(jet::TableSpec)
Q_DECLARE_METATYPE(jet::WriteRow)

namespace {

// Copies the vector into a type that QCOMPARE can print, so a mismatch shows the differing bytes.
QByteArray toBytes(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Use this only for input the writer must accept: an error ends the whole test program through
// qFatal, message included. Tests that expect an error call writeDatabase themselves.
std::vector<std::uint8_t> written(const jet::WriterOptions& options, const jet::TableSpec& table,
                                  const std::vector<jet::WriteRow>& rows) {
    auto bytes = jet::writeDatabase(options, table, rows);
    if (auto* error = std::get_if<jet::WriteError>(&bytes))
        qFatal("%s", error->message.c_str());
    return std::get<std::vector<std::uint8_t>>(std::move(bytes));
}

// The result of readLE is dereferenced directly, so four bytes must exist at this offset; the same
// goes for u16 with two.
std::uint32_t u32(const std::vector<std::uint8_t>& file, std::size_t at) {
    return *jet::readLE<std::uint32_t>(jet::Bytes(file), at);
}

std::uint16_t u16(const std::vector<std::uint8_t>& file, std::size_t at) {
    return *jet::readLE<std::uint16_t>(jet::Bytes(file), at);
}

// Where the tests look in a file of each version, as the format describes it.
struct Offsets {
    // Page size in bytes; a page number times this gives the page's position in the file.
    std::size_t page;
    std::size_t pageRowCount; // data pages: 16 bit row count, then the row offsets
    // The first 16 bit entry follows the row count directly, so in both tables below this is
    // pageRowCount + 2.
    std::size_t rowOffsets;
    std::size_t tdefRowCount; // table definitions
    std::size_t tdefUsedPages;
    std::size_t tdefFreePages;
    // Equals the width of the column count: two bytes in Jet 4.0, one in Jet 3.
    std::size_t firstFixed; // in a row, after the column count
};
// The values are positional and follow the field order of Offsets, so a new field needs a value at
// the same place in both constants.
constexpr Offsets kJet4{4096, 12, 14, 16, 55, 59, 2};
constexpr Offsets kJet3{2048, 8, 10, 12, 35, 39, 1};

// The bytes of the row a row pointer names.
jet::Bytes rowAt(const std::vector<std::uint8_t>& file, std::uint32_t pointer, const Offsets& at = kJet4) {
    // A row pointer keeps the page in its upper 24 bits and the row in the low 8. Pointer 0x301 is
    // row 1 of page 3, which starts at byte 12288 with 4096 byte pages.
    const std::size_t page = std::size_t(pointer >> 8) * at.page;
    const unsigned row = pointer & 0xFF;
    // The top bits of an offset entry are flags, so the mask keeps only the 13 bit position.
    // Without it, a deleted or overflow row would appear to start far outside its page.
    const std::size_t start = page + (u16(file, page + at.rowOffsets + 2 * row) & 0x1FFF);
    // Rows are stacked from the end of the page downwards, so a row ends where the one before it
    // starts, and row 0 ends with the page. The subtraction of 2 selects the entry of the previous
    // row.
    const std::size_t end =
        row == 0 ? page + at.page : page + (u16(file, page + at.rowOffsets - 2 + 2 * row) & 0x1FFF);
    return jet::Bytes(file).subspan(start, end - start);
}

// The pages a usage map marks, read by the rules of the format.
std::set<std::uint32_t> mappedPages(const std::vector<std::uint8_t>& file, jet::Bytes map,
                                    const Offsets& at = kJet4) {
    std::set<std::uint32_t> pages;
    // Type 0 holds the bitmap inside the row itself: a type byte, the 32 bit number of the first
    // page, then one bit per page. A 69 byte map has 64 bitmap bytes and spans 512 pages; a 133
    // byte map spans 1024.
    if (map[0] == 0) {
        const auto start = *jet::readLE<std::uint32_t>(map, 1);
        for (std::uint32_t bit = 0; bit < (map.size() - 5) * 8; ++bit) {
            // Bits count from the lowest in each byte, so bit 0 of byte 5 stands for the start
            // page and bit 0 of byte 6 for start + 8.
            if (map[5 + bit / 8] & (1u << (bit % 8)))
                pages.insert(start + bit);
        }
        return pages;
    }
    // In the other type the row lists map pages, each with a 4 byte header before its bits. One
    // covers (4096 - 4) * 8 = 32736 pages in Jet 4.0 and 16352 in Jet 3.
    const auto perMapPage = std::uint32_t(at.page - 4) * 8;
    // The condition admits only whole 4 byte entries after the type byte: a 69 byte row gives 17
    // slots, a 133 byte row 33.
    for (std::uint32_t slot = 0; 1 + 4 * (slot + 1) <= map.size(); ++slot) {
        const auto mapPage = *jet::readLE<std::uint32_t>(map, 1 + 4 * slot);
        // An entry of zero has no map page, but its slot still counts, because the slot number
        // decides which range of pages the later entries describe.
        if (mapPage == 0)
            continue;
        const std::size_t start = std::size_t(mapPage) * at.page;
        // A listed page must carry the type byte of a usage map page. If it does not, the pages
        // gathered so far are dropped as well, so the caller never sees a partial set.
        if (file[start] != 0x05)
            return {};
        for (std::uint32_t bit = 0; bit < perMapPage; ++bit) {
            // There is no start page in this form: the position follows from the slot. In Jet 4.0,
            // slot 1 with bit 3 is page 32736 + 3 = 32739.
            if (file[start + 4 + bit / 8] & (1u << (bit % 8)))
                pages.insert(slot * perMapPage + bit);
        }
    }
    return pages;
}

} // namespace

// Qt Test calls the private slots in the order they are declared and runs each one once per row of
// the function with the same name plus _data. A test added here therefore needs its data function
// declared under exactly that name.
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
    void deletedAndOverflowRows_data();
    void deletedAndOverflowRows();
    void header();
    void jet3Header();
    void sameInputSameFile();
    void refused_data();
    void refused();
};

// Compressed text starts with fffe and then has one byte per character; a 00 byte switches to
// two-byte characters and the next 00 switches back. The short form is expected only where it is
// really shorter and no character contains a byte that would be taken for the switch.
void WriterFormat::text_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QByteArray>("bytes");

    // Uncompressed text is UTF-16 with the low byte first, so A (U+0041) becomes 41 00.
    QTest::newRow("plain") << u"Ab"_s << false << QByteArray::fromHex("41006200");
    QTest::newRow("plain Turkish") << u"ış"_s << false << QByteArray::fromHex("31015f01");
    QTest::newRow("compressed Latin-1")
        << u"Çay ürün"_s << true << QByteArray::fromHex("fffec7617920fc72fc6e");
    // Five single bytes, a switch, two characters of two bytes, a switch and three single bytes:
    // with the marker 2 + 5 + 1 + 4 + 1 + 3 = 16 bytes, against 20 for the plain form.
    QTest::newRow("two-byte run inside") << u"abcdeışfgh"_s << true
                                         << QByteArray::fromHex("fffe616263646500"
                                                                "31015f01"
                                                                "00666768");
    // The text ends while in two-byte mode and no closing 00 is written, which gives 10 bytes
    // instead of 12.
    QTest::newRow("ends in a two-byte run")
        << u"abcdeı"_s << true << QByteArray::fromHex("fffe6162636465003101");
    // The switch comes straight after the marker, since decoding begins in single-byte mode. The
    // result is 11 bytes against 12.
    QTest::newRow("starts with a two-byte run") << u"ıabcde"_s << true
                                                << QByteArray::fromHex("fffe0031010061626364"
                                                                       "65");
    // With the marker this would take 3 bytes, while the plain form takes 2.
    QTest::newRow("not shorter, so plain") << u"A"_s << true << QByteArray::fromHex("4100");
    // Compression would need 2 + 1 + 4 + 1 + 1 = 9 bytes, more than the 6 of the plain form.
    QTest::newRow("mostly two-byte, so plain") << u"ığa"_s << true << QByteArray::fromHex("31011f016100");
    // U+0100 is stored as 00 01, and its first byte would read as a switch. The length alone would
    // favour compression, 11 bytes against 14, so this row pins the byte rule and not the size
    // rule.
    QTest::newRow("low byte 0 cannot compress") << u"abcdefĀ"_s << true
                                                << QByteArray::fromHex("610062006300640065006600"
                                                                       "0001");
    // A NUL is a zero byte in either mode and would be read as a switch, so the whole text stays
    // plain.
    QTest::newRow("NUL cannot compress") << u"abcdef"_s + QChar(u'\0') << true
                                         << QByteArray::fromHex("610062006300640065006600"
                                                                "0000");
    // Empty text gives no bytes at all, not even the marker.
    QTest::newRow("empty") << QString() << true << QByteArray();
}

void WriterFormat::text() {
    QFETCH(QString, text);
    QFETCH(bool, compress);
    QFETCH(QByteArray, bytes);

    QCOMPARE(toBytes(jet::encodeText(text.toStdU16String(), compress)), bytes);
}

// The offsets can be followed by hand. In Jet 4.0 the fixed part ends at 2 + 4 + 8 = 14, where b
// starts; "x" takes 2 bytes, so e starts at 16, and "yz" moves the end to 20. Null c has no data
// and repeats the 16. A set mask bit means a value is present: 1b is binary 11011, with bit 2
// clear for c. Jet 3 starts at 1 + 4 + 8 = 13 and counts one byte per character, giving 14 and 16.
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

    // The Currency column stands between text columns on purpose: the expected bytes show it moved
    // forward to the other fixed column, while the null mask still follows the declared order.
    const std::vector<jet::ColumnSpec> columns{{u"a", jet::ColumnType::Long},
                                               {u"b", jet::ColumnType::Text, 10},
                                               {u"c", jet::ColumnType::Text, 10},
                                               {u"d", jet::ColumnType::Currency},
                                               {u"e", jet::ColumnType::Text, 10}};
    const jet::Format& format = jet3 ? jet::kJet3Format : jet::kJet4Format;
    const auto text = jet3 ? *jet::TextStore::codePage(1254) : jet::TextStore::unicode(false);
    const auto layout = std::get<jet::RowLayout>(jet::layoutRow(columns, format, text));
    jet::PageFile file(format);
    // encodeRow takes a store for long values. This row has none, so the page file behind it must
    // still be empty after encoding, which the page count check below confirms.
    jet::LongValueStore store(file);
    const jet::WriteRow row{std::int64_t(7), std::u16string(u"x"), jet::WriteValue{}, jet::Currency{10000},
                            std::u16string(u"yz")};
    QVERIFY(!jet::checkRow(layout, row));
    QCOMPARE(toBytes(*jet::encodeRow(layout, row, store)), bytes);
    QCOMPARE(file.pageCount(), 0u);
    // A null fixed column keeps its space; a row of nulls has only the frame.
    QCOMPARE(toBytes(*jet::encodeRow(layout, jet::WriteRow(5), store)), nulls);
}

// Jet 3 offsets are single bytes, so rows longer than 256 bytes need extra entries between the
// offsets and the variable count. Each trailer reads: end of data, column offsets from last to
// first, jump entries, variable count, null mask.
void WriterFormat::jet3JumpTable_data() {
    QTest::addColumn<int>("doubles");        // Double columns (value 0) before the text ones
    QTest::addColumn<QList<int>>("lengths"); // characters of each Text(255) value; -1: null
    QTest::addColumn<QByteArray>("trailer"); // the row after its variable data

    // The first text starts at 1, after the column count, the second at 101 (65) and the data ends
    // at 151 (97). Everything fits in a byte, so there is no jump entry.
    QTest::newRow("under 256 bytes") << 0 << QList<int>{100, 50} << QByteArray::fromHex("9765010203");
    // The data ends at 301, stored as 2d (301 - 256). Both columns start below 256, at 1 and 201,
    // so the jump entry is 2, which places the boundary just before the end entry.
    QTest::newRow("end of data past 256") << 0 << QList<int>{200, 100} << QByteArray::fromHex("2dc901020203");
    // The second column starts at exactly 256, so its offset byte is 00 and the jump entry 1 names
    // it as the first column past the boundary.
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
    // Every value starts as null; a length of -1 simply leaves its slot untouched.
    jet::WriteRow row(std::size_t(doubles + lengths.size()));
    for (int i = 0; i < doubles; ++i) {
        columns.push_back({QStringLiteral("d%1").arg(i).toStdU16String(), jet::ColumnType::Double});
        row[std::size_t(i)] = 0.0;
    }
    qsizetype textBytes = 0;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        columns.push_back({QStringLiteral("t%1").arg(i).toStdU16String(), jet::ColumnType::Text, 255});
        if (lengths[i] >= 0) {
            // In code page 1254 this letter is the single byte FE, so the number of characters is
            // also the number of bytes, and the sum of the lengths gives the size of the variable
            // data.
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
    // One byte of column count plus eight per Double. With 65 Doubles that is 521, which puts the
    // first text column beyond both 256 and 512.
    const qsizetype fixedEnd = 1 + 8 * doubles;
    // The row is checked in three slices, so a failure tells whether the fixed part, the text or
    // the trailer is wrong. A Double of 0.0 is eight zero bytes.
    QCOMPARE(bytes.left(fixedEnd), QByteArray(1, char(columns.size())) + QByteArray(8 * doubles, '\0'));
    QCOMPARE(bytes.mid(fixedEnd, textBytes), QByteArray(textBytes, '\xFE'));
    QCOMPARE(bytes.mid(fixedEnd + textBytes), trailer);
}

// The row counts are chosen for the number of pages they produce. An inline map spans 512 pages in
// Jet 4.0 and 1024 in Jet 3, and the largest case of each version must go past that and switch to
// type 1. If the generated rows change size, these counts may need adjusting.
void WriterFormat::usageMapNamesTheDataPages_data() {
    QTest::addColumn<bool>("jet3");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("mapType");

    QTest::newRow("no rows") << false << 0 << 0;
    QTest::newRow("one page") << false << 3 << 0;
    QTest::newRow("a few hundred pages") << false << 15000 << 0;
    QTest::newRow("past 512 pages") << false << 40000 << 1;
    QTest::newRow("jet3 no rows") << true << 0 << 0;
    QTest::newRow("jet3 one page") << true << 3 << 0;
    QTest::newRow("jet3 under 1024 pages") << true << 30000 << 0;
    QTest::newRow("jet3 past 1024 pages") << true << 60000 << 1;
}

void WriterFormat::usageMapNamesTheDataPages() {
    QFETCH(bool, jet3);
    QFETCH(int, rows);
    QFETCH(int, mapType);

    // Memo values between the rows put long-value pages among the data pages.
    const ProductFormat format{PriceType::Double, NameType::Memo};
    std::vector<jet::WriteRow> list;
    for (int i = 1; i <= rows; ++i) {
        auto row = generatedProductRow(format, std::uint64_t(i));
        // Only every 500th row gets the long memo, so the cases with 0 and 3 rows have none.
        if (i % 500 == 0)
            row[1] = std::u16string(3000, u'ü');
        list.push_back(std::move(row));
    }
    jet::WriterOptions options;
    options.format = jet3 ? jet::FileFormat::Jet3 : jet::FileFormat::Jet4;
    const Offsets& at = jet3 ? kJet3 : kJet4;
    const auto file = written(options, productTable(format), list);
    // The file must consist of whole pages, since the scan below steps through it by page number.
    QCOMPARE(file.size() % at.page, std::size_t(0));

    // The catalog's second row (after its own) holds the table's definition page as Id, the
    // first fixed column; the table's data pages are those that name that page.
    const auto catalogPages =
        mappedPages(file, rowAt(file, u32(file, 2 * at.page + at.tdefUsedPages), at), at);
    // The catalog must fit on one page, because the next lines take the first page of the set and
    // look for row 1 there. A failed QCOMPARE leaves the function, so an empty set is not
    // dereferenced.
    QCOMPARE(catalogPages.size(), std::size_t(1));
    // The shift binds tighter than the or, so this builds a row pointer: page number in the upper
    // bits, row 1 in the low byte.
    const auto catalogRow = rowAt(file, *catalogPages.begin() << 8 | 1, at);
    const std::uint32_t tablePage = *jet::readLE<std::uint32_t>(catalogRow, at.firstFixed);
    QCOMPARE(file[tablePage * at.page], std::uint8_t(0x02));
    QCOMPARE(u32(file, tablePage * at.page + at.tdefRowCount), std::uint32_t(rows));

    std::set<std::uint32_t> dataPages;
    std::uint32_t rowsOnPages = 0;
    // The scan starts at page 1, as page 0 holds the file header.
    for (std::uint32_t page = 1; page < file.size() / at.page; ++page) {
        const std::size_t start = std::size_t(page) * at.page;
        // A data page has type 1 and names its owning table's definition page at byte 4.
        // Collecting pages this way does not touch the usage map, so the map can be checked
        // against an independent result.
        if (file[start] == 0x01 && u32(file, start + 4) == tablePage) {
            dataPages.insert(page);
            // Free space is what lies between the offset table and the lowest row.
            const unsigned count = u16(file, start + at.pageRowCount);
            rowsOnPages += count;
            // The last row lies lowest, since rows are stacked downwards. No flag mask is needed,
            // as writeDatabase is given plain rows only. A page without rows counts as free up to
            // its end.
            const std::size_t lowest =
                count == 0 ? at.page : u16(file, start + at.rowOffsets + 2 * (count - 1));
            // Bytes 2 and 3 of a page hold its free space. In Jet 4.0, three rows with the lowest
            // at 3900 leave 3900 - 14 - 6 = 3880 bytes.
            QCOMPARE(std::size_t(u16(file, start + 2)), lowest - at.rowOffsets - 2 * count);
        }
    }
    QCOMPARE(rowsOnPages, std::uint32_t(rows));
    const auto map = rowAt(file, u32(file, tablePage * at.page + at.tdefUsedPages), at);
    QCOMPARE(int(map[0]), mapType);
    // The map's row has the same length for both types: 5 bytes of head plus 64 bitmap bytes in
    // Jet 4.0 or 128 in Jet 3.
    QCOMPARE(map.size(), std::size_t(jet3 ? 133 : 69));
    // The sets must be equal, so neither a data page missing from the map nor a foreign page
    // marked in it, such as one of memo values, gets through.
    QCOMPARE(mappedPages(file, map, at), dataPages);
    // The second map, for pages with free space, must mark no page.
    QVERIFY(
        mappedPages(file, rowAt(file, u32(file, tablePage * at.page + at.tdefFreePages), at), at).empty());
}

void WriterFormat::deletedAndOverflowRows_data() {
    QTest::addColumn<bool>("jet3");
    QTest::newRow("jet4") << false;
    QTest::newRow("jet3") << true;
}

void WriterFormat::deletedAndOverflowRows() {
    QFETCH(bool, jet3);
    const auto table = productTable({});
    jet::WriterOptions options;
    options.format = jet3 ? jet::FileFormat::Jet3 : jet::FileFormat::Jet4;
    const Offsets& at = jet3 ? kJet3 : kJet4;
    auto created = jet::DatabaseWriter::create(options);
    // This is a reference into the variant above, so created has to stay in place until finish has
    // been called.
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto number = std::get<std::size_t>(writer.addTable(table));
    // Two overflow rows, one of them last, with a normal row between them show that overflow
    // targets are numbered on their own page and not by the position of the row that points to
    // them.
    const jet::RowPlacement placements[] = {jet::RowPlacement::Normal, jet::RowPlacement::Deleted,
                                            jet::RowPlacement::Overflow, jet::RowPlacement::Normal,
                                            jet::RowPlacement::Overflow};
    // The rows are kept because each one is encoded again below and compared with what the file
    // holds.
    std::vector<jet::WriteRow> rows;
    for (std::size_t i = 0; i < std::size(placements); ++i) {
        rows.push_back(generatedProductRow({}, i + 1));
        QVERIFY(!writer.addRow(number, rows.back(), placements[i]));
    }
    auto finished = writer.finish();
    const auto file = std::get<std::vector<std::uint8_t>>(std::move(finished));

    // The first user table's definition is expected on page 3 in both versions; the type byte in
    // the next line confirms it before anything else is read from there.
    constexpr std::uint32_t tablePage = 3;
    QCOMPARE(file[tablePage * at.page], std::uint8_t(0x02));
    // Five rows are added and one is deleted. An overflow row counts once, although it occupies an
    // entry on two pages.
    QCOMPARE(u32(file, tablePage * at.page + at.tdefRowCount), 4u); // the deleted row does not count
    const jet::Format& format = jet3 ? jet::kJet3Format : jet::kJet4Format;
    const auto text = jet3 ? *jet::TextStore::codePage(1254) : jet::TextStore::unicode(false);
    const auto layout = std::get<jet::RowLayout>(jet::layoutRow(table.columns, format, text));
    // A separate page file serves the comparison encoding, so nothing done here can affect the
    // finished file. Format and text store must match what the writer used, or the bytes would
    // differ.
    jet::PageFile scratch(format);
    jet::LongValueStore store(scratch);

    // The rows' own page holds them in order: flags on the offsets, pointers for overflow rows.
    const auto mapped =
        mappedPages(file, rowAt(file, u32(file, tablePage * at.page + at.tdefUsedPages), at), at);
    // One page holds the rows and pointers, the other the overflow targets, and the usage map must
    // mark both. The set is sorted, so the code below relies on the overflow page having the
    // higher number.
    QCOMPARE(mapped.size(), std::size_t(2));
    const std::uint32_t page = *mapped.begin();
    const std::uint32_t overflowPage = *mapped.rbegin();
    QCOMPARE(u16(file, page * at.page + at.pageRowCount), std::uint16_t(5));
    QCOMPARE(u16(file, overflowPage * at.page + at.pageRowCount), std::uint16_t(2));
    // Expected flags per row: none for a normal row, both bits for a deleted one, and 0x4000 alone
    // for an entry that holds a pointer in place of a row.
    const std::uint16_t flags[] = {0, 0xC000, 0x4000, 0, 0x4000};
    std::uint8_t overflowRow = 0;
    for (std::uint8_t i = 0; i < 5; ++i) {
        // The and yields an int, and QCOMPARE needs the same type on both sides, hence the
        // conversion of the expected flag.
        QCOMPARE(u16(file, page * at.page + at.rowOffsets + 2u * i) & 0xC000, int(flags[i]));
        const auto expected = toBytes(*jet::encodeRow(layout, rows[i], store));
        const auto stored = rowAt(file, page << 8 | i, at);
        // Deleted rows take this branch too: only their offset is flagged, and their bytes must
        // still be in place in full.
        if (placements[i] != jet::RowPlacement::Overflow) {
            QCOMPARE(toBytes({stored.begin(), stored.end()}), expected);
            continue;
        }
        QCOMPARE(stored.size(), std::size_t(4));
        const auto pointer = *jet::readLE<std::uint32_t>(stored, 0);
        // The pointer has the layout rowAt takes apart. The two overflow rows, 2 and 4, must point
        // to rows 0 and 1 of the overflow page.
        QCOMPARE(pointer, overflowPage << 8 | overflowRow);
        // The target carries 0x8000 alone, which distinguishes it from a normal row and from the
        // pointer that leads to it.
        QCOMPARE(u16(file, overflowPage * at.page + at.rowOffsets + 2u * overflowRow) & 0xC000, 0x8000);
        const auto target = rowAt(file, pointer, at);
        QCOMPARE(toBytes({target.begin(), target.end()}), expected);
        ++overflowRow;
    }
}

// Writes a Jet 4.0 file with known options and decodes its first page again, so the writer and the
// header reader have to agree on every field compared here.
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
    // Only the case of the first letter differs, so password matching must respect case.
    QVERIFY(!jet::passwordMatches(header, u"şifre ığü 12"));

    // These are the password's UTF-16 bytes as they lie in memory, two per unit. They are searched
    // for in the whole file and not just in the header, so a copy left on any page fails the test.
    const QByteArray clear = QByteArray(reinterpret_cast<const char*>(options.password.data()),
                                        qsizetype(options.password.size() * 2));
    QVERIFY(!toBytes(file).contains(clear));
}

void WriterFormat::jet3Header() {
    jet::WriterOptions options;
    options.format = jet::FileFormat::Jet3;
    options.password = u"Şifre ığü 12";
    options.databaseKey = 0xA1B2C3D4;
    // Jet 3 keeps no creation date in the header. One is set all the same, so that the check for
    // zeros at the end shows it was left out.
    options.creationDate = 46374.25;
    auto file = written(options, productTable({}), {generatedProductRow({}, 1)});
    QCOMPARE(file.size() % 2048, std::size_t(0));

    const auto decoded = jet::decodeHeader(jet::Bytes(file).first(2048));
    QVERIFY(std::holds_alternative<jet::Header>(decoded));
    const auto& header = std::get<jet::Header>(decoded);
    QCOMPARE(header.version, jet::kVersionJet3);
    QCOMPARE(header.codePage, 1254);
    QVERIFY(header.password == options.password);
    QCOMPARE(header.databaseKey, options.databaseKey);
    QCOMPARE(header.sortOrder, 0x409u);
    // The password in code page 1254, one byte per character and 12 bytes in all. It serves twice:
    // it must not occur in the masked file, and it must appear once the mask is removed.
    const QByteArray stored("\xDE"
                            "ifre \xFD\xF0\xFC 12");
    QVERIFY(!toBytes(file).contains(stored));

    // The mask covers 126 bytes: the two after it stay clear (and zero). Under it: the code page,
    // the key, the sort order at 0x3A, the password in 20 code page bytes at 0x42, no date.
    QCOMPARE(file[0x96], std::uint8_t(0));
    QCOMPARE(file[0x97], std::uint8_t(0));
    // applyHeaderMask changes its argument in place, so it gets a copy of the first page. Applying
    // the mask to the masked page uncovers it.
    std::vector<std::uint8_t> page(file.begin(), file.begin() + 2048);
    jet::applyHeaderMask(page);
    const QByteArray clear = toBytes(page);
    // Low byte first: 0904 is sort order 0x0409, e604 is 0x04E6 or code page 1254, and the last
    // four bytes are the key 0xA1B2C3D4.
    QCOMPARE(clear.mid(0x3A, 8), QByteArray::fromHex("0904e604d4c3b2a1"));
    // The 12 password bytes are followed by 8 zeros to fill the field of 20.
    QCOMPARE(clear.mid(0x42, 20), stored + QByteArray(20 - stored.size(), '\0'));
    QCOMPARE(clear.mid(0x56, 0x96 - 0x56), QByteArray(0x96 - 0x56, '\0'));
}

// Builds the same database twice and compares every byte. Output that depended on leftover memory
// or on the order of some unordered container could show up here as a difference. Compressed text,
// memo values and a password are switched on to bring more of the writer into the comparison.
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

// Each row describes one input the writer must reject, a part of the expected message and the Jet
// 3 code page. Many rows pair a faulty table with the good row even though its three values do not
// match the columns, so they also require the table to be checked before its rows.
void WriterFormat::refused_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<jet::TableSpec>("table");
    QTest::addColumn<jet::WriteRow>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<quint16>("jet3CodePage"); // 0: a Jet 4.0 file

    const jet::TableSpec products = productTable({});
    const jet::WriteRow good{std::u16string(u"1"), std::u16string(u"a"), jet::Currency{1}};
    // Copies the good row and replaces only the price, so nothing else in it can cause the
    // refusal.
    const auto withPrice = [&](jet::WriteValue price) {
        auto row = good;
        row[2] = std::move(price);
        return row;
    };
    // Makes a table t with the single column c and a matching row of one value. The size of 10 is
    // passed for every type, including those for which a length has no meaning.
    const auto one = [](jet::ColumnType type, jet::WriteValue value) {
        return std::pair{jet::TableSpec{u"t", {{u"c", type, 10}}}, jet::WriteRow{std::move(value)}};
    };

    QTest::newRow("password of 21") << QString(21, u'p') << products << good
                                    << u"the password is longer than 20"_s << quint16(0);
    // The _s literal keeps its full length, so the NUL stays inside a password of three characters
    // and does not cut it short.
    QTest::newRow("NUL in the password") << u"a\0b"_s << products << good << u"NUL"_s << quint16(0);
    QTest::newRow("no table name") << QString() << jet::TableSpec{u"", products.columns} << good
                                   << u"a table name"_s << quint16(0);
    QTest::newRow("table name too long")
        << QString() << jet::TableSpec{std::u16string(65, u't'), products.columns} << good
        << u"a table name"_s << quint16(0);
    // Table names are compared without regard to case, and the message repeats the spelling that
    // was given.
    QTest::newRow("the catalog's name") << QString() << jet::TableSpec{u"msysOBJECTS", products.columns}
                                        << good << u"already a table msysOBJECTS"_s << quint16(0);
    QTest::newRow("no columns") << QString() << jet::TableSpec{u"t", {}} << jet::WriteRow{}
                                << u"1 to 255 columns"_s << quint16(0);
    QTest::newRow("one column twice")
        << QString() << jet::TableSpec{u"t", {{u"Ad", jet::ColumnType::Text}, {u"aD", jet::ColumnType::Long}}}
        << good << u"two columns aD"_s << quint16(0);
    QTest::newRow("text of no characters")
        << QString() << jet::TableSpec{u"t", {{u"c", jet::ColumnType::Text, 0}}} << good
        << u"column c: a text column holds 1 to 255"_s << quint16(0);
    QTest::newRow("text of 256") << QString() << jet::TableSpec{u"t", {{u"c", jet::ColumnType::Text, 256}}}
                                 << good << u"column c: a text column holds 1 to 255"_s << quint16(0);
    QTest::newRow("Boolean") << QString() << jet::TableSpec{u"t", {{u"c", jet::ColumnType::Boolean}}} << good
                             << u"column c: type not supported"_s << quint16(0);
    // The declared width decides, not the short values in the row. Eight texts of 255 take 8 * 510
    // = 4080 bytes in Jet 4.0, and the frame adds 2 + 2 + 16 + 2 + 1 = 23, which makes 4103 on a
    // page of 4096.
    std::vector<jet::ColumnSpec> wide;
    for (int i = 0; i < 8; ++i)
        wide.push_back({QString::number(i).toStdU16String(), jet::ColumnType::Text, 255});
    QTest::newRow("row wider than a page")
        << QString() << jet::TableSpec{u"t", wide} << good << u"does not fit on a page"_s << quint16(0);

    QTest::newRow("too few values") << QString() << products << jet::WriteRow(2)
                                    << u"2 values for 3 columns"_s << quint16(0);
    QTest::newRow("barkod of 51")
        << QString() << products
        << jet::WriteRow{std::u16string(51, u'1'), jet::WriteValue{}, jet::WriteValue{}}
        << u"table urunler: column barkod: text of 51 characters is longer than the 50"_s << quint16(0);
    QTest::newRow("number for text") << QString() << products
                                     << jet::WriteRow{1.5, jet::WriteValue{}, jet::WriteValue{}}
                                     << u"column barkod: expects text"_s << quint16(0);
    // A double is not converted to a currency amount; the value must already be of the Currency
    // type.
    QTest::newRow("double for currency") << QString() << products << withPrice(1.5)
                                         << u"column satis: expects a currency amount"_s << quint16(0);
    // The integer cases are the nearest values outside each range, such as 256 for Byte and 32768
    // for Integer. 3.5e38 is a valid double but exceeds the largest Single, about 3.4e38.
    const std::pair<jet::ColumnType, jet::WriteValue> values[] = {
        {jet::ColumnType::Byte, std::int64_t(256)},
        {jet::ColumnType::Byte, std::int64_t(-1)},
        {jet::ColumnType::Integer, std::int64_t(32768)},
        {jet::ColumnType::Long, std::int64_t(2147483648)},
        {jet::ColumnType::Single, 3.5e38},
        {jet::ColumnType::Double, std::nan("")},
        {jet::ColumnType::DateTime, HUGE_VAL},
    };
    // The names, the messages and the values above are matched by index, so a case must be added
    // at the same position in all three arrays.
    const char* const names[] = {"Byte 256",      "Byte -1",    "Integer 32768",    "Long 2^31",
                                 "Single 3.5e38", "Double NaN", "DateTime infinite"};
    const QString messages[] = {u"out of range"_s,
                                u"out of range"_s,
                                u"out of range"_s,
                                u"out of range"_s,
                                u"out of range for Single"_s,
                                u"not a finite number"_s,
                                u"not a finite number"_s};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const auto [table, row] = one(values[i].first, values[i].second);
        QTest::newRow(names[i]) << QString() << table << row << messages[i] << quint16(0);
    }
    // One character over the limit. The message expected below spells out 1048577, so a change of
    // kMaxMemoLength has to be carried over there.
    const auto [longText, longRow] =
        one(jet::ColumnType::Memo, std::u16string(jet::kMaxMemoLength + 1, u'm'));
    QTest::newRow("memo too long") << QString() << longText << longRow << u"column c: text of 1048577"_s
                                   << quint16(0);

    // Jet 3 stores names, text and the password in its code page, and has no compressed text.
    QTest::newRow("jet3 letter not in the code page")
        << QString() << products
        << jet::WriteRow{std::u16string(u"чай"), jet::WriteValue{}, jet::WriteValue{}}
        << u"table urunler: column barkod: \"ч\" is not in code page 1254"_s << quint16(1254);
    QTest::newRow("jet3 C1 control") << QString() << products
                                     << jet::WriteRow{std::u16string(u"a\u0081"), jet::WriteValue{},
                                                      jet::WriteValue{}}
                                     << u"column barkod: \"\u0081\" is not in code page 1254"_s
                                     << quint16(1254);
    QTest::newRow("jet3 memo letter not in 1252")
        << QString() << productTable({PriceType::Currency, NameType::Memo})
        << jet::WriteRow{jet::WriteValue{}, std::u16string(u"yağ"), jet::WriteValue{}}
        << u"column urun: \"ğ\" is not in code page 1252"_s << quint16(1252);
    QTest::newRow("jet3 table name not in the code page")
        << QString() << jet::TableSpec{u"ürün€ж", products.columns} << good
        << u"table ürün€ж: \"ж\" is not in code page 1254"_s << quint16(1254);
    QTest::newRow("jet3 column name not in 1252")
        << QString() << jet::TableSpec{u"t", {{u"fiyatı", jet::ColumnType::Currency}}} << good
        << u"table t: column fiyatı: \"ı\" is not in code page 1252"_s << quint16(1252);
    QTest::newRow("jet3 password not in 1252")
        << u"şifre"_s << products << good
        << u"the password holds a character that is not in code page 1252"_s << quint16(1252);
    QTest::newRow("jet3 unknown code page")
        << QString() << products << good << u"code page 1250 is not one the writer knows"_s << quint16(1250);
    QTest::newRow("jet3 index name not in the code page")
        << QString() << jet::TableSpec{u"t", products.columns, {{u"ixж", u"barkod", jet::IndexKind::Plain}}}
        << good << u"table t: index ixж: \"ж\" is not in code page 1254"_s << quint16(1254);
    QTest::newRow("jet3 barcode without an index key")
        << QString() << jet::TableSpec{u"t", products.columns, {{u"ix", u"barkod", jet::IndexKind::Plain}}}
        << jet::WriteRow{std::u16string(u"ğ1"), std::u16string(u"a"), jet::WriteValue{}}
        << u"column barkod: no index key is known for this value"_s << quint16(1254);
    QTest::newRow("jet3 Decimal") << QString() << jet::TableSpec{u"t", {{u"c", jet::ColumnType::Numeric}}}
                                  << good << u"column c: Access 97 (Jet 3) files have no Decimal columns"_s
                                  << quint16(1254);
    // The Jet 3 counterpart with one byte per character: 8 * 255 = 2040, and the column count,
    // nine offsets, the variable count and the null mask add 12. That is 2052 before any jump
    // entries, on a page of 2048.
    std::vector<jet::ColumnSpec> jet3Wide;
    for (int i = 0; i < 8; ++i)
        jet3Wide.push_back({QString::number(i).toStdU16String(), jet::ColumnType::Text, 255});
    QTest::newRow("jet3 row wider than a page") << QString() << jet::TableSpec{u"t", jet3Wide} << good
                                                << u"does not fit on a page"_s << quint16(1254);
}

// Runs one refusal: the writer must return an error, the error must contain the expected fragment,
// and it must not reveal the password.
void WriterFormat::refused() {
    QFETCH(QString, password);
    QFETCH(jet::TableSpec, table);
    QFETCH(jet::WriteRow, row);
    QFETCH(QString, message);
    QFETCH(quint16, jet3CodePage);

    jet::WriterOptions options;
    options.password = password.toStdU16String();
    // Zero leaves the options at their default format; any other value selects Jet 3 with that
    // code page.
    if (jet3CodePage != 0) {
        options.format = jet::FileFormat::Jet3;
        options.codePage = jet3CodePage;
    }
    const std::vector<jet::WriteRow> rows{row};
    const auto result = jet::writeDatabase(options, table, rows);
    QVERIFY(std::holds_alternative<jet::WriteError>(result));
    const QString error = QString::fromStdString(std::get<jet::WriteError>(result).message);
    // Comparing a fragment lets a row state only the part that matters to it. When the check
    // fails, the whole message is printed.
    QVERIFY2(error.contains(message), qPrintable(error));
    // Every string contains the empty string, so without this condition each case that has no
    // password would fail.
    if (!password.isEmpty())
        QVERIFY(!error.contains(password));
}

// The tests need no application object or event loop, so this main creates none. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(WriterFormat)
#include "tst_writerformat.moc"
