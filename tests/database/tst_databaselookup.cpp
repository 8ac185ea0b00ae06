// Look-ups by barcode on product databases written by zolvek-mkdb: each price type, a Memo
// urun, compressed text and encoded pages, in Jet 4.0, Access 97 and .accdb files (in clear and
// encrypted).

#include "database.h"
#include "lookupconnection.h"
#include "tempprogramfolder.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <map>
#include <memory>

using platform::FieldValue;
using zolvek::testsupport::TempProgramFolder;

Q_DECLARE_METATYPE(FieldValue::Kind)

namespace {

// Semicolon-separated rows under a header. DUP1 stands twice so that row order shows, an empty
// field stands for a null, and a doubled quote inside a quoted field is one quote, so "Q""UOTE" is
// the barcode Q"UOTE. The text ends with a line end because writeVariant may append one more row.
const QString kProducts = QStringLiteral("barkod;urun;satis\n"
                                         "8690504000016;Çay Şekerli ğüşiöçı ĞÜŞİÖÇ;12000.5\n"
                                         "DUP1;İlk kayıt;1.25\n"
                                         "DUP1;İkinci kayıt;2.5\n"
                                         "AbC123x;Harfli barkod;3\n"
                                         "NULLURUN;;4.75\n"
                                         "NULLSATIS;Fiyatsız ürün;\n"
                                         "O'REILLY;Tek tırnaklı barkod;7.5\n"
                                         "\"Q\"\"UOTE\";Çift tırnaklı barkod;8\n"
                                         "EKSI;Eksi fiyat;-12.34\n");

// Each variant is the same table written another way; the price type decides how satis reads.
struct Variant {
    // Serves as the key in databases, as the file name and as part of the test row name, so it
    // must be unique: a second variant of the same name would overwrite the first one's file. It
    // is read as Latin-1, so keep it plain ASCII.
    const char* name;
    // Goes to zolvek-mkdb as --price-type and to expectedPrice, which takes whatever is neither
    // "currency" nor "double" as text.
    const char* priceType;
    // Extra arguments for zolvek-mkdb. An element that is exactly "memo" also makes writeVariant
    // add the row with the long name.
    QStringList options;
};
const Variant kVariants[] = {
    {"currency", "currency", {}},
    {"double", "double", {}},
    {"text", "text", {}},
    {"memo urun", "currency", {QStringLiteral("--name-type"), QStringLiteral("memo")}},
    {"compressed text", "currency", {QStringLiteral("--compress-text")}},
    {"encoded, password",
     "double",
     {QStringLiteral("--encode"), QStringLiteral("--password"), QStringLiteral("Gizli;'=\"")}},
    {"Access 97 currency", "currency", {QStringLiteral("--format"), QStringLiteral("jet3")}},
    {"Access 97 double", "double", {QStringLiteral("--format"), QStringLiteral("jet3")}},
    {"Access 97 text", "text", {QStringLiteral("--format"), QStringLiteral("jet3")}},
    {"Access 97 memo urun",
     "currency",
     {QStringLiteral("--format"), QStringLiteral("jet3"), QStringLiteral("--name-type"),
      QStringLiteral("memo")}},
    {"Access 97 encoded, password",
     "currency",
     {QStringLiteral("--format"), QStringLiteral("jet3"), QStringLiteral("--encode"),
      QStringLiteral("--password"), QStringLiteral("Gizli;'=\"")}},
    {"accdb currency", "currency", {QStringLiteral("--format"), QStringLiteral("accdb")}},
    {"accdb encrypted, memo urun, password",
     "currency",
     {QStringLiteral("--format"), QStringLiteral("accdb"), QStringLiteral("--name-type"), QStringLiteral("memo"),
      QStringLiteral("--password"), QStringLiteral("Gizli;'=\"")}},
    {"accdb encrypted text, password",
     "text",
     {QStringLiteral("--format"), QStringLiteral("accdb"), QStringLiteral("--password"),
      QStringLiteral("Gizli;'=\"")}},
};
// Must stay the same as the password spelled out in the options above. It holds ; ' = and ", which
// have a meaning in connection strings, so a password passed on without quoting would show up as a
// failed open.
const QString kVariantPassword = QStringLiteral("Gizli;'=\"");

// Only a Memo urun holds a name this long; it spans several pages.
const QString kLongName = QStringLiteral("Uzun ürün adı şğıİ ").repeated(400);

// How satis reads back for each price type, from its CSV text.
FieldValue expectedPrice(const QString& priceType, const QString& csvText) {
    // The members that don't belong to the price type keep their defaults, and
    // findsFirstMatchingRow compares those too.
    FieldValue value;
    if (priceType == QLatin1String("currency")) {
        value.kind = FieldValue::Kind::Exact;
        const qsizetype dot = csvText.indexOf(QLatin1Char('.'));
        const QString fraction = dot < 0 ? QString() : csvText.mid(dot + 1);
        // Currency has four decimals, so the fraction is filled up with zeros: "12000.5" gives
        // "12000.5000", "3" gives "3.0000" and "-12.34" gives "-12.3400". Padding never cuts, so a
        // CSV price with more than four decimals would keep them all here.
        value.exact = (dot < 0 ? csvText : csvText.left(dot)) + QLatin1Char('.') +
                      fraction.leftJustified(4, QLatin1Char('0'));
    } else if (priceType == QLatin1String("double")) {
        value.kind = FieldValue::Kind::Double;
        value.number = csvText.toDouble();
    } else {
        value.kind = FieldValue::Kind::Text;
        value.text = csvText;
    }
    return value;
}

} // namespace

