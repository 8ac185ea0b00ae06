// Our reader and libmdb agree on the tables, columns, row count and every value of real
// Access files and of files written by zolvek-mkdb.

#include "jet/database/database.h"
#include "libmdb_table.h"
#include "mkdb_run.h"
#include "sharedtestdata.h"
#include "jet/file/utf8.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace jettest;

namespace {

// Hands back standard output, or "failed: " plus standard error when the program cannot start,
// runs past 60 seconds, crashes or exits with a nonzero code. The caller compares bytes, so a
// failed run turns up there as a difference that carries its reason.
QByteArray runTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    // The order matters: the exit status is settled only after the wait, and the exit code has a
    // meaning only after a normal exit.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "failed: " + p.readAllStandardError();
    return p.readAllStandardOutput();
}

QString fromU16(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

// Empty when the two readers agree on one value, else what differs.
QString disagreement(const jet::Value& ours, const jet::ColumnInfo& column, const QString& theirs) {
    using Kind = jet::Value::Kind;
    // libmdb 1.0 gives calculated columns wrapped or empty: tst_accdb checks them against the
    // file's own content.
    if (column.calculated)
        return {};
    // Our kind picks the rule, since libmdb's side is text whatever the type. Each case returns,
    // so the line after the switch is reached only by a kind without a case here, and that counts
    // as a disagreement.
    switch (ours.kind) {
    // libmdb's side cannot tell null from empty text, as both arrive empty. Our null therefore
    // passes against an empty text, and in the next case our empty text passes against a null.
    case Kind::Null:
        return theirs.isEmpty() ? QString() : QStringLiteral("null against \"%1\"").arg(theirs);
    case Kind::Text: {
        // Bytes a Windows code page leaves undefined are C1 controls to Windows and to us; libmdb's
        // iconv makes them '?'.
        QString text = fromU16(ours.text);
        // libmdb prints a character outside the Basic Multilingual Plane as "??".
        if (theirs.contains(QLatin1String("??"))) {
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
                    text.replace(i, 2, QStringLiteral("??"));
            }
        }
        // Applied only when libmdb's text has a '?' somewhere. Without one, a character such as
        // U+0081 stays as it is and has to match exactly.
        for (QChar& c : text) {
            if (c.unicode() >= 0x80 && c.unicode() <= 0x9F && theirs.contains(QLatin1Char('?')))
                c = QLatin1Char('?');
        }
        // The whole texts are compared after both substitutions, so a missing or extra character
        // still shows.
        return text == theirs ? QString() : QStringLiteral("\"%1\" against \"%2\"").arg(text, theirs);
    }
    // Compared as text, not as numbers, so the count of decimals matters too: "12.5" against
    // "12.5000" is a disagreement.
    case Kind::Exact:
        return QString::fromStdString(ours.exact) == theirs
                   ? QString()
                   : QStringLiteral("%1 against %2").arg(QString::fromStdString(ours.exact), theirs);
    case Kind::Boolean:
        return theirs == (ours.boolean ? u"1" : u"0") ? QString()
                                                      : QStringLiteral("boolean against %1").arg(theirs);
    // The exception below needs both a negative number and that one text. A later date printed
    // that way is still reported, while an early date that meets both is accepted without a check
    // of its value.
    case Kind::DateTime: {
        const QString iso = QString::fromStdString(jet::formatDateTime(ours.number));
        // libmdb prints every date before 1899-12-30 as this day 0 of January 1900.
        if (ours.number < 0 && theirs == QLatin1String("1900-01-00T00:00:00"))
            return {};
        return iso == theirs ? QString() : QStringLiteral("%1 against %2").arg(iso, theirs);
    }
    case Kind::Double: {
        // libmdb prints with %.16g (a Single as a float); compare the numbers, not the texts.
        bool ok = false;
        const double d = theirs.toDouble(&ok);
        // The tolerance is relative above 1 and absolute below it. For 12000.5 a Single may be off
        // by about 0.012 and a Double by about 1.2e-11; for 0.001 the limits are 1e-6 and 1e-15
        // themselves.
        const double tolerance = column.type == jet::ColumnType::Single ? 1e-6 : 1e-15;
        if (ok && std::fabs(d - ours.number) <= tolerance * std::max(1.0, std::fabs(d)))
            return {};
        // 17 significant digits tell any two doubles apart, so a difference in the last bit is
        // visible in the message. Text that is not a number ends here too, because ok is false.
        return QStringLiteral("%1 against %2").arg(ours.number, 0, 'g', 17).arg(theirs);
    }
    case Kind::Binary:
        // libmdb binds binary data as text and stops at the first zero byte: nothing to compare.
        return {};
    case Kind::ComplexKey:
    case Kind::DateTimeExtended:
        // libmdb 1.0 prints neither (tst_accdb checks them against the files' own content).
        return {};
    }
    return QStringLiteral("unknown kind");
}

