// Look-ups by barcode on product databases written by zolvek-mkdb, one for each price type.

#include "database.h"
#include "lookupconnection.h"
#include "tempprogramfolder.h"

#include <QTest>
#include <map>
#include <memory>

using platform::FieldValue;
using zolvek::testsupport::DatabaseOptions;
using zolvek::testsupport::TempProgramFolder;

Q_DECLARE_METATYPE(FieldValue::Kind)

namespace {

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

const QString kPriceTypes[] = {QStringLiteral("currency"), QStringLiteral("double"), QStringLiteral("text")};

// How satis reads back for each price type, from its CSV text.
FieldValue expectedPrice(const QString& priceType, const QString& csvText) {
    FieldValue value;
    if (priceType == QLatin1String("currency")) {
        value.kind = FieldValue::Kind::Exact;
        const qsizetype dot = csvText.indexOf(QLatin1Char('.'));
        const QString fraction = dot < 0 ? QString() : csvText.mid(dot + 1);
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
    std::map<QString, QString> databases; // price type -> file
    TempProgramFolder folder;
};

void DatabaseLookupTest::initTestCase() {
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    for (const QString& type : kPriceTypes) {
        DatabaseOptions options;
        options.priceType = type;
        const QString file = folder.writeDatabase(kProducts, options, type + QStringLiteral(".mdb"));
        QVERIFY2(!file.isEmpty(), qPrintable(folder.errorString()));
        databases[type] = file;
    }
}

void DatabaseLookupTest::findsFirstMatchingRow_data() {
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
    for (const QString& type : kPriceTypes)
        for (const Case& c : cases)
            QTest::addRow("%s: %s", qPrintable(type), c.name)
                << type << QString::fromUtf8(c.barcode) << QString::fromUtf8(c.urun)
                << QString::fromUtf8(c.satis);
}

void DatabaseLookupTest::findsFirstMatchingRow() {
    QFETCH(QString, priceType);
    QFETCH(QString, barcode);
    QFETCH(QString, urun);
    QFETCH(QString, satis);
    const QString null = QStringLiteral("<null>");

    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, databases.at(priceType), QString()));
    platform::Recordset rows;
    QVERIFY(rows.open(byBarcode(barcode), connection));
    QCOMPARE(rows.eof(), std::optional<bool>(false));

    const std::optional<FieldValue> name = rows.field(QStringLiteral("urun"));
    QVERIFY(name);
    QCOMPARE(name->kind, urun == null ? FieldValue::Kind::Null : FieldValue::Kind::Text);
    if (urun != null)
        QCOMPARE(name->text, urun);

    const std::optional<FieldValue> price = rows.field(QStringLiteral("satis"));
    QVERIFY(price);
    const FieldValue expected = satis == null ? FieldValue{} : expectedPrice(priceType, satis);
    QCOMPARE(price->kind, expected.kind);
    QCOMPARE(price->exact, expected.exact);
    QCOMPARE(price->number, expected.number);
    QCOMPARE(price->text, expected.text);

    QVERIFY(rows.close());
    QVERIFY(connection.close());
}

void DatabaseLookupTest::notFound_data() {
    QTest::addColumn<QString>("barcode");
    QTest::newRow("unknown") << "0000000000000";
    QTest::newRow("empty (a box of spaces, trimmed)") << "";
    QTest::newRow("prefix of a barcode") << "869050400001";
    QTest::newRow("barcode with a blank after it") << "DUP1 ";
    QTest::newRow("quote trick") << "x' OR '1'='1";
    QTest::newRow("wildcard") << "DUP%";
}

void DatabaseLookupTest::notFound() {
    QFETCH(QString, barcode);
    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, databases.at(QStringLiteral("currency")), QString()));
    platform::Recordset rows;
    QVERIFY(rows.open(byBarcode(barcode), connection));
    QCOMPARE(rows.eof(), std::optional<bool>(true));
    QVERIFY(!rows.field(QStringLiteral("urun")));
    QCOMPARE(rows.lastError(), platform::DbError::NoCurrentRow);
    QVERIFY(rows.close());
}

void DatabaseLookupTest::readsAnyColumnOfTheRow() {
    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, databases.at(QStringLiteral("currency")), QString()));
    platform::Recordset rows;
    QVERIFY(rows.open(byBarcode(QStringLiteral("dup1")), connection));
    const std::optional<FieldValue> barkod = rows.field(QStringLiteral("BARKOD"));
    QVERIFY(barkod);
    QCOMPARE(barkod->text, QStringLiteral("DUP1"));
    QVERIFY(!rows.field(QStringLiteral("fiyat")));
    QCOMPARE(rows.lastError(), platform::DbError::NoSuchColumn);
}

QTEST_GUILESS_MAIN(DatabaseLookupTest)
#include "tst_databaselookup.moc"