// initTestCase writes every variant's file once, and the look-up tests then open those files by
// variant name. None of them writes to a table, so they don't depend on each other's order.
class DatabaseLookupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void findsFirstMatchingRow_data();
    void findsFirstMatchingRow();
    void notFound_data();
    void notFound();
    void readsAnyColumnOfTheRow();

private:
    QString writeVariant(const Variant& variant);

    std::map<QString, QString> databases; // variant -> file
    TempProgramFolder folder;
};

// Writes the CSV, has zolvek-mkdb turn it into a database and returns the database's path, or an
// empty string if a step fails. It can't use QVERIFY, which returns without a value; initTestCase
// checks the result instead.
QString DatabaseLookupTest::writeVariant(const Variant& variant) {
    QString csv = kProducts;
    if (variant.options.contains(QStringLiteral("memo")))
        csv += QStringLiteral("UZUN;") + kLongName + QStringLiteral(";1\n");
    const QString name = QString::fromLatin1(variant.name);
    const QString csvPath = folder.filePath(name + QStringLiteral(".csv"));
    const QString output = folder.filePath(name + QStringLiteral(".mdb"));
    QFile file(csvPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.toUtf8()) < 0)
        return {};
    // Closing flushes the buffered text; zolvek-mkdb could otherwise read a CSV that is cut short.
    file.close();
    QProcess mkdb;
    // The arguments go as a list with no shell between, so blanks in the file names and the quotes
    // in the password arrive unchanged. The options are copied first because << changes the list
    // it is used on.
    mkdb.start(zolvek::testsupport::mkdbProgram(),
               QStringList(variant.options) << QStringLiteral("--price-type")
                                            << QString::fromLatin1(variant.priceType) << csvPath << output);
    // waitForFinished is also false if the program could not be started. The exit code means
    // something only after a normal exit, so that is asked first.
    if (!mkdb.waitForFinished(60000) || mkdb.exitStatus() != QProcess::NormalExit || mkdb.exitCode() != 0) {
        qWarning("zolvek-mkdb: %s", mkdb.readAllStandardError().constData());
        return {};
    }
    return output;
}

void DatabaseLookupTest::initTestCase() {
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    for (const Variant& variant : kVariants) {
        const QString file = writeVariant(variant);
        // A failure in initTestCase makes Qt Test skip the test functions, so databases holds an
        // entry for every variant once they run.
        QVERIFY2(!file.isEmpty(), variant.name);
        databases[QString::fromLatin1(variant.name)] = file;
    }
}

void DatabaseLookupTest::findsFirstMatchingRow_data() {
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("priceType");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("urun");  // "<null>": null
    QTest::addColumn<QString>("satis"); // as in the CSV; "<null>": null

    struct Case {
        const char* name;
        const char* barcode;
        const char* urun;
        const char* satis;
    };
    // The expected values repeat the rows of kProducts, so change both together. "abc123X" is
    // stored as "AbC123x", which shows that letter case doesn't count.
    const Case cases[] = {
        {"Turkish name, price with thousands", "8690504000016", "Çay Şekerli ğüşiöçı ĞÜŞİÖÇ", "12000.5"},
        {"several rows, the first wins", "DUP1", "İlk kayıt", "1.25"},
        {"letter case ignored", "abc123X", "Harfli barkod", "3"},
        {"null urun", "NULLURUN", "<null>", "4.75"},
        {"null satis", "NULLSATIS", "Fiyatsız ürün", "<null>"},
        {"quote in the barcode", "O'REILLY", "Tek tırnaklı barkod", "7.5"},
        {"double quote in the barcode", "Q\"UOTE", "Çift tırnaklı barkod", "8"},
        {"negative price", "EKSI", "Eksi fiyat", "-12.34"},
    };
    // Every case runs on every variant: 14 variants by 8 cases give 112 rows.
    for (const Variant& variant : kVariants)
        for (const Case& c : cases)
            QTest::addRow("%s: %s", variant.name, c.name)
                << QString::fromLatin1(variant.name) << QString::fromLatin1(variant.priceType)
                << QString::fromUtf8(c.barcode) << QString::fromUtf8(c.urun) << QString::fromUtf8(c.satis);
    // These are the variants with "memo" in their options, the only files that hold the UZUN row.
    // The name is 19 characters repeated 400 times, 7600 in all, and ends in a blank, so a cut or
    // trimmed text fails the comparison.
    for (const char* variant : {"memo urun", "Access 97 memo urun", "accdb encrypted, memo urun, password"})
        QTest::addRow("%s: several pages long", variant) << variant << "currency"
                                                         << "uzun" << kLongName << "1";
}

