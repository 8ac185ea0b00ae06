// findFirst on files written by zolvek-mkdb: the barcode look-up the price checker makes.

#include "jet/index/index_lookup.h"
#include "jet_open.h"
#include "mkdb_run.h"

#include <QtTest>
#include <stop_token>

using namespace jettest;

namespace {

// The rows are built in pairs and odd cases that the tests below rely on: ABC-12 and abc-12 differ
// only in case, 111 occurs twice, and two rows leave a field empty. The order matters, since the
// first of equal barcodes is the expected answer. Adding a row at the end breaks the case that
// looks up the last one.
const QString kCsv = QStringLiteral("barkod;urun;satis\n"
                                    "0000000000007;Çay 500 g;12.50\n"
                                    "ABC-12;Süt tam yağlı;0.5\n"
                                    "abc-12;second abc;1\n"
                                    "111;first of two;1\n"
                                    "111;second of two;2\n"
                                    "NOURUN;;5\n"
                                    "NOSATIS;Adsız fiyat;\n"
                                    "x'y;Tek tırnak;3\n"
                                    "\"q\"\"z\";Çift tırnak;4\n"
                                    "ÇAĞ-ış;İğdır ılık ŞÜÖÇ;12000.5\n"
                                    "last;Son;-0.01\n");

// The order here fixes the order of the values in a found row: urun is at(0) and satis is at(1) in
// lookUp.
const std::u16string kWanted[] = {u"urun", u"satis"};

// Keeps a failed look-up apart from one that found nothing: ok false means the open or the search
// failed, while ok true with found false means the search ran and no row matched.
struct Found {
    bool ok = false; // the look-up itself succeeded
    bool found = false;
    QString urun, satis;
    // The kind is kept beside the text because a double and a text price can read the same, as
    // 12000.5 does in priceTypes.
    jet::Value::Kind satisKind = jet::Value::Kind::Null;
};

// Opens the file afresh on each call, so nothing read by an earlier Database object is reused
// through it. A failed open and a failed search both return with ok false; a test that must tell
// them apart has to open the file itself, as failures does.
Found lookUp(const QString& path, const QString& password, const QString& barcode) {
    Found f;
    auto opened = openPath(path, password);
    if (jet::failure(opened))
        return f;
    auto r =
        std::get<jet::Database>(opened).findFirst(u"urunler", u"barkod", barcode.toStdU16String(), kWanted);
    if (jet::failure(r))
        return f;
    // Set before the row is examined: an empty optional is a successful look-up without a match,
    // not an error.
    f.ok = true;
    const auto& row = std::get<std::optional<jet::Row>>(r);
    if (!row)
        return f;
    f.found = true;
    // A null value comes out as the text <null>, which the null cases in byBarcode_data expect, so
    // it can't be mistaken for an empty string.
    f.urun = text(row->at(0));
    f.satis = text(row->at(1));
    f.satisKind = row->at(1).kind;
    return f;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the one it is named after. Tests that need files make them in a QTemporaryDir of their own,
// which is deleted when it goes out of scope, so no test depends on another's file.
class Lookup : public QObject {
    Q_OBJECT

private slots:
    // Crosses the ten file forms with twelve barcodes, giving 120 rows. The expected values don't
    // vary with the form: the same CSV must give the same answers however the file stores it.
    void byBarcode_data() {
        QTest::addColumn<QStringList>("mkdb");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("urun");
        QTest::addColumn<QString>("satis");
        const QStringList jet3{"--format", "jet3"};
        // The options given to runMkdb for each form. The empty list leaves the tool's defaults in
        // force, and operator+ appends further options to the jet3 pair.
        const QStringList forms[] = {{},
                                     {"--compress-text"},
                                     {"--encode"},
                                     {"--name-type", "memo"},
                                     {"--name-type", "memo", "--compress-text", "--encode"},
                                     jet3,
                                     jet3 + QStringList{"--encode"},
                                     jet3 + QStringList{"--name-type", "memo", "--encode"},
                                     {"--format", "accdb"},
                                     {"--format", "accdb", "--password", "Gizli şifre 2010"}};
        // Matched to forms by index alone, so an entry added to one array needs its counterpart at
        // the same position in the other. The loop runs to the size of forms and would read past
        // the end of a shorter formNames.
        const char* formNames[] = {"plain",
                                   "compressed",
                                   "encoded",
                                   "memo",
                                   "memo compressed encoded",
                                   "Access 97",
                                   "Access 97 encoded",
                                   "Access 97 memo encoded",
                                   "accdb",
                                   "accdb encrypted"};
        for (std::size_t i = 0; i < std::size(forms); ++i) {
            const QStringList& m = forms[i];
            // Returns the new row by reference so that the values can be streamed into it, in the
            // order of the addColumn calls above. The form's name goes in front to keep row names
            // distinct across forms.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s, %s", formNames[i], what);
            };
            // The price comes back with four decimals: 12.50 in the CSV is expected as 12.5000.
            row("found") << m << "0000000000007" << true << "Çay 500 g"
                         << "12.5000";
            row("not found") << m << "0000000000008" << false << ""
                             << "";
            // The leading space counts as part of the value, so the look-up succeeds but finds no
            // row.
            row("no trimming") << m << " 0000000000007" << false << ""
                               << "";
            // On a text column an empty barcode is an ordinary value that no row holds. On a
            // number column it fails instead, as numberBarcode_data expects.
            row("empty barcode") << m << "" << false << ""
                                 << "";
            // Both rows with 111 match; the price 1.0000 rather than 2.0000 confirms that the
            // earlier one was returned.
            row("first of several") << m << "111" << true << "first of two"
                                    << "1.0000";
            // aBc-12 equals both ABC-12 and abc-12 when case is ignored, and ABC-12 stands first
            // in the file.
            row("case, first match") << m << "aBc-12" << true << "Süt tam yağlı"
                                     << "0.5000";
            row("Turkish case") << m << "çağ-IŞ" << true << "İğdır ılık ŞÜÖÇ"
                                << "12000.5000";
            row("null urun") << m << "NOURUN" << true << "<null>"
                             << "5.0000";
            row("null satis") << m << "nosatis" << true << "Adsız fiyat"
                              << "<null>";
            row("single quote") << m << "x'y" << true << "Tek tırnak"
                                << "3.0000";
            // The CSV writes this barcode as a quoted field with its inner quote doubled; the
            // stored value is q"z.
            row("double quote") << m << "q\"z" << true << "Çift tırnak"
                                << "4.0000";
            // Reaches the end of the table and checks that the sign survives on a price smaller
            // than one: -0.01 becomes -0.0100.
            row("last row, negative") << m << "LAST" << true << "Son"
                                      << "-0.0100";
        }
    }

    void sameCodesAnotherValue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("jet3");
        // The answer expected from onlyMarksApart: true where the two texts are distinct values
        // that differ only in marks, false where the difference means the row no longer fits its
        // entry.
        QTest::addColumn<bool>("passedOver");
        // Texts whose entries begin with the wanted value's codes without being equal to it:
        // passed over as another value, or taken as a row that changed under its entry.
        QTest::newRow("hyphen, Jet 4.0") << "-1"
                                         << "1" << false << true;
        // The two differ only in the accent on the last letter, so the entry belongs to another
        // value and is no sign of a changed row.
        QTest::newRow("accented letter") << "café"
                                         << "cafe" << false << true;
        QTest::newRow("no-break space, Jet 3") << "a\u00A0a"
                                               << "a a" << true << true;
        QTest::newRow("en dash, Jet 3") << "a\u2013a"
                                        << "a-a" << true << true;
        // The superscript ³ stands against a plain 3 at the same place, which counts as a
        // difference in marks under the Jet 3 layout.
        QTest::newRow("superscript three, Jet 3") << "12\u00B3"
                                                  << "123" << true << true;
        // Here one character has been replaced by an unrelated one, which no mark explains, so the
        // answer is false. The next row expects the same under the Jet 3 layout.
        QTest::newRow("1 garbled into !") << "!23"
                                          << "123" << false << false;
        QTest::newRow("1 garbled into !, Jet 3") << "!23"
                                                 << "123" << true << false;
        QTest::newRow("a control character before it") << QStringLiteral("\u0001") + "123"
                                                       << "123" << true << false;
        // 1234 begins with all of 123, yet a further digit is more than a mark. The row after this
        // one covers the opposite case, where the stored text is the shorter.
        QTest::newRow("a digit more") << "1234"
                                      << "123" << false << false;
        QTest::newRow("a digit less") << "12"
                                      << "123" << false << false;
    }

