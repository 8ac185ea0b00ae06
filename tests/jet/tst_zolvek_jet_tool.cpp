// zolvek-jet as an installer runs it: output format, password file, exit status and messages.

#include "jet/database/database.h"
#include "export_format.h"
#include "mkdb_run.h"
#include "sharedtestdata.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace jettest;

namespace {

// One finished run of the tool. exitCode stays -1 when the program did not start, ran past the
// time limit or crashed, and no test expects -1, so each of these fails the comparison with 0, 1
// or 2.
struct Run {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the tool to its end and returns what it printed. Because it waits, a caller may rewrite the
// password file or compare the output right after it returns.
Run zolvekJet(const QStringList& arguments) {
    Run r;
    QProcess p;
    p.start(QStringLiteral(ZOLVEK_JET_PROGRAM), arguments);
    // Both conditions are needed: waitForFinished is false for a failed start or after 60 seconds,
    // and a crashed process does finish but has no meaningful exit code.
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    // QProcess collects both streams while it waits, so long output does not block the tool on a
    // full pipe, and reading after the end gets all of it.
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The file name is fixed, so a second call with the same folder replaces the first content. The
// bytes are written as given, without newline translation, which keeps a "\r\n" in a test as it
// is. The result is empty if the file cannot be opened; on success the file is closed on return,
// before the tool reads it.
QString writePasswordFile(const QTemporaryDir& dir, const QByteArray& content) {
    const QString path = dir.filePath(QStringLiteral("pw"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(content);
    return path;
}

} // namespace

class ZolvekJetTool : public QObject {
    Q_OBJECT

private slots:
    // The two enums travel through the table as int and are cast back in fields(). The text column
    // serves both text and exact values, the number column both doubles and dates.
    void fields_data() {
        QTest::addColumn<int>("columnType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<QByteArray>("field");
        using K = jet::Value::Kind;
        using T = jet::ColumnType;
        // Null is a backslash and N. It cannot be confused with a text of these two characters,
        // because a backslash in text is doubled, as the next row shows.
        QTest::newRow("null") << int(T::Text) << int(K::Null) << "" << 0.0 << QByteArray("\\N");
        // A real tab or newline in a value would add a field or a line to the output, so each
        // becomes a backslash and a letter.
        QTest::newRow("text escapes")
            << int(T::Text) << int(K::Text) << "a\tb\nc\\d" << 0.0 << QByteArray("a\\tb\\nc\\\\d");
        QTest::newRow("Turkish text as UTF-8")
            << int(T::Memo) << int(K::Text) << "Ürün" << 0.0 << QByteArray("Ürün");
        // Exact values come as decimal text and keep their trailing zeros: -12.5000 is not
        // shortened to -12.5.
        QTest::newRow("exact") << int(T::Currency) << int(K::Exact) << "-12.5000" << 0.0
                               << QByteArray("-12.5000");
        QTest::newRow("double, shortest")
            << int(T::Double) << int(K::Double) << "" << 0.07 << QByteArray("0.07");
        // The sum differs from the double nearest to 0.3, so 17 digits are needed to read the same
        // number back; 0.3 would be a different value.
        QTest::newRow("double, all digits needed")
            << int(T::Double) << int(K::Double) << "" << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        // Widened to double, 0.1f is 0.10000000149011612. The formatter has to look at the column
        // type and find the shortest text for a float, which is 0.1; this is why formatField takes
        // the column as well as the value.
        QTest::newRow("single, shortest as a float")
            << int(T::Single) << int(K::Double) << "" << double(0.1f) << QByteArray("0.1");
        // Dates count days from 1899-12-30, with the time of day as the fraction: 1.5 is one day
        // later, at noon.
        QTest::newRow("date") << int(T::DateTime) << int(K::DateTime) << "" << 1.5
                              << QByteArray("1899-12-31T12:00:00");
    }

    // Calls the formatter directly, without a database or a process. Text, exact and number are
    // all filled from the row, whatever the kind, so the formatter must pick the member by the
    // kind.
    void fields() {
        QFETCH(int, columnType);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(QByteArray, field);
        jet::ColumnInfo c;
        c.type = jet::ColumnType(columnType);
        jet::Value v;
        v.kind = jet::Value::Kind(kind);
        v.text = text.toStdU16String();
        v.exact = text.toStdString();
        v.number = number;
        QCOMPARE(QByteArray::fromStdString(zolvekjet::formatField(v, c)), field);
    }

    // Kept apart from fields() because that table has no column for the boolean member.
    void booleans() {
        jet::ColumnInfo c;
        c.type = jet::ColumnType::Boolean;
        jet::Value v;
        v.kind = jet::Value::Kind::Boolean;
        v.boolean = true;
        QCOMPARE(zolvekjet::formatField(v, c), std::string("1"));
        v.boolean = false;
        QCOMPARE(zolvekjet::formatField(v, c), std::string("0"));
    }

    // The whole path from a password-protected file to exported text, with letters outside ASCII
    // in both the password and the data.
    void exportWithPasswordFile() {
        QTemporaryDir dir;
        const QString db = runMkdb(dir, QStringLiteral("u.mdb"), {"--password", "Şifre 1"},
                                   QStringLiteral("barkod;urun;satis\n1;\"Çay\tdemli\";12.5\n2;;\n"));
        QVERIFY(!db.isEmpty());
        // The password is the first line without its line ending: the "\r" and the line "ignored"
        // must not become part of it, or the database would not open.
        const Run ok = zolvekJet(
            {"--password-file", writePasswordFile(dir, "Şifre 1\r\nignored\n"), "export", db, "urunler"});
        QCOMPARE(ok.exitCode, 0);
        // The tab inside the quoted value comes out as a backslash and t, so each line still has
        // two real tabs. The empty fields of row 2 come out as null, and 12.5 gets four decimals.
        QCOMPARE(ok.out, QByteArray("barkod\turun\tsatis\n1\tÇay\\tdemli\t12.5000\n2\t\\N\t\\N\n"));
        // The same password file is written again, now with a plain "\n", so both line endings are
        // covered.
        const Run tables = zolvekJet({"--password-file", writePasswordFile(dir, "Şifre 1\n"), "tables", db});
        QCOMPARE(tables.exitCode, 0);
        QCOMPARE(tables.out, QByteArray("urunler\n"));
    }

    // info names the format and the encryption; a wrong password is named for .accdb files too.
    void infoNamesFormatAndEncryption_data() {
        QTest::addColumn<QStringList>("mkdb");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("Jet 4.0") << QStringList{} << QByteArray("format\tJet 4.0\nversion\t1\nencryption\tnone\n");
        QTest::newRow("Jet 4.0 encoded")
            << QStringList{"--encode"} << QByteArray("format\tJet 4.0\nversion\t1\nencryption\tRC4\n");
        QTest::newRow("accdb") << QStringList{"--format", "accdb"}
                               << QByteArray("format\tAccess 2007-2019 (.accdb)\nversion\t3\nencryption\tnone\n");
        QTest::newRow("accdb encrypted")
            << QStringList{"--format", "accdb", "--password", "Şifre 1"}
            << QByteArray("format\tAccess 2007-2019 (.accdb)\nversion\t3\nencryption\tagile encryption, "
                          "AES-256, SHA512\n");
    }

    // Each row gives the extra options for making the database and the complete output expected
    // from info.
    void infoNamesFormatAndEncryption() {
        QFETCH(QStringList, mkdb);
        QFETCH(QByteArray, out);
        QTemporaryDir dir;
        // The name ends in .accdb in every row, also where Jet 4.0 is expected, so the format has
        // to come from the file's content and not from its name.
        const QString db = runMkdb(dir, QStringLiteral("u.accdb"), mkdb + QStringList{"--generate", "3"}, QString());
        QVERIFY(!db.isEmpty());
        // The password file is passed for databases without a password too; an unneeded password
        // must not make info fail.
        const Run info = zolvekJet({"--password-file", writePasswordFile(dir, "Şifre 1\n"), "info", db});
        QCOMPARE(info.exitCode, 0);
        QCOMPARE(info.out, out);
        // A wrong password can be told only where one was set. This one differs from the right one
        // in the case of its first letter alone.
        if (mkdb.contains(QStringLiteral("--password"))) {
            const Run wrong = zolvekJet({"--password-file", writePasswordFile(dir, "şifre 1\n"), "info", db});
            QCOMPARE(wrong.exitCode, 1);
            QVERIFY(wrong.err.contains("wrong-password: the password in the password file is not the database's"));
        }
    }

    // What an installer's file has wrong, named as such: never "not found" for a file that is there.
    void namedProblems_data() {
        QTest::addColumn<QString>("source");          // "mkdb", or a file of the shared folder of real files
        QTest::addColumn<QString>("change");          // "none", "accdb" or "cut:N" (keep the first N bytes)
        QTest::addColumn<QByteArray>("passwordFile"); // null: no --password-file
        QTest::addColumn<QByteArray>("message");
        // The test's database has a password and none is given here, yet the version is what must
        // be reported: the format check has to come before the password check. The cut files below
        // expect the same for their length.
        QTest::newRow("Access 2007 signature, unknown version")
            << "mkdb"
            << "accdb" << QByteArray() << QByteArray("newer-format: Access 2007 or later database (.accdb) of version 4");
        QTest::newRow("first 100 bytes of a written file")
            << "mkdb"
            << "cut:100" << QByteArray() << QByteArray("truncated: the file ends inside its first page");
        // A page here has 4096 bytes, so 3000 are still less than one, though far more than the
        // 100 of the row above.
        QTest::newRow("first 3000 bytes of a written file")
            << "mkdb"
            << "cut:3000" << QByteArray() << QByteArray("truncated: the file ends inside its first page");
        QTest::newRow("first 100 bytes of an Access file")
            << "access2000-plain.mdb"
            << "cut:100" << QByteArray() << QByteArray("truncated: the file ends inside its first page");
        QTest::newRow("password not given")
            << "mkdb"
            << "none" << QByteArray() << QByteArray("wrong-password: the database has a password; give it");
        // The first line is empty, which counts as no password given: the message is the one for a
        // missing option, not the one for a wrong password.
        QTest::newRow("password file empty")
            << "mkdb"
            << "none" << QByteArray("\n")
            << QByteArray("wrong-password: the database has a password; give it");
        QTest::newRow("password letter case wrong")
            << "mkdb"
            << "none" << QByteArray("şifre 1\n")
            << QByteArray("wrong-password: the password in the password file is not the database's");
        QTest::newRow("Access file, password not given")
            << "access2003-password.mdb"
            << "none" << QByteArray() << QByteArray("wrong-password: the database has a password; give it");
    }

    // Makes or finds the database, changes a copy if the row asks for it, then expects the same
    // message from two commands.
    void namedProblems() {
        QFETCH(QString, source);
        QFETCH(QString, change);
        QFETCH(QByteArray, passwordFile);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        QString db;
        if (source == QLatin1String("mkdb")) {
            db = runMkdb(dir, QStringLiteral("u.mdb"), {"--password", "Şifre 1", "--generate", "3"},
                         QString());
        } else {
            // A shared file is used where it lies. Changes below go to a copy in the temporary
            // folder, so the shared one stays as it was for other tests.
            db = zolvek::testsupport::sharedTestFile(source);
            if (db.isEmpty())
                QSKIP("the shared folder of real Jet files is not there");
        }
        QVERIFY(!db.isEmpty());
        if (change != QLatin1String("none")) {
            QFile in(db);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            if (change == QLatin1String("accdb")) {
                // The new signature has exactly the 15 bytes it replaces, at offsets 4 to 18, so
                // nothing after it moves and the version byte is still at 0x14. Its value 4 is the
                // version in the expected message.
                bytes.replace(4, 15, "Standard ACE DB");
                bytes[0x14] = 0x04;
            } else {
                // "cut:100" gives 100 here, the part after the colon.
                bytes.truncate(change.section(QLatin1Char(':'), 1).toInt());
            }
            db = dir.filePath(QStringLiteral("changed.mdb"));
            // This file object ends with the block, which writes out and closes the copy before
            // the tool opens it.
            QFile out(db);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bytes), bytes.size());
        }
        QStringList arguments;
        // Null and empty differ: a null array means no option at all, while an empty password is
        // tested with a file that holds just a newline.
        if (!passwordFile.isNull())
            arguments << "--password-file" << writePasswordFile(dir, passwordFile);
        for (const QStringList& command : {QStringList{"tables", db}, QStringList{"export", db, "urunler"}}) {
            const Run r = zolvekJet(arguments + command);
            QCOMPARE(r.exitCode, 1);
            QVERIFY(r.out.isEmpty());
            // The message must come first on standard error, directly after the program's name, so
            // other output before it fails the test too.
            QVERIFY2(r.err.startsWith("zolvek-jet: " + message), r.err.constData());
            QVERIFY(!r.err.contains("not-found"));
            // Part of the password, without its first letter, so that it matches both spellings
            // used here: no message may repeat a password.
            QVERIFY(!r.err.contains("ifre"));
        }
    }

    // Status 2 is for a call that cannot be carried out as written, including an unreadable
    // password file; status 1 is for a problem with the database or with what is looked up in it.
    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no arguments") << QStringList{} << 2 << QByteArray("usage:");
        QTest::newRow("unknown command") << QStringList{"list", "DB"} << 2 << QByteArray("usage:");
        QTest::newRow("export without table") << QStringList{"export", "DB"} << 2 << QByteArray("usage:");
        QTest::newRow("password file missing")
            << QStringList{"--password-file", "/nonexistent/pw", "tables", "DB"} << 2
            << QByteArray("password file");
        QTest::newRow("missing database")
            << QStringList{"tables", "/nonexistent/x.mdb"} << 1 << QByteArray("not-found");
        QTest::newRow("no such table")
            << QStringList{"export", "DB", "nope"} << 1 << QByteArray("no-such-table");
        QTest::newRow("a folder") << QStringList{"tables", "DIR"} << 1 << QByteArray("not-a-file");
        QTest::newRow("no such index")
            << QStringList{"index", "DB", "urunler", "nope"} << 1 << QByteArray("no such index");
        QTest::newRow("find without value")
            << QStringList{"find", "DB", "urunler", "barkod"} << 2 << QByteArray("usage:");
        QTest::newRow("find, no such column")
            << QStringList{"find", "DB", "urunler", "fiyat", "1"} << 1 << QByteArray("no-such-column");
    }

    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        const QString db = runMkdb(dir, QStringLiteral("u.mdb"), {"--generate", "3"}, QString());
        QVERIFY(!db.isEmpty());
        // The rows are built before the folder exists, so they hold the placeholders DB and DIR.
        // The replacement works inside strings and minds letter case, which leaves "x.mdb" alone.
        arguments.replaceInStrings(QStringLiteral("DB"), db);
        arguments.replaceInStrings(QStringLiteral("DIR"), dir.path());
        const Run r = zolvekJet(arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }

    // The entries in key order: digits sort by their codes, not as numbers; each names its row.
    void indexEntries() {
        QTemporaryDir dir;
        const QString db = runMkdb(dir, QStringLiteral("u.mdb"), {},
                                   QStringLiteral("barkod;urun;satis\n20;a;1\n007;b;2\n1;c;3\n"));
        QVERIFY(!db.isEmpty());
        const Run r = zolvekJet({"index", db, "urunler", "barkod"});
        QCOMPARE(r.exitCode, 0);
        const QList<QByteArray> lines = r.out.split('\n');
        QCOMPARE(lines.size(), 4); // three entries and the final newline
        const QByteArray keys[] = {"7f3636440100", "7f380100", "7f3a360100"}; // 007, 1, 20
        const QByteArray rows[] = {"1", "2", "0"};
        QByteArray page;
        for (int i = 0; i < 3; ++i) {
            const QList<QByteArray> f = lines[i].split('\t');
            QCOMPARE(f.size(), 3);
            QCOMPARE(f[0], keys[i]);
            QCOMPARE(f[2], rows[i]);
            // The page number itself is not fixed by the test. The first entry sets it and the
            // other two must agree.
            QVERIFY(page.isEmpty() || f[1] == page); // three rows on one data page
            page = f[1];
        }
    }

    void find_data() {
        QTest::addColumn<QStringList>("mkdb");
        QTest::addColumn<QStringList>("arguments"); // after find
        QTest::addColumn<QByteArray>("row");        // empty: the header alone
        QTest::addColumn<QByteArray>("how");        // the start of standard error
        // The empty list leaves the barcode column as text, where "007" and "7" are different
        // values; the other list makes it a number.
        const QStringList text, number = {"--barcode-type", "long"};
        QTest::newRow("through the index") << text << QStringList{"DB", "urunler", "barkod", "007"}
                                           << QByteArray("007\tb\t2.0000\n") << QByteArray("index barkod\n");
        QTest::newRow("forced scan") << text << QStringList{"--scan", "DB", "urunler", "barkod", "007"}
                                     << QByteArray("007\tb\t2.0000\n") << QByteArray("scan: ");
        // No match is no error: find() still expects status 0 and the header line.
        QTest::newRow("not there") << text << QStringList{"DB", "urunler", "barkod", "7"} << QByteArray()
                                   << QByteArray("index barkod\n");
        // The stored value is "c", so this row also shows that the search ignores letter case.
        QTest::newRow("a column without index")
            << text << QStringList{"DB", "urunler", "urun", "C"} << QByteArray("1\tc\t3.0000\n")
            << QByteArray("scan: no ascending index begins with the column");
        // As numbers, 0007 and the stored 007 are both 7, and the row prints the number without
        // zeros.
        QTest::newRow("a number column") << number << QStringList{"DB", "urunler", "barkod", "0007"}
                                         << QByteArray("7\tb\t2.0000\n") << QByteArray("index barkod\n");
    }

    // find prints what export would for the first matching row, and says how it searched.
    void find() {
        QFETCH(QStringList, mkdb);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, how);
        QTemporaryDir dir;
        const QString db = runMkdb(dir, QStringLiteral("u.mdb"), mkdb,
                                   QStringLiteral("barkod;urun;satis\n20;a;1\n007;b;2\n1;c;3\n"));
        QVERIFY(!db.isEmpty());
        arguments.replaceInStrings(QStringLiteral("DB"), db);
        const Run r = zolvekJet(QStringList{"find"} + arguments);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("barkod\turun\tsatis\n") + row);
        QVERIFY2(r.err.startsWith(how), r.err.constData());
    }

