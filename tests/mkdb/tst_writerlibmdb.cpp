// Databases from the Jet writer, read back through libmdb: every value, null and table detail
// must come out as written, with and without password, page encoding, compressed text and Memo.

#include "jet/file/header.h"
#include "libmdbtable.h"
#include "price_text.h"
#include "product_table.h"
#include "jet/write/writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A missing optional stands for a database null, while an engaged empty string is an empty text;
// the read-back checks keep the two apart, so they must not be merged here.
struct Product {
    std::optional<QString> barkod;
    std::optional<QString> urun;
    std::optional<QString> satis; // C-locale decimal
};

// Nulls, empty texts, Turkish letters, quotes and separators, text outside Latin-1 (with a
// character whose low byte is 0), the longest texts the columns take. (libmdb converts UCS-2,
// so characters beyond U+FFFF would not read back there.) Jet 3 files hold the same rows in the
// letters of their code page (codePage not 0).
const QList<Product>& products(std::uint16_t codePage = 0) {
    // Order matters: productValues looks at rows 0, 3 and 6 by index, and the two lists below
    // replace entries by position. A new row belongs at the end, or those indexes have to move
    // with it.
    static const QList<Product> unicode{
        {u"8690000000011"_s, u"Çay 500 g"_s, u"12.50"_s},
        {u"86'90\"1"_s, u"Süt \"tam\" yağlı; 1 L"_s, u"0.99"_s},
        {u"123"_s, std::nullopt, std::nullopt},
        {std::nullopt, u"İĞÜŞÖÇ ığüşöç"_s, u"-12000.5"_s},
        {u""_s, u""_s, u"0"_s},
        {u"x"_s, u"€ 价 plain"_s, u"922337203685477.5807"_s},
        {u"A"_s, u"Ābc"_s, u"0.0001"_s},
        {QString(50, u'9'), QString(255, u'ş'), u"-922337203685477.5808"_s},
    };
    // Windows-1254 has no 价 and no Ā, so rows 5 and 6 get letters it does hold. Everything else in
    // the Unicode list fits that code page as it is.
    static const QList<Product> turkish = [] {
        auto list = unicode;
        list[5].urun = u"€ ‰ Œ š plain"_s;
        list[6].urun = u"Ÿbc"_s;
        return list;
    }();
    // Windows-1252 lacks ğ, ı, İ and ş, so each row that uses them is replaced with Icelandic
    // letters, which 1254 lacks in turn. A writer that mixed up the two code pages could not
    // return both lists intact.
    static const QList<Product> western = [] {
        auto list = turkish;
        list[1].urun = u"Süt \"tam\" Þór; 1 L"_s;
        list[3].urun = u"ÐÝÞÜÖÇ ðýþüöç"_s;
        list[5].urun = u"€ ‰ Œ Ž plain"_s;
        list[7].urun = QString(255, u'ð');
        return list;
    }();
    // Code pages other than 0 and 1252 all get the Turkish list, so another page needs its own
    // branch unless it holds the Turkish letters. The reference stays valid because the lists are
    // static.
    return codePage == 0 ? unicode : codePage == 1252 ? western : turkish;
}

// A default-constructed WriteValue is the null value; an empty string goes through as text of
// length 0.
jet::WriteValue textValue(const std::optional<QString>& text) {
    if (!text)
        return {};
    return text->toStdU16String();
}

// Turns the C-locale price into the type the column has. The parse results are dereferenced
// without a check, so every price in the lists must be one that both parsers accept.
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
    // Reached only when the type matches none of the three cases; the value is then null.
    return {};
}

// Builds the form in which a Currency is expected from libmdb: always four decimals, with the sign
// written separately so that it survives a whole part of 0. 125000 gives 12.5000 and -5 gives
// -0.0005.
QString currencyText(std::int64_t tenThousandths) {
    const bool negative = tenThousandths < 0;
    // The negation is done in unsigned arithmetic because the smallest int64 has no positive
    // counterpart. The last product's price relies on this: its magnitude 9223372036854775808
    // prints as 922337203685477.5808.
    const auto magnitude =
        negative ? 0 - static_cast<std::uint64_t>(tenThousandths) : std::uint64_t(tenThousandths);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? u"-" : u"")
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

// Doubles are compared by their eight stored little-endian bytes, so no rounding in a decimal text
// can hide or cause a difference.
QByteArray doubleBytes(double value) {
    QByteArray bytes(8, '\0');
    jet::writeLE<double>(reinterpret_cast<std::uint8_t*>(bytes.data()), value);
    return bytes;
}