    // Calls the comparison directly and needs no file, so the stored and wanted texts can be pairs
    // that no generated table holds.
    void sameCodesAnotherValue() {
        QFETCH(QString, stored);
        QFETCH(QString, wanted);
        QFETCH(bool, jet3);
        QFETCH(bool, passedOver);
        QCOMPARE(jet::onlyMarksApart(stored.toStdU16String(), wanted.toStdU16String(),
                                     jet3 ? jet::TextKeyLayout::Jet3 : jet::TextKeyLayout::Jet4),
                 passedOver);
    }

    // Crosses four number types with twelve barcodes. An empty urun stands for both no match and a
    // failed look-up; the ok column tells the two apart.
    void numberBarcode_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("urun");
        for (const char* type : {"long", "double", "currency", "decimal"}) {
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s, %s", type, what);
            };
            row("equal") << type << "7" << true << "Yedi";
            // Both 0007 and the stored 007 read as the number 7, so two rows are equal to it and
            // the first, Yedi, is expected.
            row("leading zeros") << type << "0007" << true << "Yedi";
            row("plus sign") << type << "+7" << true << "Yedi";
            row("zero") << type << "000" << true << "Sıfır";
            // The sign of zero is ignored: -0 has to find the row stored as 0.
            row("minus zero") << type << "-0" << true << "Sıfır";
            row("negative") << type << "-005" << true << "Eksi";
            // Still fits a 32-bit Long, whose largest value is 2147483647.
            row("large") << type << "1234567890" << true << "Büyük";
            row("not there") << type << "8" << true << "";
            // Too large for a 32-bit Long, but it does read as a number. That makes it a
            // successful look-up without a match, even where the column could not hold the value.
            row("beyond Long") << type << "12345678901234" << true << "";
            row("letters: type mismatch") << type << "7a" << false << "";
            // A sign without digits is not a number, so it fails just as letters do.
            row("sign alone: type mismatch") << type << "-" << false << "";
            row("empty: type mismatch") << type << "" << false << "";
        }
    }

    // barkod stored as a number: a barcode that reads as one equals the row holding that number,
    // the first of them in file order; one that does not fails the look-up, as Jet's type mismatch.
    void numberBarcode() {
        QFETCH(QString, type);
        QFETCH(QString, barcode);
        QFETCH(bool, ok);
        QFETCH(QString, urun);
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"), {"--barcode-type", type},
                                     QStringLiteral("barkod;urun;satis\n7;Yedi;1\n0;Sıfır;2\n-5;Eksi;3\n"
                                                    "007;İkinci yedi;4\n1234567890;Büyük;5\n"),
                                     &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const Found f = lookUp(path, {}, barcode);
        QCOMPARE(f.ok, ok);
        QCOMPARE(f.urun, urun);
        // Works because every row in this CSV has a name: an empty expected urun can only mean
        // that no row is to be returned.
        QCOMPARE(f.found, !urun.isEmpty());
    }

    void byBarcode() {
        QFETCH(QStringList, mkdb);
        QFETCH(QString, barcode);
        QFETCH(bool, found);
        QFETCH(QString, urun);
        QFETCH(QString, satis);
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"), mkdb, kCsv, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        // The password is the list element after --password. For the encrypted form, the option is
        // at index 2 and its value at index 3; for the others indexOf gives -1 and a null password
        // is used.
        const qsizetype at = mkdb.indexOf(QStringLiteral("--password"));
        const Found f = lookUp(path, at < 0 ? QString() : mkdb.at(at + 1), barcode);
        // Must hold for the rows that expect no match too; otherwise a look-up that failed would
        // pass as one that found nothing.
        QVERIFY(f.ok);
        QCOMPARE(f.found, found);
        QCOMPARE(f.urun, urun);
        QCOMPARE(f.satis, satis);
    }

    void priceTypes_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("priceType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("satis");
        for (const char* format : {"jet4", "jet3"}) {
            QTest::addRow("%s, currency, exact", format)
                << format << "currency" << int(jet::Value::Kind::Exact) << "12000.5000";
            // The double and the text price both read 12000.5, so only the kind separates these
            // two rows. The currency row differs in its text as well, with four decimals.
            QTest::addRow("%s, double", format)
                << format << "double" << int(jet::Value::Kind::Double) << "12000.5";
            QTest::addRow("%s, text, as stored", format)
                << format << "text" << int(jet::Value::Kind::Text) << "12000.5";
        }
    }

    void priceTypes() {
        QFETCH(QString, format);
        QFETCH(QString, priceType);
        QFETCH(int, kind);
        QFETCH(QString, satis);
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"),
                                     {"--format", format, "--price-type", priceType}, kCsv, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        // Finds the row stored as ÇAĞ-ış, whose price in the CSV is 12000.5.
        const Found f = lookUp(path, {}, QStringLiteral("ÇAĞ-IŞ"));
        QVERIFY(f.found);
        QCOMPARE(int(f.satisKind), kind);
        QCOMPARE(f.satis, satis);
    }

    // Long memo names on one and on several long-value pages come back whole.
    void memoNames_data() {
        // The repeated piece has 14 characters, so the names are 28, 2100 and 21000 characters
        // long. The last exceeds a 4096-byte page even at one byte per character.
        QTest::addColumn<int>("repeat");
        QTest::newRow("inline") << 2;
        QTest::newRow("one page") << 150;
        QTest::newRow("several pages") << 1500;
    }

    void memoNames() {
        QFETCH(int, repeat);
        // Each repetition ends in a space, so the name does too. The exact comparison below fails
        // if trailing spaces are trimmed on writing or on reading.
        const QString name = QString(QStringLiteral("Uzun ürün adı ")).repeated(repeat);
        for (const QStringList& extra : {QStringList{}, QStringList{"--compress-text"}}) {
            // Declared inside the loop so that each variant gets an empty directory and the same
            // file name can be used again.
            QTemporaryDir dir;
            QString error;
            const QString path =
                runMkdb(dir, QStringLiteral("urunler.mdb"), QStringList{"--name-type", "memo"} + extra,
                        QStringLiteral("barkod;urun;satis\nM;%1;1\n").arg(name), &error);
            QVERIFY2(!path.isEmpty(), qPrintable(error));
            const Found f = lookUp(path, {}, QStringLiteral("m"));
            QVERIFY(f.found);
            QCOMPARE(f.urun, name);
        }
    }

    void passwordProtected_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("Jet 4.0") << "jet4";
        QTest::newRow("Access 97") << "jet3";
        QTest::newRow("Access 2007-2019, encrypted") << "accdb";
    }

    void passwordProtected() {
        QFETCH(QString, format);
        QTemporaryDir dir;
        QString error;
        // The name stays urunler.mdb even for the accdb format, so here the extension doesn't
        // match the format.
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"),
                                     {"--format", format, "--password", "Gizli Şifre"}, kCsv, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        // Shows first that the file and the barcode are good, so that the two failures below can
        // be put down to the password.
        QVERIFY(lookUp(path, QStringLiteral("Gizli Şifre"), QStringLiteral("111")).found);
        // Differs from the real password only in the case of G and Ş: barcodes ignore case,
        // passwords do not.
        QVERIFY(!lookUp(path, QStringLiteral("gizli şifre"), QStringLiteral("111")).ok);
        QVERIFY(!lookUp(path, QString(), QStringLiteral("111")).ok);
    }

    // Looks up the last of 60000 generated rows, then the number just after it. Generated barcodes
    // are padded with zeros to 13 digits, so the text must be given in that full form.
    void manyRows() {
        QTemporaryDir dir;
        QString error;
        const QString path =
            runMkdb(dir, QStringLiteral("urunler.mdb"), {"--generate", "60000"}, QString(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const Found last = lookUp(path, {}, QStringLiteral("0000000060000"));
        QVERIFY(last.found);
        QCOMPARE(last.urun, QStringLiteral("Ürün 60000"));
        QCOMPARE(last.satis, QStringLiteral("600.0000"));
        QVERIFY(!lookUp(path, {}, QStringLiteral("0000000060001")).found);
    }

    // Each failing row has one thing wrong and the rest valid, so the error kind can have only one
    // cause. The barcode is not a column here, because the test uses the same one throughout.
    void failures_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("kind");
        QTest::newRow("no such table") << "urunlerx"
                                       << "barkod"
                                       << "urun" << int(jet::ErrorKind::NoSuchTable);
        QTest::newRow("no such key column") << "urunler"
                                            << "barkodx"
                                            << "urun" << int(jet::ErrorKind::NoSuchColumn);
        // The key column is valid here, so the error has to come from checking the columns asked
        // for.
        QTest::newRow("no such wanted column") << "urunler"
                                               << "barkod"
                                               << "fiyat" << int(jet::ErrorKind::NoSuchColumn);
        // A number column takes a value that reads as a number; anything else is Jet's type mismatch.
        QTest::newRow("key a number, value not") << "urunler"
                                                 << "satis"
                                                 << "urun" << int(jet::ErrorKind::WrongColumnType);
        // Expects no error, although 11a matches no row: a search without a match is still a
        // success.
        QTest::newRow("names ignore case") << "URUNLER"
                                           << "Barkod"
                                           << "URUN" << int(jet::ErrorKind::None);
    }

    void failures() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, wanted);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"), {}, kCsv);
        QVERIFY(!path.isEmpty());
        auto opened = openPath(path);
        QVERIFY(!jet::failure(opened));
        const std::u16string w[] = {wanted.toStdU16String()};
        // 11a suits both uses: as text it is a valid barcode, and against the number column satis
        // it does not read as a number and gives the type mismatch.
        auto r = std::get<jet::Database>(opened).findFirst(table.toStdU16String(), column.toStdU16String(),
                                                           u"11a", w);
        // A success is mapped to ErrorKind::None so that one comparison covers failing and
        // succeeding rows.
        QCOMPARE(int(jet::failure(r) ? jet::failure(r)->kind : jet::ErrorKind::None), kind);
    }

    void stopRequested() {
        QTemporaryDir dir;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"), {"--generate", "100"}, QString());
        QVERIFY(!path.isEmpty());
        auto opened = openPath(path);
        QVERIFY(!jet::failure(opened));
        std::stop_source stop;
        // Requested before the search starts, so the outcome doesn't depend on timing. The barcode
        // is the last of the 100 generated, so without the stop the row would be there to find.
        stop.request_stop();
        auto r = std::get<jet::Database>(opened).findFirst(u"urunler", u"barkod", u"0000000000100", kWanted,
                                                           stop.get_token());
        QVERIFY(jet::failure(r));
        QCOMPARE(jet::failure(r)->kind, jet::ErrorKind::Cancelled);
    }

    // A file rewritten larger under an open database (a share that still reports the old size,
    // a backup restored): the pages past the old size are read from the file opened afresh, once.
    void fileGrowsUnderTheRead_data() {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("through the index") << true;
        QTest::newRow("by scanning") << false;
    }

    void fileGrowsUnderTheRead() {
        QFETCH(bool, indexed);
        QTemporaryDir dir;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"), {"--generate", "100"}, QString());
        // Generated under another name so that its bytes can be copied over the open file. Only
        // this one has barcodes above 100.
        const QString larger = runMkdb(dir, QStringLiteral("larger.mdb"), {"--generate", "5000"}, QString());
        QVERIFY(!path.isEmpty() && !larger.isEmpty());
        auto opened = openPath(path);
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        // Set before the first look-up, so that the whole sequence below runs by the chosen route.
        db.setUseIndexes(indexed);

        // Rewritten in place after the open took its size: the descriptor sees the new bytes.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(readWholeFile(larger)) > 0);
        // Closing flushes what QFile has buffered; without it the look-up could meet a partly
        // written file.
        file.close();

        // Number 4999 exists only in the larger file, so finding it proves that the new contents
        // were read.
        const auto found = db.findFirst(u"urunler", u"barkod", u"0000000004999", kWanted);
        const jet::Error* e = jet::failure(found);
        QVERIFY2(!e, e ? e->detail.c_str() : "");
        const auto& row = std::get<std::optional<jet::Row>>(found);
        QVERIFY(row);
        QCOMPARE(text(row->at(0)), QStringLiteral("Ürün 4999"));
        // The flag describes the latest look-up only. The first one meets the change and sets it;
        // the second works on the file already opened afresh and must leave it clear.
        QVERIFY(db.lastRoute().fileChanged);
        QVERIFY(!jet::failure(db.findFirst(u"urunler", u"barkod", u"0000000004000", kWanted)));
        QVERIFY(!db.lastRoute().fileChanged);

        // Cut short under the read: still damage, said to have met a changing file. (A barcode
        // whose pages this open has not read yet: pages it holds answer as the file was.)
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Keeps the first 40 pages of 4096 bytes, 163840 bytes in all, so later pages are gone.
        QVERIFY(file.write(readWholeFile(larger).left(40 * 4096)) > 0);
        file.close();
        const auto cut = db.findFirst(u"urunler", u"barkod", u"0000000003000", kWanted);
        QVERIFY(jet::failure(cut));
        QCOMPARE(int(jet::failure(cut)->kind), int(jet::ErrorKind::Damaged));
        // The kind Damaged alone would also fit a file that was broken from the start. The message
        // is what tells the cases apart, so changing its wording breaks this check.
        QVERIFY2(jet::failure(cut)->detail.find("changed while it was read") != std::string::npos,
                 jet::failure(cut)->detail.c_str());

        // A whole-table read that meets the change (its pages now past the file's end) says so
        // too, and the next read is of the file as it now is.
        const QString small = runMkdb(dir, QStringLiteral("small.mdb"), {"--generate", "100"}, QString());
        // The old file is removed first because QFile::copy does not overwrite an existing one.
        // This restores the full 5000 rows after the cut above.
        QVERIFY(QFile::remove(path) && QFile::copy(larger, path));
        auto reopened = openPath(path);
        QVERIFY(!jet::failure(reopened));
        auto& again = std::get<jet::Database>(reopened);
        // Taken while the file is still whole, so the scan below starts from a description of the
        // larger table and then meets the smaller file.
        auto table = again.table(u"urunler");
        QVERIFY(!jet::failure(table));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(readWholeFile(small)) > 0);
        file.close();
        std::size_t rows = 0;
        // The callback returns true for every row, since rows is at least 1 after the increment,
        // and the scan is expected to go on until it runs into the change.
        const jet::Error scanned =
            again.scan(std::get<jet::TableInfo>(table), [&](const jet::Row&) { return ++rows > 0; });
        QCOMPARE(int(scanned.kind), int(jet::ErrorKind::Damaged));
        QVERIFY2(scanned.detail.find("changed while it was read") != std::string::npos, scanned.detail.c_str());
        // The same Database must stay usable after the failed scan. Barcode 50 lies within the 100
        // rows of the smaller file.
        QVERIFY(!jet::failure(again.findFirst(u"urunler", u"barkod", u"0000000000050", kWanted)));
    }
};

// Supplies a main with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(Lookup)
#include "tst_lookup.moc"
