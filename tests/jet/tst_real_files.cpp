// Files made by Access and other Jet libraries: tables, values, passwords, encoded pages, Jet 3.

#include "jet_open.h"
#include "sharedtestdata.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace jettest;

namespace {

// Gives the path of a shared file, and callers take an empty string to mean that the file is
// absent. The skip itself is left to REQUIRE_SHARED, because QSKIP works by returning from the
// function it is written in.
QString sharedOrSkip(const QString& name) {
    return zolvek::testsupport::sharedTestFile(name);
}

// A macro, so that QSKIP returns from the test slot itself. It declares var in the caller's scope,
// where the path is needed afterwards, so it is not wrapped in a block and cannot stand as the
// body of an if without braces. In a data-driven slot the skip covers the current row and later
// rows still run.
#define REQUIRE_SHARED(var, name)                                                                            \
    const QString var = sharedOrSkip(name);                                                                  \
    if (var.isEmpty())                                                                                       \
    QSKIP("shared Jet test data not present")

// A failure comes back as a list with one marker text, not as an empty list, because an empty list
// is a valid answer: the "no user tables" row of tablesAndRows expects it.
QStringList tableNames(jet::Database& db) {
    QStringList out;
    auto names = db.tableNames();
    if (jet::failure(names))
        return {QStringLiteral("<failed>")};
    for (const auto& n : std::get<std::vector<std::u16string>>(names))
        out << QString::fromStdU16String(n);
    return out;
}

// A row too short for position c gives a marker text, so the caller's comparison fails and shows
// the gap instead of reading past the end of the row.
QStringList column(const std::vector<jet::Row>& rows, std::size_t c) {
    QStringList out;
    for (const auto& r : rows)
        out << (c < r.size() ? text(r[c]) : QStringLiteral("<missing>"));
    return out;
}

// A wrong password is indistinguishable from a missing file; checkPassword tells them apart.
void checkOpens(const QString& path, const QString& password, bool opens) {
    auto opened = openPath(path, password);
    // Null when the file opened. The comparison below returns from this helper on a mismatch, so
    // past the opens branch e is known to point at an error.
    const auto* e = jet::failure(opened);
    QCOMPARE(e == nullptr, opens);
    const jet::Error check =
        jet::Database::checkPassword(QFile::encodeName(path).toStdString(), password.toStdU16String());
    if (opens) {
        QVERIFY(!check);
        return;
    }
    // Asking about the password alone and opening the file must agree on the kind of error, so
    // both are compared with WrongPassword.
    QCOMPARE(check.kind, jet::ErrorKind::WrongPassword);
    // The reader tells a wrong password from a missing file, as the installation check needs.
    auto missing = openPath(path + QStringLiteral(".absent"), password);
    QVERIFY(jet::failure(missing));
    QCOMPARE(e->kind, jet::ErrorKind::WrongPassword);
    QCOMPARE(jet::failure(missing)->kind, jet::ErrorKind::NotFound);
    // The message must not repeat the password that was tried, in whatever letter case. An empty
    // password is let through because indexOf finds an empty string at position 0 of any text,
    // which would fail the check for no reason.
    QVERIFY(QString::fromStdString(e->detail).indexOf(password, 0, Qt::CaseInsensitive) < 0 ||
            password.isEmpty());
}

} // namespace