// Writes a one-table file into dir and returns its path, or an empty string when building or
// saving fails; callers must check for that before reading. The file lives only as long as dir,
// whose destructor removes the directory.
QString saveDatabase(const QTemporaryDir& dir, const jet::WriterOptions& options, const jet::TableSpec& table,
                     const std::vector<jet::WriteRow>& rows,
                     const QString& name = QStringLiteral("test.mdb")) {
    const auto bytes = jet::writeDatabase(options, table, rows);
    if (const auto* error = std::get_if<jet::WriteError>(&bytes)) {
        qWarning("%s", error->message.c_str());
        return {};
    }
    // saveDatabaseFile returns something that tests true on failure, hence the empty path in that
    // branch; the other tests negate the same result.
    const QString path = dir.filePath(name);
    if (jet::saveDatabaseFile(path.toStdString(), std::get<std::vector<std::uint8_t>>(bytes)))
        return {};
    return path;
}

// Decodes the first page with the project's own header code, which gives access to the password,
// key and date that the libmdb result is not asked for. An unreadable file and a header that does
// not decode both give nullopt.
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

// Column type codes as they come back in the libmdb table's columns; the same numbers appear in
// the expectedTypes list of severalTablesAndTypes.
constexpr int kMdbText = 0x0A;
constexpr int kMdbMemo = 0x0C;

} // namespace

// Qt Test carries the data columns in QVariant, which needs these types known to the meta-type
// system. The macro has to stand outside every namespace, so it cannot move into the anonymous one
// above.
Q_DECLARE_METATYPE(PriceType)
Q_DECLARE_METATYPE(NameType)
Q_DECLARE_METATYPE(jet::FileFormat)

class WriterLibmdb : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and calls the slot with the same name plus _data
    // first to fill its table. Renaming one of a pair without the other leaves the test without
    // its data.
    void productValues_data();
    void productValues();
    void memoStorage_data();
    void memoStorage();
    void usageMap_data();
    void usageMap();
    void usageMapPagesBeyondTheFirst_data();
    void usageMapPagesBeyondTheFirst();
    void severalTablesAndTypes_data();
    void severalTablesAndTypes();
    void deletedAndOverflowRows_data();
    void deletedAndOverflowRows();
    void jet3LongRows();

private:
    // Declared outside the slots section so that Qt Test does not run it as a test of its own.
    static void formats_data();
};

// Each row must stream its values in the order of these columns and with exactly their types,
// which is why the code pages are quint16 and the keys unsigned literals. The column names must
// equal the variable names in the QFETCH lines.
void WriterLibmdb::productValues_data() {
    QTest::addColumn<jet::FileFormat>("format");
    QTest::addColumn<quint16>("codePage");
    QTest::addColumn<PriceType>("priceType");
    QTest::addColumn<NameType>("nameType");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QString>("password");
    QTest::addColumn<quint32>("databaseKey");

    const auto jet4 = jet::FileFormat::Jet4;
    const auto jet3 = jet::FileFormat::Jet3;
    const quint16 none = 1254; // the header's code page, unused for Jet 4.0 text
    QTest::newRow("currency") << jet4 << none << PriceType::Currency << NameType::Text << false << QString()
                              << 0u;
    QTest::newRow("double") << jet4 << none << PriceType::Double << NameType::Text << false << QString()
                            << 0u;
    QTest::newRow("text price") << jet4 << none << PriceType::Text << NameType::Text << false << QString()
                                << 0u;
    QTest::newRow("password") << jet4 << none << PriceType::Currency << NameType::Text << false
                              << u"Gizli_Şifre1"_s << 0u;
    // Twenty characters, the most that the password field of a Jet header holds.
    QTest::newRow("longest password")
        << jet4 << none << PriceType::Currency << NameType::Text << false << QString(20, u'z') << 0u;
    QTest::newRow("encoded") << jet4 << none << PriceType::Currency << NameType::Text << false << QString()
                             << 0x12345678u;
    QTest::newRow("encoded, password, double")
        << jet4 << none << PriceType::Double << NameType::Text << false << u"password"_s << 0xFEDCBA98u;
    QTest::newRow("compressed text") << jet4 << none << PriceType::Text << NameType::Text << true << QString()
                                     << 0u;
    QTest::newRow("memo name") << jet4 << none << PriceType::Currency << NameType::Memo << false << QString()
                               << 0u;
    // Compression, page encoding and a Memo together: the long values have to survive both
    // transformations at once, not just each alone.
    QTest::newRow("memo name, compressed, encoded")
        << jet4 << none << PriceType::Double << NameType::Memo << true << QString() << 0x0BADF00Du;

    QTest::newRow("jet3 currency") << jet3 << quint16(1254) << PriceType::Currency << NameType::Text << false
                                   << QString() << 0u;
    QTest::newRow("jet3 double, 1252")
        << jet3 << quint16(1252) << PriceType::Double << NameType::Text << false << QString() << 0u;
    QTest::newRow("jet3 text price") << jet3 << quint16(1254) << PriceType::Text << NameType::Text << false
                                     << QString() << 0u;
    // ğ is in 1254 but not in 1252, so this password comes back only when the header's code page
    // is the one used for it. The last row does the same for 1252 with Þ.
    QTest::newRow("jet3 longest password")
        << jet3 << quint16(1254) << PriceType::Currency << NameType::Text << false << QString(20, u'ğ') << 0u;
    QTest::newRow("jet3 encoded, password, double") << jet3 << quint16(1254) << PriceType::Double
                                                    << NameType::Text << false << u"Şifre"_s << 0xFEDCBA98u;
    QTest::newRow("jet3 memo name") << jet3 << quint16(1254) << PriceType::Currency << NameType::Memo << false
                                    << QString() << 0u;
    QTest::newRow("jet3 memo name, encoded, 1252, password")
        << jet3 << quint16(1252) << PriceType::Text << NameType::Memo << false << u"Þór"_s << 0x0BADF00Du;
}

