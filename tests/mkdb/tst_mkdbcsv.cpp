// The CSV reading and price parsing of zolvek-mkdb, down to the field.

#include "csv_reader.h"
#include "price_mark.h"
#include "price_text.h"
#include "product_table.h"
#include "columnnames.h"
#include "exponentbarcode.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Fields = QList<QStringList>; // each record's fields; a leading '\x01' marks a quoted field

namespace {

// Runs the tool's text functions directly, from CSV text through records to the values of a
// database row, without starting the program or touching a file. This helper flattens a parse into
// plain string lists so that a whole result can be compared at once, with a marker character
// keeping quoted and unquoted fields apart. The prices are tested in the steps they go through:
// the decimal mark is settled first and gives a plain form with '.', which the currency and number
// parsers then accept. The rest covers the separator, generated rows, barcodes damaged by a
// spreadsheet and column names that resemble a wanted one.
Fields fieldsOf(const CsvParse& parse) {
    Fields out;
    for (const auto& record : parse.records) {
        QStringList fields;
        for (const auto& field : record.fields)
            fields << (field.quoted ? QStringLiteral("\x01") + field.text : field.text);
        out << fields;
    }
    return out;
}

// Prefixed with + and not written inside the literals, because a hexadecimal escape takes in the
// hex digits that follow it: "\x01a" would be one character, not two.
const QString q = QStringLiteral("\x01");

} // namespace

// The slots hold no members and build their input themselves, so they can be reordered or run
// singly. A slot ending in _data feeds the slot named before that ending.
class MkdbCsv : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void recordLines();
    void currency_data();
    void currency();
    void priceWithMark_data();
    void priceWithMark();
    void separatorFromHeader();
    void number_data();
    void number();
    void nullsAndFieldCount();
    void generatedRows();
    void exponentBarcode_data();
    void exponentBarcode();
    void lookAlikeColumn_data();
    void lookAlikeColumn();
};

// The rows that expect an error also expect an empty field list: a failed parse hands back no
// records, not even the good ones read before the error.
void MkdbCsv::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("error");

    QTest::newRow("plain") << u"a;b;c\n1;2;3\n"_s << Fields{{"a", "b", "c"}, {"1", "2", "3"}} << QString();
    QTest::newRow("CRLF and no final line end")
        << u"a;b\r\n1;2"_s << Fields{{"a", "b"}, {"1", "2"}} << QString();
    QTest::newRow("empty fields") << u";;\n"_s << Fields{{"", "", ""}} << QString();
    QTest::newRow("quoted separator, quote and line breaks")
        << u"\"a;b\";\"say \"\"hi\"\"\";\"x\r\ny\nz\"\n"_s
        << Fields{{q + "a;b", q + "say \"hi\"", q + "x\r\ny\nz"}} << QString();
    // Quoting is remembered for an empty field too, since it later decides between empty text and
    // null.
    QTest::newRow("quoted empty") << u"\"\";x;\"\""_s << Fields{{q, "x", q}} << QString();
    // A quote opens a quoted field only as its first character, so an inch mark as in 5"5 stays
    // text.
    QTest::newRow("quote inside a plain field stays") << u"5\"5;b\n"_s << Fields{{"5\"5", "b"}} << QString();
    QTest::newRow("blank lines skipped") << u"\n\r\na\n\n\nb\n\n"_s << Fields{{"a"}, {"b"}} << QString();
    QTest::newRow("a lone CR is text") << u"a\rb;c\n"_s << Fields{{"a\rb", "c"}} << QString();
    QTest::newRow("spaces kept") << u" a ; b \n"_s << Fields{{" a ", " b "}} << QString();
    QTest::newRow("Turkish") << u"çğıöşü;ÇĞİÖŞÜ\n"_s << Fields{{"çğıöşü", "ÇĞİÖŞÜ"}} << QString();
    QTest::newRow("never closed") << u"a\n\"b;c\nd\n"_s << Fields{}
                                  << u"2. satır: a sütunu: tırnakla açılan alan kapanmıyor"_s;
    QTest::newRow("text after the quote")
        << u"a\nb\n\"c\"d;e\n"_s << Fields{} << u"3. satır: a sütunu: kapanan tırnaktan sonra metin var"_s;
    QTest::newRow("line counted inside quotes")
        << u"\"a\nb\" ;c\n"_s << Fields{} << u"2. satır: 1. sütun: kapanan tırnaktan sonra metin var"_s;
}