// Each data-driven slot takes its rows from the slot of the same name ending in _data, matching
// QFETCH names to the added columns. The password slots share checkOpens; the others open a file
// and compare its tables, rows or header with values written out here. A shared file that is
// absent skips the test instead of failing it.
class RealFiles : public QObject {
    Q_OBJECT

private slots:
    void passwords_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::newRow("2000, right") << "access2000-password.mdb"
                                     << "password" << true;
        // The near misses of the right password: another letter case, one character less, one
        // more, and none. They catch a comparison that folds case or stops at the shorter of the
        // two texts.
        QTest::newRow("2000, wrong case") << "access2000-password.mdb"
                                          << "Password" << false;
        QTest::newRow("2000, prefix") << "access2000-password.mdb"
                                      << "passwor" << false;
        QTest::newRow("2000, longer") << "access2000-password.mdb"
                                      << "password1" << false;
        QTest::newRow("2000, empty") << "access2000-password.mdb"
                                     << "" << false;
        QTest::newRow("2003, right") << "access2003-password.mdb"
                                     << "password" << true;
        QTest::newRow("2003, wrong") << "access2003-password.mdb"
                                     << "ucanaccess" << false;
        QTest::newRow("ucanaccess, right") << "ucanaccess-password.mdb"
                                           << "ucanaccess" << true;
        // A blank at the end counts as part of the password and must not be trimmed before
        // comparing.
        QTest::newRow("ucanaccess, trailing blank") << "ucanaccess-password.mdb"
                                                    << "ucanaccess " << false;
        QTest::newRow("no password, empty") << "access2000-plain.mdb"
                                            << "" << true;
        // A file without a password opens whatever password is given, so callers may pass one
        // without first asking whether it is needed. The two encoded files below follow the same
        // rule.
        QTest::newRow("no password, any") << "access2000-plain.mdb"
                                          << "whatever" << true;
        QTest::newRow("encoded, no password") << "access-encoded.mdb"
                                              << "x" << true;
        QTest::newRow("Access 97 encoded, no password") << "jet3-encoded.mdb"
                                                        << "password" << true;
        QTest::newRow("Access 97, no password, empty") << "testV1997.mdb"
                                                       << "" << true;
    }

    void passwords() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        REQUIRE_SHARED(path, file);
        checkOpens(path, password, opens);
    }

    // Access 97 keeps the password as code page bytes under the header's mask; a real file
    // given one here.
    void jet3Passwords_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << QByteArray("Gizli") << 1252 << "Gizli" << true;
        QTest::newRow("letter case") << QByteArray("Gizli") << 1252 << "gizli" << false;
        QTest::newRow("none given") << QByteArray("Gizli") << 1252 << "" << false;
        QTest::newRow("prefix") << QByteArray("Gizli") << 1252 << "Gizl" << false;
        QTest::newRow("trailing blank") << QByteArray("Gizli") << 1252 << "Gizli " << false;
        // Twenty bytes fill the stored field to its end, with no zero byte after them. The next
        // row gives one character more, which must be refused and not cut down to the field's
        // length.
        QTest::newRow("all 20 bytes")
            << QByteArray("abcdefghijklmnopqrst") << 1252 << "abcdefghijklmnopqrst" << true;
        QTest::newRow("all 20 bytes, one more given")
            << QByteArray("abcdefghijklmnopqrst") << 1252 << "abcdefghijklmnopqrstu" << false;
        QTest::newRow("Turkish, 1254") << QByteArray("\xDE"
                                                     "ifre")
                                       << 1254 << "Şifre" << true;
        // Byte DE is Ş in code page 1254 and Þ in 1252. The three rows with these bytes show that
        // the password is compared by the code page the header names: Þifre is refused under 1254
        // and accepted under 1252.
        QTest::newRow("Turkish, 1254, read as 1252") << QByteArray("\xDE"
                                                                   "ifre")
                                                     << 1254 << "Þifre" << false;
        QTest::newRow("same bytes, 1252") << QByteArray("\xDE"
                                                        "ifre")
                                          << 1252 << "Þifre" << true;
        QTest::newRow("no password, any") << QByteArray() << 1252 << "Gizli" << true;
    }

    // Builds a password-protected file from testV1997.mdb: uncovers the header, writes the code
    // page and the password bytes, covers it again and saves the result under a temporary
    // directory. The shared file itself is left as it was.
    void jet3Passwords() {
        QFETCH(QByteArray, stored);
        QFETCH(int, codePage);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        REQUIRE_SHARED(source, "testV1997.mdb");
        QByteArray file = readWholeFile(source);
        // A view into file's own buffer, so edits through page0 are what gets written out below.
        // Resizing file while the view is in use would leave it dangling.
        std::span<std::uint8_t> page0(reinterpret_cast<std::uint8_t*>(file.data()), 2048);
        // The same call uncovers the header here and covers it again below, so the code page and
        // the password must be written between the two.
        jet::applyHeaderMask(page0);
        jet::writeLE<std::uint16_t>(&page0[jet::kCodePageOffset], static_cast<std::uint16_t>(codePage));
        // The whole field is cleared first, so a shorter password is followed by zeros: "Gizli"
        // takes 5 bytes and leaves 15. A stored value longer than 20 bytes would run past the
        // field.
        std::fill_n(&page0[jet::kPasswordOffset], 20, 0);
        std::copy(stored.begin(), stored.end(), &page0[jet::kPasswordOffset]);
        jet::applyHeaderMask(page0);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("password.mdb"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        // QFile buffers what is written; closing flushes it, so that opening the path again finds
        // the complete file.
        out.close();
        checkOpens(path, password, opens);
        if (!opens)
            return;
        // Opened a second time because checkOpens keeps its database to itself. Finding the four
        // tables shows that the edited header still leads to readable contents.
        auto db = openPath(path, password);
        // The outer parentheses keep the preprocessor from splitting the braced list at its commas
        // into extra macro arguments.
        QCOMPARE(tableNames(std::get<jet::Database>(db)),
                 (QStringList{"Table1", "Table2", "Table3", "Table4"}));
    }

    void tablesAndRows_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("textColumn");
        QTest::addColumn<QStringList>("texts");
        const QStringList oneTwoThree{"One", "Two", "Three"};
        QTest::newRow("2000 password") << "access2000-password.mdb"
                                       << "password" << QStringList{"Table1"} << "Table1" << 1 << oneTwoThree;
        QTest::newRow("2003 password") << "access2003-password.mdb"
                                       << "password" << QStringList{"Table1"} << "Table1" << 1 << oneTwoThree;
        QTest::newRow("2000 plain") << "access2000-plain.mdb"
                                    << "" << QStringList{"Table1"} << "Table1" << 1 << oneTwoThree;
        QTest::newRow("encoded pages")
            << "access-encoded.mdb"
            << "" << QStringList{"Table1"} << "Table1" << 1 << QStringList{"hello", "world"};
        QTest::newRow("Access 97 encoded pages")
            << "jet3-encoded.mdb"
            << "" << QStringList{"Table1"} << "Table1" << 1 << QStringList{"hello", "world"};
        // The empty table name tells the test to stop after comparing the table list, so the
        // column position and the texts of this row go unused.
        QTest::newRow("no user tables") << "ucanaccess-password.mdb"
                                        << "ucanaccess" << QStringList{} << "" << 0 << QStringList{};
        QTest::newRow("four tables") << "access2000-test.mdb"
                                     << "" << QStringList{"Table1", "Table2", "Table3", "Table4"} << "Table1"
                                     << 0 << QStringList{"abcdefg", "a"};
    }

    void tablesAndRows() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(QStringList, tables);
        QFETCH(QString, table);
        QFETCH(int, textColumn);
        QFETCH(QStringList, texts);
        REQUIRE_SHARED(path, file);
        auto opened = openPath(path, password);
        QVERIFY(!jet::failure(opened));
        // A reference into opened, which therefore has to stay alive while db is used.
        auto& db = std::get<jet::Database>(opened);
        QCOMPARE(tableNames(db), tables);
        if (table.isEmpty())
            return;
        jet::Error e;
        // The error goes into e, separate from the rows, and is checked first: a scan that broke
        // off is then reported with its own message and not as a mere difference in texts.
        const auto rows = allRows(db, table, &e);
        QVERIFY2(!e, e.detail.c_str());
        QCOMPARE(column(rows, std::size_t(textColumn)), texts);
    }

    // Every column type of access2000-test's Table1, in its first row.
    void valueTypes() {
        REQUIRE_SHARED(path, "access2000-test.mdb");
        auto opened = openPath(path);
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        auto info = db.table(u"table1"); // names match whatever their case
        QVERIFY(!jet::failure(info));
        const auto& t = std::get<jet::TableInfo>(info);
        const std::vector<jet::ColumnType> types{
            jet::ColumnType::Text,     jet::ColumnType::Text,     jet::ColumnType::Byte,
            jet::ColumnType::Integer,  jet::ColumnType::Long,     jet::ColumnType::Double,
            jet::ColumnType::DateTime, jet::ColumnType::Currency, jet::ColumnType::Boolean};
        // The sizes are compared first because a mismatch ends the test here, which keeps the
        // indexing in the loop below within t.columns.
        QCOMPARE(t.columns.size(), types.size());
        // Compared as int so that a mismatch prints the two numbers.
        for (std::size_t i = 0; i < types.size(); ++i)
            QCOMPARE(int(t.columns[i].type), int(types[i]));
        const auto rows = allRows(db, QStringLiteral("Table1"));
        QCOMPARE(rows.size(), std::size_t(2));
        // The double is written with 17 significant digits, enough to read the same value back,
        // hence the tail on 444.555. Currency keeps its four decimals, so 3.5 becomes 3.5000.
        const QStringList first{
            "abcdefg", "hijklmnop", "2", "222", "333333333", "444.55500000000001", "1974-09-21T00:00:00",
            "3.5000",  "true"};
        QStringList got;
        for (const auto& v : rows[0])
            got << text(v);
        QCOMPARE(got, first);
        // The first row holds true in this column and the second false, so both Boolean values are
        // covered.
        QCOMPARE(text(rows[1][8]), QStringLiteral("false"));
        // The index on B and the primary key are listed.
        QStringList indexes;
        for (const auto& i : t.indexes)
            indexes << QString::fromStdU16String(i.name) + (i.primaryKey ? "*" : "");
        QCOMPARE(indexes, (QStringList{"B", "PrimaryKey*"}));
        // An index names its columns by column number, not by position in t.columns, so the
        // expected value is taken from the second column's number field.
        QCOMPARE(t.indexes[0].columns, std::vector<std::uint16_t>{t.columns[1].number});
    }

    // Shows that this file's header carries a key, so the "encoded pages" row of tablesAndRows
    // reads a keyed file and not a plain one.
    void encodedFileHasKey() {
        REQUIRE_SHARED(path, "access-encoded.mdb");
        auto opened = openPath(path);
        QVERIFY(!jet::failure(opened));
        QVERIFY(std::get<jet::Database>(opened).header().databaseKey != 0);
    }

    // The same bytes opened from memory give the same rows as from the file.
    void fromBytesMatchesFile() {
        REQUIRE_SHARED(path, "access2000-test.mdb");
        auto fromFile = openPath(path);
        auto fromBytes = jet::Database::openBytes(toBytes(readWholeFile(path)), u"");
        QVERIFY(!jet::failure(fromFile) && !jet::failure(fromBytes));
        // MSysObjects is a system table. It can be read by name although the table list expected
        // for this same file in tablesAndRows leaves it out.
        for (const QString& table : {QStringLiteral("Table1"), QStringLiteral("MSysObjects")}) {
            const auto a = allRows(std::get<jet::Database>(fromFile), table);
            const auto b = allRows(std::get<jet::Database>(fromBytes), table);
            // Two empty results would match each other, so at least one row is required before the
            // comparison means anything.
            QVERIFY(!a.empty());
            QCOMPARE(a.size(), b.size());
            for (std::size_t r = 0; r < a.size(); ++r)
                for (std::size_t c = 0; c < a[r].size(); ++c)
                    QCOMPARE(text(a[r][c]), text(b[r][c]));
        }
    }
};

// Supplies a main without a GUI application, so the test runs where there is no display. The moc
// file is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(RealFiles)
#include "tst_real_files.moc"