// Empty when the row agrees with libmdb's, else the first difference.
QString rowDisagreement(const jet::Row& row, const jet::TableInfo& info, const LibmdbTable& other,
                        std::size_t n) {
    // Walks by the width of our row and uses c on the other side unchecked, so the caller must
    // have found equal column counts first and must pass an n below the number of libmdb's rows.
    for (std::size_t c = 0; c < row.size(); ++c) {
        const QString d = disagreement(row[c], info.columns[c], other.rows[n].at(int(c)));
        if (!d.isEmpty())
            return QStringLiteral("%1 row %2 column %3: %4")
                .arg(fromU16(info.name))
                .arg(n)
                .arg(other.columns[c].name, d);
    }
    return {};
}

// inOrder false: libmdb reads rows that moved to an overflow page where they now lie, ours
// where they were; the same rows must be there, in any order.
void compareFile(const QString& path, const std::u16string& password, bool inOrder = true) {
    // The database lives inside this result, and db below is a reference into it, so the result
    // has to stay in scope until the last scan.
    auto opened = jet::Database::openFile(path.toStdString(), password);
    // A failed check returns from compareFile only, not from the test slot that called it. The
    // callers make this call their last step, so nothing runs on after a failure. failure() is
    // null on success, hence the guard around the message.
    QVERIFY2(!jet::failure(opened), jet::failure(opened) ? jet::failure(opened)->detail.c_str() : "");
    auto& db = std::get<jet::Database>(opened);

    // libmdb reads Jet 3 text as Windows-1252 unless told otherwise.
    qputenv("MDB_JET3_CHARSET", "CP" + QByteArray::number(db.header().codePage));
    // The character set has to be in the environment before libmdb opens the file. The setting
    // lasts for the whole process, so each call replaces the one left by the file before: code
    // page 1252 gives "CP1252".
    const LibmdbFile theirs = libmdbTables(path);
    QVERIFY(theirs.opened);
    auto names = db.tableNames();
    QVERIFY(!jet::failure(names));
    QStringList ours;
    for (const auto& n : std::get<std::vector<std::u16string>>(names))
        ours << fromU16(n);
    // A copy, because theirs is const and the list may have to be sorted.
    QStringList theirTables = theirs.userTables;
    // Table names come from catalog rows. When those have moved to an overflow page the two
    // readers meet them in a different order, so only the set of names can be compared.
    if (!inOrder) {
        ours.sort();
        theirTables.sort();
    }
    // Once the lists are equal, a name taken from ours can be used below to ask both readers for
    // the same table.
    QCOMPARE(ours, theirTables);

    // The catalog too: it holds dates, long binary values and system flags that user tables may lack.
    for (const QString& name : ours + QStringList{QStringLiteral("MSysObjects")}) {
        // The catalog is added to the list by hand, so a file with no user tables still has one
        // table to compare.
        auto table = db.table(name.toStdU16String());
        QVERIFY(!jet::failure(table));
        const auto& info = std::get<jet::TableInfo>(table);
        const auto other = libmdbReadTable(path, name);
        QVERIFY(other);
        // The counts come first: the loop below, and rowDisagreement later, index libmdb's columns
        // with our positions.
        QCOMPARE(info.columns.size(), other->columns.size());
        for (std::size_t c = 0; c < info.columns.size(); ++c) {
            QCOMPARE(fromU16(info.columns[c].name), other->columns[c].name);
            // Compared as plain integers, so the values of jet::ColumnType must stay equal to
            // libmdb's type codes. Renumbering the enum would break this even if our reader still
            // read well.
            QCOMPARE(int(info.columns[c].type), other->columns[c].type);
        }
        QCOMPARE(info.indexes.size(), other->indexes.size());
        for (std::size_t i = 0; i < info.indexes.size(); ++i) {
            const auto& a = info.indexes[i];
            const auto& b = other->indexes[i];
            QCOMPARE(fromU16(a.name), b.name);
            QCOMPARE(a.primaryKey, b.primaryKey);
            QStringList columns;
            // An index names its columns by number, which need not be their position: with columns
            // numbered 0 and 2, number 2 is found at position 1. A number that no column has
            // becomes "?", so the comparison fails instead of the end iterator being read.
            for (const auto number : a.columns) {
                const auto c = std::find_if(info.columns.begin(), info.columns.end(),
                                            [&](const jet::ColumnInfo& x) { return x.number == number; });
                columns << (c == info.columns.end() ? QStringLiteral("?") : fromU16(c->name));
            }
            // libmdb gives a foreign key that shares another index's entry neither its key
            // columns nor that entry's flags.
            if (!b.foreignKey) {
                QCOMPARE(a.unique, b.unique);
                QCOMPARE(columns, b.columns);
            }
        }
        // n counts our rows, first keeps the earliest difference, and matched marks the libmdb
        // rows already paired with one of ours. Only the comparison without order uses the marks.
        std::size_t n = 0;
        QString first;
        std::vector<bool> matched(other->rows.size());
        // The callback records a difference instead of checking on the spot, since a QVERIFY
        // inside it would leave only the lambda.
        const jet::Error e = db.scan(info, [&](const jet::Row& row) {
            // The bound keeps a surplus row of ours from indexing past libmdb's last one; the
            // count check after the scan reports the surplus. Once a difference is stored, later
            // rows are counted but no longer compared.
            if (inOrder && n < other->rows.size() && first.isEmpty())
                first = rowDisagreement(row, info, *other, n);
            // Each of our rows claims the first free libmdb row equal to it. With a row twice in
            // ours and once in libmdb's, the second finds its partner taken and is reported. The
            // search is quadratic in the number of rows.
            if (!inOrder) {
                std::size_t m = 0;
                // The mark is tested before the comparison, so rows already claimed cost nothing
                // more.
                while (m < matched.size() && (matched[m] || !rowDisagreement(row, info, *other, m).isEmpty()))
                    ++m;
                if (m < matched.size())
                    matched[m] = true;
                else if (first.isEmpty())
                    first = QStringLiteral("%1 row %2: libmdb has no such row").arg(name).arg(n);
            }
            ++n;
            // Keeps the scan going after a difference as well, so that n ends as the full row
            // count.
            return true;
        });
        // The scan's own error comes first: after a broken scan the differences and the count
        // would mislead.
        QVERIFY2(!e, e.detail.c_str());
        QVERIFY2(first.isEmpty(), qPrintable(first));
        // Catches rows that only libmdb has. Without order, this and the pairing together give a
        // one-to-one match: every row of ours claimed a different one, and none is left over.
        QCOMPARE(n, other->rows.size());
    }
}