void MkdbCsv::parse() {
    QFETCH(QString, text);
    QFETCH(Fields, fields);
    QFETCH(QString, error);

    // The error is compared before the fields, so that an unexpected refusal shows its message and
    // not just a missing list.
    const CsvParse result = parseCsv(text);
    QCOMPARE(result.error, error);
    QCOMPARE(fieldsOf(result), fields);
}

void MkdbCsv::recordLines() {
    // Records name the line they start on, counting line breaks inside quotes and blank lines.
    const CsvParse result = parseCsv(u"h\n\"a\nb\nc\"\n\nd\r\ne\n"_s);
    QCOMPARE(result.records.size(), 4);
    QCOMPARE(result.records[0].line, 1);
    QCOMPARE(result.records[1].line, 2);
    QCOMPARE(result.records[2].line, 6);
    QCOMPARE(result.records[3].line, 7);
}

// Currency is a 64-bit count of ten-thousandths: 12.50 becomes 125000. The text must already be in
// plain form, with '.' and no grouping, blanks or plus sign.
void MkdbCsv::currency_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("tenThousandths");

    QTest::newRow("whole") << u"12"_s << true << qint64(120000);
    QTest::newRow("two decimals") << u"12.50"_s << true << qint64(125000);
    QTest::newRow("four decimals") << u"0.0001"_s << true << qint64(1);
    QTest::newRow("negative") << u"-12000.5"_s << true << qint64(-120005000);
    QTest::newRow("negative zero") << u"-0"_s << true << qint64(0);
    // The length of the text says nothing about overflow, as leading zeros have to be accepted in
    // any number.
    QTest::newRow("leading zeros") << u"000000000000000000000012.5"_s << true << qint64(125000);
    QTest::newRow("largest") << u"922337203685477.5807"_s << true << std::numeric_limits<qint64>::max();
    // The smallest value has no positive counterpart in qint64, so building the magnitude as a
    // positive qint64 and negating it afterwards would lose this case.
    QTest::newRow("smallest") << u"-922337203685477.5808"_s << true << std::numeric_limits<qint64>::min();
    QTest::newRow("one past largest") << u"922337203685477.5808"_s << false << qint64(0);
    QTest::newRow("one past smallest") << u"-922337203685477.5809"_s << false << qint64(0);
    QTest::newRow("far too large") << u"99999999999999999999999"_s << false << qint64(0);
    QTest::newRow("five decimals") << u"1.00001"_s << false << qint64(0);
    QTest::newRow("decimal comma") << u"12,50"_s << false << qint64(0);
    QTest::newRow("group separator") << u"12,000.50"_s << false << qint64(0);
    QTest::newRow("no digits before the point") << u".5"_s << false << qint64(0);
    QTest::newRow("no digits after the point") << u"5."_s << false << qint64(0);
    QTest::newRow("plus sign") << u"+5"_s << false << qint64(0);
    QTest::newRow("blank around") << u" 5"_s << false << qint64(0);
    QTest::newRow("exponent") << u"1e3"_s << false << qint64(0);
    QTest::newRow("Arabic-Indic digits") << u"٥"_s << false << qint64(0);
}

void MkdbCsv::currency() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, tenThousandths);

    const auto parsed = parseCurrency(text);
    QCOMPARE(parsed.has_value(), valid);
    // The rows that are refused carry 0 only to fill the column; there is no value to compare.
    if (valid)
        QCOMPARE(parsed->tenThousandths, tenThousandths);
}

void MkdbCsv::priceWithMark_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withComma"); // null: not a price with ',' as decimal mark
    QTest::addColumn<QString>("withDot");

    QTest::newRow("whole") << u"12"_s << u"12"_s << u"12"_s;
    QTest::newRow("Turkish, grouped") << u"12.000,50"_s << u"12000.50"_s << QString();
    QTest::newRow("Turkish, ungrouped") << u"12000,50"_s << u"12000.50"_s << QString();
    QTest::newRow("point decimals") << u"12000.50"_s << QString() << u"12000.50"_s;
    QTest::newRow("English, grouped") << u"12,000.50"_s << QString() << u"12000.50"_s;
    // The one shape that both readings accept, with different results: '.' groups thousands when
    // ',' is the decimal mark and gives 1500, otherwise it is the decimal mark itself and the text
    // stays 1.500.
    QTest::newRow("thousands only: both ways") << u"1.500"_s << u"1500"_s << u"1.500"_s;
    QTest::newRow("millions") << u"-1.234.567,8"_s << u"-1234567.8"_s << QString();
    QTest::newRow("blanks around") << u" 7,25 "_s << u"7.25"_s << QString();
    QTest::newRow("group of two") << u"1.50,00"_s << QString() << QString();
    QTest::newRow("first group of four") << u"1234.567,00"_s << QString() << QString();
    // Fails both ways: a decimal mark may stand once, and as thousands groups the parts after the
    // first would need three digits.
    QTest::newRow("both marks twice") << u"1,2,3"_s << QString() << QString();
    QTest::newRow("no digits before the mark") << u",5"_s << QString() << QString();
    QTest::newRow("mark at the end") << u"5,"_s << QString() << QString();
    QTest::newRow("currency sign") << u"12,50 TL"_s << QString() << QString();
    QTest::newRow("blank inside") << u"12 000,50"_s << QString() << QString();
}