void WriterLibmdb::productValues() {
    QFETCH(jet::FileFormat, format);
    QFETCH(quint16, codePage);
    QFETCH(PriceType, priceType);
    QFETCH(NameType, nameType);
    QFETCH(bool, compress);
    QFETCH(QString, password);
    QFETCH(quint32, databaseKey);

    // Jet 4 stores text as Unicode, so its rows take the full Unicode list although their codePage
    // column says 1254. Only Jet 3 rows are limited to the letters of their code page.
    const bool jet3 = format == jet::FileFormat::Jet3;
    const auto& list = products(jet3 ? codePage : 0);
    std::vector<jet::WriteRow> rows;
    for (const auto& product : list)
        rows.push_back(
            {textValue(product.barkod), textValue(product.urun), priceValue(priceType, product.satis)});
    jet::WriterOptions options;
    options.format = format;
    options.codePage = codePage;
    options.password = password.toStdU16String();
    options.databaseKey = databaseKey;
    options.compressText = compress;
    options.creationDate = 46374.6; // 2026-12-18 14:24

    QTemporaryDir dir;
    const QString path = saveDatabase(dir, options, productTable({priceType, nameType}), rows);
    QVERIFY(!path.isEmpty());

    const auto header = headerOf(path);
    QVERIFY(header);
    QCOMPARE(header->version, jet3 ? jet::kVersionJet3 : jet::kVersionJet4);
    QCOMPARE(header->codePage, codePage);
    QCOMPARE(QString::fromStdU16String(header->password), password);
    QCOMPARE(header->databaseKey, databaseKey);
    QCOMPARE(header->creationDate, jet3 ? 0.0 : 46374.6); // Jet 3 headers hold no creation date

    // The test passes only a path and a table name, so the password rows must read back without
    // the password being supplied.
    const LibmdbTable table = readWithLibmdb(path, QStringLiteral("urunler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.userTables, QStringList{QStringLiteral("urunler")});
    QCOMPARE(table.columns.size(), 3);
    // Column sizes are counted in bytes: a Jet 4 text column reserves two for each character, a
    // Jet 3 column one.
    const int bytesPerCharacter = jet3 ? 1 : 2;
    QCOMPARE(table.columns[0].name, QStringLiteral("barkod"));
    QCOMPARE(table.columns[0].type, kMdbText);
    QCOMPARE(table.columns[0].size, bytesPerCharacter * int(kBarcodeLength));
    QCOMPARE(table.columns[1].name, QStringLiteral("urun"));
    QCOMPARE(table.columns[1].type, nameType == NameType::Memo ? kMdbMemo : kMdbText);
    QCOMPARE(table.columns[2].name, QStringLiteral("satis"));
    // Indexed by the enumerator's number, so the order must stay that of PriceType: Currency,
    // Double, Text. The first two entries are the codes of Currency and Double columns.
    const int priceColumnType[] = {0x05, 0x07, kMdbText};
    QCOMPARE(table.columns[2].type, priceColumnType[int(priceType)]);
    // The row count stored in the table definition and the rows actually found on the data pages
    // are separate facts in the file, so both are compared.
    QCOMPARE(table.definitionRowCount, unsigned(list.size()));
    QCOMPARE(table.rows.size(), list.size());

    for (qsizetype i = 0; i < list.size(); ++i) {
        const Product& product = list[i];
        const auto& row = table.rows[i];
        const std::optional<QString> texts[] = {product.barkod, product.urun};
        // Null and text are checked separately because both a null and an empty text read back as
        // an empty string; only the flag tells row 4's empty texts from row 3's missing barkod.
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(row[c].null, !texts[c].has_value());
            QCOMPARE(row[c].text, texts[c].value_or(QString()));
        }
        QCOMPARE(row[2].null, !product.satis.has_value());
        if (!product.satis)
            continue;
        // Each type is compared in the form that loses nothing: 12.50 must come back as 12.5000
        // from a Currency column, as the exact eight bytes from a Double and as 12.50, trailing
        // zero included, from Text.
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

    if (jet3) {
        // One byte a character in the code page.
        const QByteArray letters = codePage == 1252 ? QByteArray::fromHex("d0dddedcd6c720f0fdfefcf6e7")
                                                    : QByteArray::fromHex("ddd0dcded6c720fdf0fcfef6e7");
        // Row 3 holds the letters on which the code pages disagree: byte D0 is Ğ in 1254 and Ð in
        // 1252, so comparing bytes shows which page was used. A Memo is left out because its
        // stored bytes begin with the long-value pointer, not the text.
        if (nameType == NameType::Text)
            QCOMPARE(table.rows[3][1].stored, letters);
        QCOMPARE(table.rows[0][0].stored, QByteArray("8690000000011"));
        return;
    }
    // Text that compresses is stored compressed exactly when asked; the others never are.
    const QByteArray compressedMark("\xFF\xFE", 2);
    // FF FE at the start marks compressed Jet 4 text. Row 0's barkod is plain digits, so the mark
    // must be there when compression is on and absent when it is off.
    QCOMPARE(table.rows[0][0].stored.startsWith(compressedMark), compress);
    // Row 6 starts with Ā, U+0100, which is outside Latin-1 and has a zero low byte, so it must
    // stay uncompressed even when compression is asked for.
    QVERIFY(!table.rows[6][1].stored.startsWith(compressedMark) || nameType == NameType::Memo);
    // Çay 500 g contains a letter beyond ASCII but within Latin-1, so it must compress as well.
    if (nameType == NameType::Text)
        QCOMPARE(table.rows[0][1].stored.startsWith(compressedMark), compress);
}

// The flag byte tells where a long value lies: 80 hex inside the row after its pointer, 40 in a
// single row on a long-value page, 00 in a chain of rows. The lengths sit on either side of each
// limit.
void WriterLibmdb::memoStorage_data() {
    QTest::addColumn<jet::FileFormat>("format");
    QTest::addColumn<QList<int>>("lengths"); // characters of each row's urun
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<quint8>("flags"); // the long-value pointer's flag byte, for the first row

    QTest::newRow("empty") << jet::FileFormat::Jet4 << QList<int>{0} << QChar(u'a') << false << quint8(0x80);
    // 32 characters at two bytes make 64 bytes, the most that stays inside the row; the next case
    // has 66 and moves out to a page.
    QTest::newRow("inline limit") << jet::FileFormat::Jet4 << QList<int>{32} << QChar(u'a') << false
                                  << quint8(0x80);
    QTest::newRow("one past inline") << jet::FileFormat::Jet4 << QList<int>{33} << QChar(u'a') << false
                                     << quint8(0x40);
    // Compressed text costs one byte a character plus the two-byte mark, so 62 characters reach
    // the same 64 bytes.
    QTest::newRow("compressed inline limit")
        << jet::FileFormat::Jet4 << QList<int>{62} << QChar(u'a') << true << quint8(0x80);
    // 2040 characters take 4080 bytes, the most for one long-value row on a Jet 4 page; one
    // character more needs 4082 and becomes a chain.
    QTest::newRow("single page limit")
        << jet::FileFormat::Jet4 << QList<int>{2040} << QChar(u'ş') << false << quint8(0x40);
    QTest::newRow("one past single page")
        << jet::FileFormat::Jet4 << QList<int>{2041} << QChar(u'ş') << false << quint8(0x00);
    QTest::newRow("compressed up to 1024")
        << jet::FileFormat::Jet4 << QList<int>{1024} << QChar(u'a') << true << quint8(0x40);
    // The first value is 2050 bytes uncompressed and still fits a single row, which is the flag
    // checked; the second takes 6000 bytes and has to be chained.
    QTest::newRow("not compressed past 1024")
        << jet::FileFormat::Jet4 << QList<int>{1025, 3000} << QChar(u'a') << true << quint8(0x40);
    // Each 600-character value takes 1200 bytes, so several share a page and the row numbers in
    // the pointers matter. The 10-character value stays inline in between and must not disturb the
    // sharing.
    QTest::newRow("sharing long-value pages")
        << jet::FileFormat::Jet4 << QList<int>{600, 600, 600, 600, 600, 600, 600, 10, 600} << QChar(u'ğ')
        << false << quint8(0x40);
    // ı is outside Latin-1, so nothing compresses here although it is asked for: 60000 and 5000
    // characters become chains, while the two of 900, 1800 bytes each, become single rows.
    QTest::newRow("chains and single rows mixed")
        << jet::FileFormat::Jet4 << QList<int>{60000, 900, 5000, 900} << QChar(u'ı') << true << quint8(0x00);
    QTest::newRow("longest memo") << jet::FileFormat::Jet4 << QList<int>{int(jet::kMaxMemoLength)}
                                  << QChar(u'a') << false << quint8(0x00);

    // Jet 3: one byte a character, 2036 bytes on a page.
    const auto jet3 = jet::FileFormat::Jet3;
    // With one byte a character the 64-byte inline limit is reached at 64 letters, twice as many
    // as in Jet 4.
    QTest::newRow("jet3 inline limit") << jet3 << QList<int>{64} << QChar(u'ş') << false << quint8(0x80);
    QTest::newRow("jet3 one past inline") << jet3 << QList<int>{65} << QChar(u'ş') << false << quint8(0x40);
    QTest::newRow("jet3 single page limit")
        << jet3 << QList<int>{2036} << QChar(u'ğ') << false << quint8(0x40);
    QTest::newRow("jet3 one past single page")
        << jet3 << QList<int>{2037} << QChar(u'ğ') << false << quint8(0x00);
    QTest::newRow("jet3 chains and single rows mixed")
        << jet3 << QList<int>{60000, 900, 5000, 900, 10} << QChar(u'İ') << false << quint8(0x00);
    QTest::newRow("jet3 longest memo")
        << jet3 << QList<int>{int(jet::kMaxMemoLength)} << QChar(u'ı') << false << quint8(0x00);
}

void WriterLibmdb::memoStorage() {
    QFETCH(jet::FileFormat, format);
    QFETCH(QList<int>, lengths);
    QFETCH(QChar, letter);
    QFETCH(bool, compress);
    QFETCH(quint8, flags);

    std::vector<jet::WriteRow> rows;
    // The row number goes into barkod and price too, so a row out of place shows even where all
    // memos look alike. Currency counts ten-thousandths: row 3 has the price 0.0003.
    for (qsizetype i = 0; i < lengths.size(); ++i)
        rows.push_back({QString::number(i).toStdU16String(), QString(lengths[i], letter).toStdU16String(),
                        jet::Currency{i}});
    // The code page is left at its default, which must contain ş, ğ, ı and İ for the Jet 3 cases
    // to come back unchanged.
    jet::WriterOptions options;
    options.format = format;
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
        // Comparing the length first makes a cut-off memo fail with two numbers rather than two
        // very long texts.
        QCOMPARE(table.rows[i][1].text.size(), lengths[i]);
        QCOMPARE(table.rows[i][1].text, QString(lengths[i], letter));
        QCOMPARE(table.rows[i][2].text, currencyText(i));
    }
    // The stored bytes of a Memo start with a 12-byte pointer: the length in the first three
    // bytes, the flags in the fourth. The size check keeps the index in range. Only the first row
    // is examined, so the row that matters must come first in the lengths.
    const QByteArray pointer = table.rows[0][1].stored;
    QVERIFY(pointer.size() >= 12);
    QCOMPARE(quint8(pointer[3]), flags);
}

// Map type 0 keeps the page bits inline in the map's own row, type 1 refers to separate map pages.
void WriterLibmdb::usageMap_data() {
    QTest::addColumn<jet::FileFormat>("fileFormat");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("mapType");

    const auto jet4 = jet::FileFormat::Jet4;
    QTest::newRow("no rows") << jet4 << 0 << 0;
    QTest::newRow("one page") << jet4 << 1 << 0;
    QTest::newRow("a few hundred pages") << jet4 << 20000 << 0;
    // The row counts depend on how many generated rows fit on a page: for 40000 rows to pass 512
    // pages there must be fewer than 79 on each. If the generated rows change in size, the counts
    // here and in the Jet 3 cases may have to change too.
    QTest::newRow("past 512 pages") << jet4 << 40000 << 1;
    QTest::newRow("a million rows") << jet4 << 1000000 << 1;
    // Jet 3 maps hold 1024 pages inline, 16352 on each map page.
    const auto jet3 = jet::FileFormat::Jet3;
    QTest::newRow("jet3 no rows") << jet3 << 0 << 0;
    QTest::newRow("jet3 under 1024 pages") << jet3 << 40000 << 0;
    QTest::newRow("jet3 past 1024 pages") << jet3 << 60000 << 1;
    QTest::newRow("jet3 a million rows") << jet3 << 1000000 << 1;
}

// Writes the requested number of generated rows and checks both the kind of usage map and every
// row. A page missing from the map would lose its rows, so the row count and contents test the map
// as well.
void WriterLibmdb::usageMap() {
    QFETCH(jet::FileFormat, fileFormat);
    QFETCH(int, rowCount);
    QFETCH(int, mapType);

    const ProductFormat format;
    std::vector<jet::WriteRow> rows;
    rows.reserve(std::size_t(rowCount));
    // Generated rows are numbered from 1, while the rows read back are indexed from 0; the
    // comparisons below add 1 for that reason.
    for (int i = 1; i <= rowCount; ++i)
        rows.push_back(generatedProductRow(format, std::uint64_t(i)));
    QTemporaryDir dir;
    jet::WriterOptions options;
    options.format = fileFormat;
    const QString path = saveDatabase(dir, options, productTable(format), rows);
    QVERIFY(!path.isEmpty());

    const LibmdbTable table = readWithLibmdb(path, QStringLiteral("urunler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.usageMapType, mapType);
    QCOMPARE(table.definitionRowCount, unsigned(rowCount));
    QCOMPARE(table.rows.size(), rowCount);
    for (int i = 0; i < rowCount; ++i) {
        const auto& row = table.rows[i];
        // Row number 250 must read 0000000000250, Ürün 250 and 2.5000, because the price rises by
        // 100 ten-thousandths a row. The plain condition lets one message name the row and show
        // all three fields.
        if (row[0].text != QStringLiteral("%1").arg(i + 1, 13, 10, QLatin1Char('0')) ||
            row[1].text != QStringLiteral("Ürün %1").arg(i + 1) ||
            row[2].text != currencyText(std::int64_t(i + 1) * 100))
            QFAIL(qPrintable(QStringLiteral("row %1 reads back as %2;%3;%4")
                                 .arg(i + 1)
                                 .arg(row[0].text, row[1].text, row[2].text)));
    }
}

// A map page has a four-byte header and then one bit for each page: (4096 - 4) * 8 = 32736 and
// (2048 - 4) * 8 = 16352.
void WriterLibmdb::usageMapPagesBeyondTheFirst_data() {
    QTest::addColumn<jet::FileFormat>("format");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("pagesPerMapPage");

    QTest::newRow("jet4") << jet::FileFormat::Jet4 << 4096 << 32736;
    QTest::newRow("jet3") << jet::FileFormat::Jet3 << 2048 << 16352;
}

void WriterLibmdb::usageMapPagesBeyondTheFirst() {
    QFETCH(jet::FileFormat, format);
    QFETCH(int, pageSize);
    QFETCH(int, pagesPerMapPage);

    // Long values of another table written between the rows push the table's later data pages
    // onto the second map page.
    jet::WriterOptions options;
    options.format = format;
    // std::get throws when the variant holds an error instead, which ends the test at once. The
    // writer is a reference into created, so created must outlive every use of it.
    auto created = jet::DatabaseWriter::create(options);
    auto& writer = std::get<jet::DatabaseWriter>(created);
    // addTable gives back the number by which addRow picks the table; the writer keeps several
    // tables open at the same time.
    const auto products = std::get<std::size_t>(writer.addTable(
        {u"urunler", {{u"barkod", jet::ColumnType::Text, 50}, {u"urun", jet::ColumnType::Text}}}));
    const auto filler =
        std::get<std::size_t>(writer.addTable({u"dolgu", {{u"metin", jet::ColumnType::Memo}}}));
    // 255 letters take 510 bytes in Jet 4 and 255 in Jet 3, so at most eight rows fit on a page in
    // either format. The 60 rows therefore need several pages on both sides of the filler.
    const std::u16string wide(255, u'\u015F');
    constexpr int kRows = 60;
    for (int i = 0; i < kRows; ++i) {
        QVERIFY(!writer.addRow(products, {QString::number(i).toStdU16String(), wide}));
        // Rows 0 to 30 are written before the filler and rows 31 to 59 after it, so the table owns
        // pages at both ends of the file.
        if (i == kRows / 2) {
            for (int f = 0; f < 64; ++f)
                QVERIFY(!writer.addRow(filler, {std::u16string(jet::kMaxMemoLength, u'a')}));
        }
    }
    const auto bytes = writer.finish();
    QVERIFY(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    // Makes sure the file really outgrows one map page: more than 134086656 bytes for Jet 4 and
    // 33488896 for Jet 3. With less filler the test would stop here rather than pass without
    // reaching the second map page.
    QVERIFY(std::get<std::vector<std::uint8_t>>(bytes).size() > std::size_t(pagesPerMapPage) * pageSize);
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

// Shared data table for tests that differ only in the file format; their _data slots just call it.
void WriterLibmdb::formats_data() {
    QTest::addColumn<jet::FileFormat>("format");
    QTest::newRow("jet4") << jet::FileFormat::Jet4;
    QTest::newRow("jet3") << jet::FileFormat::Jet3;
}

void WriterLibmdb::severalTablesAndTypes_data() {
    formats_data();
}

void WriterLibmdb::severalTablesAndTypes() {
    QFETCH(jet::FileFormat, format);
    jet::WriterOptions options;
    options.format = format;
    auto created = jet::DatabaseWriter::create(options);
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto products = std::get<std::size_t>(writer.addTable(productTable({})));
    jet::TableSpec typesSpec{u"tipler",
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
    // Jet 3 has no Decimal columns.
    const bool jet3 = format == jet::FileFormat::Jet3;
    const int columns = jet3 ? 9 : 10;
    // Cuts off the last column for Jet 3, so the Numeric column must stay last here, in typeRows
    // and in expectedTypes.
    typesSpec.columns.resize(std::size_t(columns));
    const auto types = std::get<std::size_t>(writer.addTable(typesSpec));
    const std::vector<std::uint8_t> blob{0, 1, 2, 0xFF};
    // The first two rows hold the ends of the integer ranges, values near the largest Single and
    // Double, the smallest negative Currency step and an empty Ole and text. The third is made of
    // default values, so every column is null.
    jet::WriteRow typeRows[] = {
        {std::int64_t(255), std::int64_t(-32768), std::int64_t(2147483647), 1.5, -0.1, 46374.5,
         jet::Currency{-1}, blob, std::u16string(u"ilk"), jet::Decimal{-999'999'999'999}},
        {std::int64_t(0), std::int64_t(32767), std::int64_t(-2147483647 - 1), -3.25e38, 1e308, 0.0,
         jet::Currency{0}, std::vector<std::uint8_t>{}, std::u16string(), jet::Decimal{5}},
        jet::WriteRow(10),
    };
    for (auto& row : typeRows)
        row.resize(std::size_t(columns));
    // Two texts suffice for three rows because the null row is skipped before they are used. With
    // scale 3 the Decimal 5 reads 0.005, and twelve nines fill the column's precision of 12.
    const QString decimalTexts[] = {u"-999999999.999"_s, u"0.005"_s};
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
    // User tables must be listed in the order in which they were added.
    QCOMPARE(table.userTables, (QStringList{QStringLiteral("urunler"), QStringLiteral("tipler")}));
    QCOMPARE(table.rows.size(), 300);
    const int expectedTypes[] = {0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x05, 0x0B, 0x0A, 0x10};
    QCOMPARE(table.columns.size(), columns);
    for (int c = 0; c < columns; ++c)
        QCOMPARE(table.columns[c].type, expectedTypes[c]);
    for (int i = 0; i < 300; ++i) {
        const auto& row = table.rows[i];
        const jet::WriteRow& expected = typeRows[i % 3];
        for (int c = 0; c < columns; ++c)
            QCOMPARE(row[c].null, std::holds_alternative<std::monostate>(expected[std::size_t(c)]));
        // Every field of the third row is null; std::get on such a value would throw, and its null
        // flags have been checked already.
        if (i % 3 == 2)
            continue;
        QCOMPARE(row[0].text, QString::number(std::get<std::int64_t>(expected[0])));
        QCOMPARE(row[1].text, QString::number(std::get<std::int64_t>(expected[1])));
        QCOMPARE(row[2].text, QString::number(std::get<std::int64_t>(expected[2])));
        float single = 0;
        // The writer takes a double for a Single column and stores four bytes, so the expected
        // value is narrowed to float before comparing.
        QCOMPARE(row[3].stored.size(), 4);
        std::memcpy(&single, row[3].stored.constData(), 4);
        QCOMPARE(single, static_cast<float>(std::get<double>(expected[3])));
        QCOMPARE(row[4].stored, doubleBytes(std::get<double>(expected[4])));
        QCOMPARE(row[5].stored, doubleBytes(std::get<double>(expected[5])));
        QCOMPARE(row[6].text, currencyText(std::get<jet::Currency>(expected[6]).tenThousandths));
        const auto& object = std::get<std::vector<std::uint8_t>>(expected[7]);
        // Skips the 12-byte long-value pointer. Both blobs are short enough to lie inline right
        // after it: the first leaves its four bytes, the empty one leaves nothing.
        QCOMPARE(row[7].stored.mid(12),
                 QByteArray(reinterpret_cast<const char*>(object.data()), qsizetype(object.size())));
        QCOMPARE(row[8].text, QString::fromStdU16String(std::get<std::u16string>(expected[8])));
        if (!jet3)
            QCOMPARE(row[9].text, decimalTexts[i % 3]);
    }

    // Reads the other table from the same file: its last row must still be number 300 although its
    // pages alternate with those of tipler.
    table = readWithLibmdb(path, QStringLiteral("urunler"));
    QCOMPARE(table.rows.size(), 300);
    QCOMPARE(table.rows.back()[0].text, QStringLiteral("0000000000300"));
}

void WriterLibmdb::deletedAndOverflowRows_data() {
    formats_data();
}

void WriterLibmdb::deletedAndOverflowRows() {
    // libmdb skips deleted rows and overflow pointer rows, and reads overflow targets where they
    // lie (it does the same with Access-made files): it must see every row that is not deleted
    // exactly once, the normal ones in their order.
    QFETCH(jet::FileFormat, format);
    jet::WriterOptions options;
    options.format = format;
    auto created = jet::DatabaseWriter::create(options);
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto number = std::get<std::size_t>(writer.addTable(productTable({})));
    QStringList normal;
    QStringList kept;
    for (int i = 1; i <= 500; ++i) {
        // Divisibility by 3 is tested first, so 21 is an overflow row and not a deleted one. Of
        // the 500 rows 166 overflow, 48 are deleted and 286 stay normal.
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
    // The count in the table definition leaves out deleted rows but includes overflow rows: 452
    // here.
    QCOMPARE(table.definitionRowCount, unsigned(kept.size()));
    QStringList seen;
    QStringList normalSeen;
    // Overflow rows turn up where their target lies, so order is required of the normal rows only,
    // and they are collected separately.
    for (const auto& row : table.rows) {
        seen << row[0].text;
        if (normal.contains(row[0].text))
            normalSeen << row[0].text;
    }
    QCOMPARE(normalSeen, normal);
    // The barcodes are padded to 13 digits, so sorting them as text puts them in number order, the
    // order in which kept was filled. A row seen twice or not at all makes the lists differ.
    seen.sort();
    QCOMPARE(seen, kept);
}

void WriterLibmdb::jet3LongRows() {
    // Rows of every length up to three Text(255) values and past a long fixed part: their
    // offsets cross 256 and 512 at every place, so the jump tables take every form (fillers,
    // entries naming the end of data, two entries naming one column).
    jet::WriterOptions options;
    options.format = jet::FileFormat::Jet3;
    auto created = jet::DatabaseWriter::create(options);
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto texts = std::get<std::size_t>(writer.addTable(
        {u"metinler",
         {{u"a", jet::ColumnType::Text}, {u"b", jet::ColumnType::Text}, {u"c", jet::ColumnType::Text}}}));
    jet::TableSpec numbersSpec{u"sayilar", {}};
    // 65 doubles make 520 bytes of fixed data, so the text column after them starts beyond offset
    // 512 in every row.
    for (int c = 0; c < 65; ++c)
        numbersSpec.columns.push_back(
            {QStringLiteral("d%1").arg(c).toStdU16String(), jet::ColumnType::Double});
    numbersSpec.columns.push_back({u"ad", jet::ColumnType::Text, 40});
    const auto numbers = std::get<std::size_t>(writer.addTable(numbersSpec));

    // A negative length means null and 0 an empty text. Every seventh letter depends on row and
    // position, so shifted or swapped data does not look right by chance: row 3 has D at position
    // 0 and K at position 7.
    const auto text = [](int length, int row) {
        if (length < 0)
            return std::optional<QString>();
        QString value(length, u'ğ');
        for (int i = 0; i < length; i += 7)
            value[i] = QChar(u'A' + (row + i) % 26);
        return std::optional<QString>(value);
    };
    constexpr int kRows = 600;
    QList<std::array<std::optional<QString>, 3>> expected;
    for (int i = 0; i < kRows; ++i) {
        // The three lengths move at different speeds, and every third row has a null in the
        // middle. Row 300 has lengths 44, null and 150; row 511 has 255, 249 and 255, close to the
        // longest possible.
        expected.append({text(i % 256, i), text(i % 3 == 0 ? -1 : (i * 7) % 256, i), text((i / 2) % 256, i)});
        jet::WriteRow row;
        for (const auto& value : expected.back())
            row.push_back(value ? jet::WriteValue(value->toStdU16String()) : jet::WriteValue());
        QVERIFY(!writer.addRow(texts, row));
        jet::WriteRow numberRow(66);
        // Eighths are exact in binary, so the expected bytes can be computed again below without
        // rounding. Column 64 of row 10 is 18.0.
        for (int c = 0; c < 65; ++c)
            numberRow[std::size_t(c)] = double(i) + c / 8.0;
        // Lengths run from 0 to 40, the full width of the column, and are never negative, so the
        // optional always holds a value.
        numberRow[65] = text(i % 41, i)->toStdU16String();
        QVERIFY(!writer.addRow(numbers, numberRow));
    }
    const auto bytes = writer.finish();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.mdb"));
    QVERIFY(!jet::saveDatabaseFile(path.toStdString(), std::get<std::vector<std::uint8_t>>(bytes)));

    const LibmdbTable table = readWithLibmdb(path, QStringLiteral("metinler"));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.rows.size(), kRows);
    for (int i = 0; i < kRows; ++i) {
        for (int c = 0; c < 3; ++c) {
            const auto& field = table.rows[i][c];
            if (field.null != !expected[i][c].has_value() || field.text != expected[i][c].value_or(QString()))
                QFAIL(qPrintable(
                    QStringLiteral("row %1 column %2 reads back as %3").arg(i).arg(c).arg(field.text)));
        }
    }
    const LibmdbTable numbersRead = readWithLibmdb(path, QStringLiteral("sayilar"));
    QCOMPARE(numbersRead.error, QString());
    QCOMPARE(numbersRead.rows.size(), kRows);
    for (int i = 0; i < kRows; ++i) {
        const auto& row = numbersRead.rows[i];
        // Double 64 begins 512 bytes into the fixed data and the text lies behind it, so these two
        // fields are the ones whose offsets need more than a single byte.
        QCOMPARE(row[64].stored, doubleBytes(double(i) + 64 / 8.0));
        QCOMPARE(row[65].text, *text(i % 41, i));
    }
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file has to
// be included after the class because a class with Q_OBJECT defined in a .cpp file gets its
// meta-object code that way.
QTEST_GUILESS_MAIN(WriterLibmdb)
#include "tst_writerlibmdb.moc"