// Values likely to go wrong between CSV, file and reader: leading zeros, barcodes that differ only
// in case, doubled quotes (the name reads Süt "tam" yağlı), an empty name and price, an
// apostrophe, a negative price and Turkish letters.
const QString kProducts = QStringLiteral("barkod;urun;satis\n"
                                         "0000000000007;Çay 500 g;12.50\n"
                                         "ABC-12;\"Süt \"\"tam\"\" yağlı\";0.5\n"
                                         "abc-12;;\n"
                                         "x'y;Şeker;-3\n"
                                         "8690000000001;İğdır ılık ŞÜÖÇ;12000.5\n");

// A separate list because Windows-1252 has no ş, ğ, ı or İ, which kProducts uses. The dash, the
// euro sign and the low quotes sit in its 0x80 to 0x9F range, where it differs from Latin-1.
const QString kWesternProducts = QStringLiteral("barkod;urun;satis\n"
                                                "4000000000001;Crème brûlée Ærø;3.20\n"
                                                "4000000000002;Smørrebrød – €uro „Ž“;1\n"
                                                "4000000000003;;\n");

// Names up to Text(255): rows past 256 bytes, which Jet 3 lays out with a jump table.
QString longTextNames() {
    // The length also serves as barcode and price: 120 gives "120;", then 120 times ş, then
    // ";120". A failing row thus names the length that broke.
    QString csv = kProducts;
    for (int length : {120, 230, 250, 255})
        csv += QStringLiteral("%1;%2;%1\n").arg(length).arg(QString(length, QChar(u'ş')));
    return csv;
}