void MkdbCsv::priceWithMark() {
    QFETCH(QString, text);
    QFETCH(QString, withComma);
    QFETCH(QString, withDot);

    // A refused price becomes a null string, which QCOMPARE finds equal to the row's QString().
    QCOMPARE(pricePlainForm(text, DecimalMark::Comma).value_or(QString()), withComma);
    QCOMPARE(pricePlainForm(text, DecimalMark::Dot).value_or(QString()), withDot);
}

void MkdbCsv::separatorFromHeader() {
    // The comma in the second line must not count, as the header alone decides.
    QCOMPARE(detectSeparator(u"barkod;urun;satis\n1;a,b;2\n"_s), QChar(u';'));
    QCOMPARE(detectSeparator(u"barkod,urun,satis\n1;a;2\n"_s), QChar(u','));
    // With both characters in the header, ';' wins. A header with neither, as in the last case,
    // gives ';' as well.
    QCOMPARE(detectSeparator(u"barkod,urun;satis\n"_s), QChar(u';'));
    QCOMPARE(detectSeparator(u"barkod,urun,satis"_s), QChar(u','));
    QCOMPARE(detectSeparator(u"tek\n1,2\n"_s), QChar(u';'));
}

void MkdbCsv::number_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("decimal") << u"12000.5"_s << true << 12000.5;
    QTest::newRow("nearest double") << u"0.07"_s << true << 0.07;
    QTest::newRow("negative") << u"-0.99"_s << true << -0.99;
    QTest::newRow("many decimals") << u"3.14159265358979323846"_s << true << 3.14159265358979323846;
    QTest::newRow("decimal comma") << u"0,5"_s << false << 0.0;
    QTest::newRow("exponent") << u"1e5"_s << false << 0.0;
    // A 1 with 400 zeros is beyond the range of double and must be refused, not turned into
    // infinity.
    QTest::newRow("too large") << (u"1"_s + QString(400, u'0')) << false << 0.0;
    QTest::newRow("nan") << u"nan"_s << false << 0.0;
}