    // On every indexed text column of the Access-made files, find and find --scan print the same,
    // and on each file with such columns some values are found through an index.
    void findAgreesWithScanOnAccessFiles() {
        // Each tool run is a process: a few tenths of a second under the sanitizers.
        constexpr qsizetype kToolRunsPerIndex = 8;
        int compared = 0;
        for (const char* name : {"fixedText.mdb", "access2000-test.mdb", "testIndexPropertiesV2000.mdb",
                                 "indexCursorTestV2000.mdb", "compIndexTestV2000.mdb",
                                 "testIndexCodesV1997.mdb", "testV1997.mdb"}) {
            int comparedHere = 0, throughIndex = 0;
            const QString path = zolvek::testsupport::sharedTestFile(QString::fromLatin1(name));
            if (path.isEmpty())
                QSKIP("shared Jet test data not present");
            auto opened = jet::Database::openFile(path.toStdString(), u"");
            QVERIFY(!jet::failure(opened));
            auto& db = std::get<jet::Database>(opened);
            const auto names = db.tableNames();
            QVERIFY(!jet::failure(names));
            for (const auto& tableName : std::get<std::vector<std::u16string>>(names)) {
                const auto found = db.table(tableName);
                QVERIFY(!jet::failure(found));
                const auto& table = std::get<jet::TableInfo>(found);
                for (const auto& index : table.indexes) {
                    // An index names its columns by number, which is not their position in the
                    // table, so the first one is looked up. The pointer stays null for an index
                    // without columns, and such an index is passed over.
                    const jet::ColumnInfo* c = nullptr;
                    for (const auto& column : table.columns)
                        if (!index.columns.empty() && column.number == index.columns.front())
                            c = &column;
                    if (!c || c->type != jet::ColumnType::Text)
                        continue;
                    QSet<QString> values = {QStringLiteral("none such")};
                    db.scan(table, [&](const jet::Row& r) {
                        // The pointer points into table.columns, so the difference is the column's
                        // position, which is also its place in the row.
                        const auto& v = r[std::size_t(c - table.columns.data())];
                        if (!v.isNull())
                            values << QString::fromStdU16String(v.text);
                        return true;
                    });
                    const QString t = QString::fromStdU16String(table.name),
                                  k = QString::fromStdU16String(c->name);
                    // Every value through the reader itself, both ways; the tool (two processes a
                    // value) for the first values of each index, the missing one among them.
                    const std::u16string wanted[] = {c->name};
                    // A set has no order of its own. Sorting fixes which values are the first
                    // eight that go to the tool.
                    QStringList sorted = values.values();
                    sorted.sort();
                    for (qsizetype i = 0; i < sorted.size(); ++i) {
                        const QString& v = sorted.at(i);
                        // The switch is set before each search, so both ways run on the same open
                        // database and indexes are on again after each value.
                        db.setUseIndexes(false);
                        const auto byScan = db.findFirst(table.name, c->name, v.toStdU16String(), wanted);
                        db.setUseIndexes(true);
                        const auto byIndex = db.findFirst(table.name, c->name, v.toStdU16String(), wanted);
                        QVERIFY(!jet::failure(byScan) && !jet::failure(byIndex));
                        const auto& a = std::get<std::optional<jet::Row>>(byIndex);
                        const auto& b = std::get<std::optional<jet::Row>>(byScan);
                        QCOMPARE(a.has_value(), b.has_value());
                        // Both have a value or neither has, as just compared, so testing one is
                        // enough. One column was asked for, hence position 0.
                        if (a)
                            QCOMPARE(QString::fromStdU16String(a->at(0).text),
                                     QString::fromStdU16String(b->at(0).text));
                        // With 20 values and "none such" at position 14, the tool runs for
                        // positions 0 to 7 and 14: nine values, 18 processes.
                        if (i >= kToolRunsPerIndex && v != QStringLiteral("none such"))
                            continue;
                        const Run indexed = zolvekJet({"find", path, t, k, v});
                        const Run scanned = zolvekJet({"find", "--scan", path, t, k, v});
                        QCOMPARE(indexed.exitCode, 0);
                        QCOMPARE(indexed.out, scanned.out);
                        // Adds 1 if the tool says it used an index. Equal output alone would also
                        // come from two scans.
                        throughIndex += indexed.err.startsWith("index ");
                        ++comparedHere;
                    }
                }
            }
            QVERIFY2(comparedHere == 0 || throughIndex > 0, name);
            compared += comparedHere;
        }
        // Without this the test would pass if no file had an indexed text column.
        QVERIFY(compared > 0);
    }

    // Pages count from 0, so page 2 starts at byte 8192. It is filled with zeros while the file
    // keeps its length, so the tool must report damage at that page, not a truncated file.
    void damagedPageNamed() {
        QTemporaryDir dir;
        const QString db = runMkdb(dir, QStringLiteral("u.mdb"), {"--generate", "3"}, QString());
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(2 * 4096));
        f.write(QByteArray(4096, '\0'));
        // Closing writes out the buffered zeros before the tool reads the file.
        f.close();
        const Run r = zolvekJet({"tables", db});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("damaged at page 2"), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(ZolvekJetTool)
#include "tst_zolvek_jet_tool.moc"