// 14 characters 300 times make 4200 and 18 characters 900 times make 16200, both far past the 255
// that a Text column holds, so these rows need the memo name type. The trailing space belongs to
// the value.
QString longNames() {
    QString csv = kProducts;
    csv += QStringLiteral("1;%1;1\n").arg(QString(QStringLiteral("Uzun ürün adı ")).repeated(300));
    csv += QStringLiteral("2;%1;2\n").arg(QString(QStringLiteral("Çok uzun ürün adı ")).repeated(900));
    return csv;
}

} // namespace

// The first three tests get a path in different ways and end in compareFile, which goes through
// both readers value by value. The last compares the output of the two export programs instead, so
// it also covers escaping and the null marker.
class LibmdbAgreement : public QObject {
    Q_OBJECT

private slots:
    void realFiles_data() {
        // The names and types here must match the QFETCH calls in the test, and each row has to
        // stream its values in this same order.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("inOrder");
        QTest::newRow("access2000 plain") << "access2000-plain.mdb"
                                          << "" << true;
        QTest::newRow("access2000 password") << "access2000-password.mdb"
                                             << "password" << true;
        QTest::newRow("access2003 password") << "access2003-password.mdb"
                                             << "password" << true;
        QTest::newRow("access2000 test, many types") << "access2000-test.mdb"
                                                     << "" << true;
        QTest::newRow("encoded pages") << "access-encoded.mdb"
                                       << "" << true;
        QTest::newRow("fixed text") << "fixedText.mdb"
                                    << "" << true;
        QTest::newRow("indexes") << "indexTest.mdb"
                                 << "" << true;
        // Here the two name lists are expected to be empty, so the comparison rests on the catalog
        // alone.
        QTest::newRow("no user tables") << "ucanaccess-password.mdb"
                                        << "ucanaccess" << true;
        for (const char* file : {"testV1997.mdb", "jet3-encoded.mdb", "overflowTestV1997.mdb",
                                 "delColTestV1997.mdb", "indexTestV1997.mdb", "compIndexTestV1997.mdb"})
            QTest::addRow("Access 97 %s", file) << QString::fromLatin1(file) << "" << true;
        // Catalog rows on an overflow page.
        QTest::newRow("Access 97 testIndexCodesV1997.mdb") << "testIndexCodesV1997.mdb"
                                                           << "" << false;
    }