void DatabaseLookupTest::findsFirstMatchingRow() {
    QFETCH(QString, variant);
    QFETCH(QString, priceType);
    QFETCH(QString, barcode);
    QFETCH(QString, urun);
    QFETCH(QString, satis);
    const QString null = QStringLiteral("<null>");

    platform::Connection connection;
    // The same password is given for every variant, so files written without one must open with it
    // too.
    QVERIFY(openLikeLookup(connection, databases.at(variant), kVariantPassword));
    platform::Recordset rows;
    QVERIFY(rows.open(byBarcode(barcode), connection));
    // eof gives an optional, so this fails both at the end of the rows and when the state could
    // not be told.
    QCOMPARE(rows.eof(), std::optional<bool>(false));

    const std::optional<FieldValue> name = rows.field(QStringLiteral("urun"));
    // No value at all means the read failed; a null in the table is a value of kind Null.
    QVERIFY(name);
    QCOMPARE(name->kind, urun == null ? FieldValue::Kind::Null : FieldValue::Kind::Text);
    if (urun != null)
        QCOMPARE(name->text, urun);

    const std::optional<FieldValue> price = rows.field(QStringLiteral("satis"));
    QVERIFY(price);
    // For a null price each member must equal that of a default-constructed FieldValue.
    const FieldValue expected = satis == null ? FieldValue{} : expectedPrice(priceType, satis);
    QCOMPARE(price->kind, expected.kind);
    QCOMPARE(price->exact, expected.exact);
    // QCOMPARE compares doubles with a small relative tolerance, not bit by bit.
    QCOMPARE(price->number, expected.number);
    QCOMPARE(price->text, expected.text);

    QVERIFY(rows.close());
    QVERIFY(connection.close());
}

void DatabaseLookupTest::notFound_data() {
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("barcode");
    // One variant for each file format, all without a password, because notFound opens them with
    // an empty one.
    for (const char* variant : {"currency", "Access 97 currency", "accdb currency"}) {
        QTest::addRow("%s: unknown", variant) << variant << "0000000000000";
        QTest::addRow("%s: empty (a box of spaces, trimmed)", variant) << variant << "";
        QTest::addRow("%s: prefix of a barcode", variant) << variant << "869050400001";
        QTest::addRow("%s: barcode with a blank after it", variant) << variant << "DUP1 ";
        // Pasted into a query without escaping, this would make the condition true for every row,
        // and eof would be false.
        QTest::addRow("%s: quote trick", variant) << variant << "x' OR '1'='1";
        // As a LIKE pattern this would match both DUP1 rows.
        QTest::addRow("%s: wildcard", variant) << variant << "DUP%";
    }
}

void DatabaseLookupTest::notFound() {
    QFETCH(QString, variant);
    QFETCH(QString, barcode);
    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, databases.at(variant), QString()));
    platform::Recordset rows;
    QVERIFY(rows.open(byBarcode(barcode), connection));
    QCOMPARE(rows.eof(), std::optional<bool>(true));
    QVERIFY(!rows.field(QStringLiteral("urun")));
    // Asked before close, so that it is the error of the field call above.
    QCOMPARE(rows.lastError(), platform::DbError::NoCurrentRow);
    QVERIFY(rows.close());
}

void DatabaseLookupTest::readsAnyColumnOfTheRow() {
    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, databases.at(QStringLiteral("currency")), QString()));
    platform::Recordset rows;
    // Barcode and column name are both given in another letter case than the table's; the value
    // must come back as stored, "DUP1".
    QVERIFY(rows.open(byBarcode(QStringLiteral("dup1")), connection));
    const std::optional<FieldValue> barkod = rows.field(QStringLiteral("BARKOD"));
    QVERIFY(barkod);
    QCOMPARE(barkod->text, QStringLiteral("DUP1"));
    // There is a current row here, so an unknown column must be told apart from the NoCurrentRow
    // that notFound expects.
    QVERIFY(!rows.field(QStringLiteral("fiyat")));
    QCOMPARE(rows.lastError(), platform::DbError::NoSuchColumn);
}

QTEST_GUILESS_MAIN(DatabaseLookupTest)
#include "tst_databaselookup.moc"