void MkdbCsv::number() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);

    const auto parsed = parseDouble(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void MkdbCsv::nullsAndFieldCount() {
    // The 7 is the record's line number, which none of the results below depend on.
    const auto record = [](QList<CsvField> fields) { return CsvRecord{7, std::move(fields)}; };
    const CsvField empty{};
    const CsvField quotedEmpty{QString(), true};

    // An unquoted empty field becomes null and a quoted one empty text, whichever type the price
    // has. The values stand in the order barkod, urun, satis, with std::monostate for null.
    for (const auto price : {PriceType::Currency, PriceType::Double, PriceType::Text}) {
        const auto row = productRow({price, NameType::Text}, record({empty, quotedEmpty, empty}));
        QVERIFY(std::holds_alternative<jet::WriteRow>(row));
        const auto& values = std::get<jet::WriteRow>(row);
        QVERIFY(std::holds_alternative<std::monostate>(values[0]));
        QCOMPARE(std::get<std::u16string>(values[1]), std::u16string());
        QVERIFY(std::holds_alternative<std::monostate>(values[2]));
    }
    // A quoted empty price is empty text when prices are text, and null when they are numbers.
    const auto textPrice = productRow({PriceType::Text, NameType::Text}, record({empty, empty, quotedEmpty}));
    QCOMPARE(std::get<std::u16string>(std::get<jet::WriteRow>(textPrice)[2]), std::u16string());
    const auto numberPrice =
        productRow({PriceType::Double, NameType::Text}, record({empty, empty, quotedEmpty}));
    QVERIFY(std::holds_alternative<std::monostate>(std::get<jet::WriteRow>(numberPrice)[2]));

    const auto shortRow = productRow({}, record({empty, empty}));
    // productRow returns either the row or a message, so a record with too few fields yields the
    // QString alternative.
    QCOMPARE(std::get<QString>(shortRow), u"2 alan var, barkod;urun;satis ise 3 alan ister"_s);
}

void MkdbCsv::generatedRows() {
    // Everything derives from the row number: the barcode is padded to 13 digits and the price is
    // a hundredth of the number, so 1234567 gives 12345.67, or 123456700 ten-thousandths.
    const auto row = generatedProductRow({PriceType::Currency, NameType::Text}, 1234567);
    QCOMPARE(std::get<std::u16string>(row[0]), std::u16string(u"0000001234567"));
    QCOMPARE(std::get<std::u16string>(row[1]), std::u16string(u"Ürün 1234567"));
    QCOMPARE(std::get<jet::Currency>(row[2]).tenThousandths, qint64(123456700));
    QCOMPARE(std::get<double>(generatedProductRow({PriceType::Double, NameType::Text}, 7)[2]), 0.07);
    QCOMPARE(std::get<std::u16string>(generatedProductRow({PriceType::Text, NameType::Text}, 7)[2]),
             std::u16string(u"0.07"));
    // A text price keeps its two decimals even when they are zeros, so 100 gives "1.00" and not
    // "1".
    QCOMPARE(std::get<std::u16string>(generatedProductRow({PriceType::Text, NameType::Text}, 100)[2]),
             std::u16string(u"1.00"));
}

void MkdbCsv::exponentBarcode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exponent");

    QTest::newRow("Turkish settings") << u"8,69E+12"_s << true;
    QTest::newRow("decimal point") << u"8.69E+12"_s << true;
    QTest::newRow("small e, negative exponent") << u"1.5e-3"_s << true;
    QTest::newRow("whole mantissa") << u"9E+12"_s << true;
    QTest::newRow("blanks around") << u" 8,69E+12 "_s << true;
    QTest::newRow("barcode") << u"8690000000011"_s << false;
    // The sign after the E is what tells the two apart: 8,69E+12 is a number in scientific form,
    // while 12E45 may be a real code and must pass.
    QTest::newRow("no sign: a shop's own code") << u"12E45"_s << false;
    QTest::newRow("letters after") << u"8,69E+12A"_s << false;
    QTest::newRow("no exponent digits") << u"8,69E+"_s << false;
    QTest::newRow("no mantissa") << u"E+12"_s << false;
    QTest::newRow("mark without fraction") << u"8,E+12"_s << false;
    QTest::newRow("two marks") << u"1,2,3E+4"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void MkdbCsv::exponentBarcode() {
    QFETCH(QString, text);
    QFETCH(bool, exponent);
    QCOMPARE(zolvek::looksLikeExponentBarcode(text), exponent);
}

void MkdbCsv::lookAlikeColumn_data() {
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("like"); // empty: none

    QTest::newRow("satis as fiyat") << u"satis"_s << QStringList{"barkod", "urun", "fiyat"} << u"fiyat"_s;
    QTest::newRow("satis in Turkish letters") << u"satis"_s << QStringList{"SATIŞ", "fiyat"} << u"SATIŞ"_s;
    // The first column also contains a word for price, but the match on satis itself goes before
    // it, so position in the list does not decide.
    QTest::newRow("satis as part of a name")
        << u"satis"_s << QStringList{"alis_fiyati", "Satış Fiyatı"} << u"Satış Fiyatı"_s;
    QTest::newRow("urun as stok adı") << u"urun"_s << QStringList{"Barkod", "Stok_Adı", "Fiyat"} << u"Stok_Adı"_s;
    QTest::newRow("urun as Ürün") << u"urun"_s << QStringList{"Ürün", "ad"} << u"Ürün"_s;
    QTest::newRow("barkod as EAN") << u"barkod"_s << QStringList{"EAN", "ad", "satis"} << u"EAN"_s;
    // Short names such as kod and ean would turn up inside many unrelated words, so they count
    // only as the whole column name.
    QTest::newRow("short names only whole") << u"barkod"_s << QStringList{"kodlama", "eandır"} << QString();
    QTest::newRow("nothing like it") << u"urun"_s << QStringList{"kod", "fiyat"} << QString();
}

void MkdbCsv::lookAlikeColumn() {
    QFETCH(QString, wanted);
    QFETCH(QStringList, columns);
    QFETCH(QString, like);
    QCOMPARE(zolvek::lookAlikeColumn(wanted, columns).value_or(QString()), like);
}

// No application object is created; the functions under test are called directly and need no event
// loop.
QTEST_APPLESS_MAIN(MkdbCsv)
#include "tst_mkdbcsv.moc"