    void realFiles() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(bool, inOrder);
        // An empty path means the shared file is not there. The row is then skipped, not failed,
        // so the suite runs without that data.
        const QString path = zolvek::testsupport::sharedTestFile(file);
        if (path.isEmpty())
            QSKIP("shared Jet test data not present");
        compareFile(path, password.toStdU16String(), inOrder);
    }

    // libmdb opens no encrypted .accdb file: the plain ones here, the encrypted ones against
    // mdb-reader and their known content (tst_accdb).
    void accdbFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("inOrder");
        for (const char* file :
             {"empty2007.accdb", "empty2010.accdb", "empty2016.accdb", "empty2019.accdb", "testV2007.accdb",
              "testV2010.accdb", "indexTestV2007.accdb", "indexTestV2010.accdb", "bigIndexTestV2010.accdb",
              "overflowTestV2010.accdb", "fixedNumericTestV2010.accdb", "calcFieldTestV2010.accdb",
              "testEmoticonsV2010.accdb"})
            QTest::newRow(file) << QString::fromLatin1(file) << true;
        // Rows on an overflow page (catalog rows in the first two).
        for (const char* file :
             {"testIndexPropertiesV2010.accdb", "complexDataTestV2010.accdb", "extDateTestV2019.accdb"})
            QTest::newRow(file) << QString::fromLatin1(file) << false;
    }

    void accdbFiles() {
        QFETCH(QString, file);
        QFETCH(bool, inOrder);
        const QString path = zolvek::testsupport::sharedAccdbFile(file);
        if (path.isEmpty())
            QSKIP("shared .accdb test data not present");
        compareFile(path, u"", inOrder);
    }

    // Every kind of file zolvek-mkdb writes, in both formats.
    void writtenFiles_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("password");
        // With this option zolvek-mkdb makes up the rows itself, which is why the kinds that use
        // it leave the CSV empty.
        const QString gen = QStringLiteral("--generate");
        struct Kind {
            const char* name;
            QStringList arguments;
            QString csv;
            QString password;
            // Last and with a default, so that the entries below can leave it out. It bars a kind
            // from jet3 only; the accdb loop does not look at it.
            bool jet4Only = false;
        };
        const Kind kinds[] = {
            {"empty table", {gen, "0"}, {}, {}},
            {"one row", {gen, "1"}, {}, {}},
            {"1000 rows", {gen, "1000"}, {}, {}},
            {"50000 rows, indirect usage map", {gen, "50000"}, {}, {}},
            {"double price", {"--price-type", "double", gen, "3000"}, {}, {}},
            {"text price", {"--price-type", "text"}, kProducts, {}},
            {"currency price, csv", {}, kProducts, {}},
            {"long names", {}, longTextNames(), {}},
            {"password", {"--password", "gizli Şifre"}, kProducts, "gizli Şifre"},
            {"encoded pages", {"--encode", gen, "2000"}, {}, {}},
            {"encoded and password", {"--encode", "--password", "pw"}, kProducts, "pw"},
            {"compressed text", {"--compress-text", gen, "2000"}, {}, {}, true},
            {"memo names", {"--name-type", "memo"}, longNames(), {}},
            {"memo names, compressed", {"--name-type", "memo", "--compress-text"}, longNames(), {}, true},
        };
        // The 14 kinds give 14 rows for jet4, 12 for jet3 without the two compressed ones, and 11
        // for accdb without the three that are encoded or have a password.
        for (const char* format : {"jet4", "jet3"}) {
            for (const Kind& k : kinds) {
                if (k.jet4Only && QLatin1String(format) == QLatin1String("jet3"))
                    continue;
                QTest::addRow("%s, %s", format, k.name)
                    << QStringList{"--format", format} + k.arguments << k.csv << k.password;
            }
        }
        // libmdb opens no encrypted .accdb file: the plain kinds (mdb-reader takes the rest).
        for (const Kind& k : kinds) {
            // Looks at both conditions because "encoded pages" has no password to give it away.
            if (!k.password.isEmpty() || k.arguments.contains(QStringLiteral("--encode")))
                continue;
            QTest::addRow("accdb, %s", k.name) << QStringList{"--format", "accdb"} + k.arguments << k.csv << k.password;
        }
        QTest::newRow("jet3, code page 1252")
            << QStringList{"--format", "jet3", "--codepage", "1252"} << kWesternProducts << "";
        QTest::newRow("jet3, code page 1252, password")
            << QStringList{"--format", "jet3", "--codepage", "1252", "--password", "Élan"} << kWesternProducts
            << "Élan";
    }

    void writtenFiles() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, csv);
        QFETCH(QString, password);
        // Owns the written file and deletes it when the test returns, so it must outlive the
        // comparison.
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"), arguments, csv, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        compareFile(path, password.toStdU16String());
    }

    // Where values print the same in both (no Double, no binary), zolvek-jet export and
    // mdb-export in its tab-separated, escaped form produce the same bytes.
    void toolExportMatchesMdbExport_data() {
        // An empty file name means that the test writes its own file, and only then are the mkdb
        // arguments used.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("mkdbArguments");
        QTest::newRow("written, currency") << QString() << "urunler" << QStringList{};
        QTest::newRow("written, text price, compressed")
            << QString() << "urunler" << QStringList{"--price-type", "text", "--compress-text"};
        QTest::newRow("written, memo names") << QString() << "urunler" << QStringList{"--name-type", "memo"};
        QTest::newRow("access2000 many types") << "access2000-test.mdb"
                                               << "Table1" << QStringList{};
        QTest::newRow("access encoded") << "access-encoded.mdb"
                                        << "Table1" << QStringList{};
        QTest::newRow("fixed text") << "fixedText.mdb"
                                    << "users" << QStringList{};
        QTest::newRow("Access 97 encoded") << "jet3-encoded.mdb"
                                           << "Table1" << QStringList{};
        QTest::newRow("Access 97 overflow rows") << "overflowTestV1997.mdb"
                                                 << "Table1" << QStringList{};
        QTest::newRow("Access 97 deleted columns") << "delColTestV1997.mdb"
                                                   << "Table1" << QStringList{};
    }

    void toolExportMatchesMdbExport() {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QStringList, mkdbArguments);
        QTemporaryDir dir;
        QString path;
        if (file.isEmpty()) {
            // Adds the characters the export format itself gives a meaning: a tab, a backslash and
            // a line break. The quotes keep the break inside the name field when the CSV is read.
            QString csv = kProducts + QStringLiteral("tab\tback\\slash;\"line\nbreak\";1\n");
            QString error;
            path = runMkdb(dir, QStringLiteral("urunler.mdb"), mkdbArguments, csv, &error);
            QVERIFY2(!path.isEmpty(), qPrintable(error));
        } else {
            path = zolvek::testsupport::sharedTestFile(file);
            if (path.isEmpty())
                QSKIP("shared Jet test data not present");
        }
        const QByteArray ours =
            runTool(QStringLiteral(ZOLVEK_JET_PROGRAM), {QStringLiteral("export"), path, table});
        // The options bring mdb-export to our form: tabs, no quotes, escapes, and dates with a T.
        // The \N marker keeps null apart from empty text, which compareFile cannot do.
        const QByteArray theirs =
            runTool(QStringLiteral("mdb-export"),
                    {"-d", "\t", "-Q", "-e", "-0", "\\N", "-T", "%Y-%m-%dT%H:%M:%S", path, table});
        // Asks for a header and at least one row. Two empty outputs would otherwise agree, and so
        // would two equal one-line failure texts.
        QVERIFY(ours.count('\n') > 1);
        QCOMPARE(ours, theirs);
    }
};

QTEST_GUILESS_MAIN(LibmdbAgreement)
#include "tst_libmdb_agreement.moc"
