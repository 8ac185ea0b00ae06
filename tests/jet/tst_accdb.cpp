// Access 2007-2019 (.accdb) files: the Access-made ones checked against their own known content
// where the independent readers cannot read them (encrypted files, complex, extended date and
// calculated columns), the password check of every encryption scheme, and headers crafted to
// claim too much.

#include "jet_open.h"
#include "mkdb_run.h"
#include "sharedtestdata.h"

#include "jet/crypt/office_encryption.h"
#include "jet/database/database.h"

#include <QtTest>

using namespace jettest;

namespace {

// A file that cannot be opened gives an empty array; withInfo then finds nothing in it and returns
// empty as well, so the caller's isEmpty check catches both.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<std::uint8_t> bytesOf(const QByteArray& b) {
    return {b.begin(), b.end()};
}

// Every row of the table as "value|value|...".
QStringList rowsOf(jet::Database& db, const std::u16string& table) {
    // allRows is called without an error pointer, so a missing table or a scan that stops early
    // shows as an empty or shorter list, and the comparison in the calling test fails on that.
    QStringList out;
    for (const jet::Row& row : allRows(db, QString::fromStdU16String(table))) {
        QStringList values;
        for (const jet::Value& v : row)
            values << text(v);
        out << values.join(u'|');
    }
    return out;
}

// Opens from memory, so a crafted header never has to be written over the shared test file.
jet::Result<jet::Database> openCopy(const QByteArray& file, const QString& password) {
    return jet::Database::openBytes(bytesOf(file), password.toStdU16String());
}

// The encryption header of an Access file (after its length at 0x299) as text, to edit.
constexpr int kInfo = 0x299 + 2;

// Swaps the first match of from, searched from kInfo on, for to. An empty result means that no
// edit was made: from was not found, was found too far in, or the file is shorter than 4096 bytes.
// Callers check for that before they go on, since an unedited file would test nothing. The stored
// length at 0x299 is left alone; craftedHeaders corrects it.
QByteArray withInfo(QByteArray file, const QByteArray& from, const QByteArray& to) {
    const qsizetype at = file.indexOf(from, kInfo);
    if (at < 0 || at > 4096)
        return {};
    // With texts of different size everything behind the match shifts, later pages included. That
    // does for tests where the open fails on the header; an edit to a file meant to stay readable
    // needs texts of equal size.
    file.replace(at, from.size(), to);
    return file.left(4096).size() == 4096 ? file : QByteArray();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data first fills the table of
// the slot it is named after, which then runs once per row. The class has no fields, so every test
// opens its own files. Tests that need the shared .accdb files skip when those are absent;
// derivationOutcomeKept and writtenFiles make theirs with runMkdb and run regardless.
class Accdb : public QObject {
    Q_OBJECT

private slots:
    void knownContent_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("encryption");
        const QStringList foo{"1|foo"};
        QTest::newRow("agile AES-128 SHA-1") << "db2007-enc.accdb"
                                             << "Test123"
                                             << "Table1" << foo << 3 << "agile encryption, AES-128, SHA1";
        QTest::newRow("RC4 CryptoAPI, 40-bit") << "db2007-oldenc.accdb"
                                               << "Test123"
                                               << "Table1" << foo << 2 << "RC4 CryptoAPI, 40-bit key";
        QTest::newRow("agile AES-256 SHA-512")
            << "db2013-enc.accdb"
            << "1234"
            << "Customers"
            << QStringList{"1|Test", "2|Test2", "3|a", "4|<null>", "5|c", "6|d", "7|f"} << 3
            << "agile encryption, AES-256, SHA512";
        QTest::newRow("non-standard provider, AES-256")
            << "db-nonstandard.accdb"
            << "password"
            << "Table_One" << QStringList{"1|test"} << 3
            << "AES-256 by a non-standard provider (Microsoft Enhanced RSA and AES Cryptographic Provider)";
        // The complex columns (version history, multi-value, attachment) give each row's key.
        QTest::newRow("complex columns") << "complexDataTestV2010.accdb" << ""
                                         << "Table1"
                                         << QStringList{"row1|1|<null>|<null>|1|1",
                                                        "row2|2|row2-memo|row2-memo|2|2",
                                                        "row3|3|row3-memo|row3-memo-again|3|3",
                                                        "row4|4|row4-memo|row4-memo|4|4"}
                                         << 3 << "";
    }

    void knownContent() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        QFETCH(int, version);
        QFETCH(QString, encryption);
        const QString path = zolvek::testsupport::sharedAccdbFile(file);
        if (path.isEmpty())
            QSKIP("shared .accdb test data not present");
        auto opened = jet::Database::openFile(path.toStdString(), password.toStdU16String());
        // failure() gives null for a database that opened, so the conditional keeps the message
        // from reading detail through a null pointer.
        QVERIFY2(!jet::failure(opened), jet::failure(opened) ? jet::failure(opened)->detail.c_str() : "");
        // A reference into opened, not a copy: opened has to stay alive for as long as db is used.
        auto& db = std::get<jet::Database>(opened);
        QCOMPARE(int(db.header().version), version);
        QCOMPARE(QString::fromLatin1(jet::formatOf(db.header().version)->label),
                 QStringLiteral("Access 2007-2019 (.accdb)"));
        QCOMPARE(QString::fromStdString(db.header().encryption), encryption);
        const QStringList got = rowsOf(db, table.toStdU16String());
        // Compares only as many leading rows as are expected. A table with more rows still passes,
        // one with fewer fails: seven rows expected for Customers means that the first seven are
        // checked, in the order the scan gives them.
        QCOMPARE(got.mid(0, rows.size()), rows);
    }

    // The readers leave these out or get them wrong; the rows carry their own check.
    void newColumnTypes() {
        const QString ext = zolvek::testsupport::sharedAccdbFile(QStringLiteral("extDateTestV2019.accdb"));
        const QString calc = zolvek::testsupport::sharedAccdbFile(QStringLiteral("calcFieldTestV2010.accdb"));
        if (ext.isEmpty() || calc.isEmpty())
            QSKIP("shared .accdb test data not present");
        // Date/Time Extended beside an ordinary Date/Time of the same moment (to the second).
        auto opened = jet::Database::openFile(ext.toStdString(), u"");
        QVERIFY(!jet::failure(opened));
        // Counts the rows really compared. Rows with a null extended date are skipped, so without
        // the check after the loop an empty table, a failed scan or a column read as all null
        // would pass.
        int dated = 0;
        for (const jet::Row& row : allRows(std::get<jet::Database>(opened), QStringLiteral("Table1"))) {
            if (row[2].isNull())
                continue;
            QCOMPARE(row[2].kind, jet::Value::Kind::DateTimeExtended);
            // Nineteen characters is the length of a date and time down to the second, as in
            // 2019-01-31T12:30:45, so a fraction behind it does not take part in the comparison.
            QCOMPARE(text(row[2]).left(19), text(row[3]));
            // A calculated Date/Time of it: a date result in a calculated column.
            QCOMPARE(row[5].kind, jet::Value::Kind::DateTime);
            QCOMPARE(text(row[5]), text(row[3]));
            ++dated;
        }
        QVERIFY(dated >= 8);
        // Calculated columns, unwrapped and read as the type their properties name (a Currency
        // result in a Double column, Yes/No in an Integer one, Decimal in Double, Single in
        // Decimal): the values the file's own project expects (Jackcess's CalcFieldTest), the
        // Single apart, and Decimal zeros and small values written out in full.
        auto calcOpened = jet::Database::openFile(calc.toStdString(), u"");
        QVERIFY(!jet::failure(calcOpened));
        const auto rows = allRows(std::get<jet::Database>(calcOpened), QStringLiteral("Table1"));
        // One line per row, with column 15 left out. The numbers can be checked by hand: the
        // eighth value is the seventh divided by 12 and the eleventh is it divided by 52. Row 1
        // has 1000000 / 12 = 83333.3333 and 1000000 / 52 = 19230.7692307692; row 2 has -1 / 12 =
        // -0.0833 and -1 / 52 = -0.0192307692307692.
        const QStringList expected{
            "1|Bruce|Wayne|Wayne, Bruce|Gotham|12|1000000.0000|83333.3333|true|Wayne, Bruce=Wayne, Bruce|"
            "19230.7692307692|1000000.0000|true|50.325000|50.325000|56505085819.424791296572280180",
            "2|Bart|Simpson|Simpson, Bart|Springfield|13|-1.0000|-0.0833|false|Simpson, Bart=Simpson, Bart|"
            "-0.0192307692307692|-1.0000|true|-36.222200|-36.222200|-0.0784734499180612994241100748",
            "3|John|Doe|Doe, John|Nowhere|9|0.0000|0.0000|false|Doe, John=Doe, John|0|0.0000|true|0.012300|"
            "0.012300|0.00000000",
            "4|Test|User|User, Test|Hockessin|10|100.0000|8.3333|false|User, Test=User, Test|1.92307692307692|"
            "100.0000|true|102030405060.654321|102030405060.654321|0.0000002787019289824216980830"};
        // Expected values of column 15, one per row. They are compared as floats, because text()
        // prints a double with 17 digits and would show digits that a Single does not carry.
        const float singles[] = {2583.2092f, 0.0035889593f, 0.0f, 1.27413e-10f};
        // Has to come before the loop, which uses the row number to index expected and singles,
        // both four long.
        QCOMPARE(rows.size(), std::size_t(4));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            QStringList values;
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                if (c != 15)
                    values << text(rows[r][c]);
            }
            QCOMPARE(values.join(u'|'), expected[qsizetype(r)]);
            QCOMPARE(rows[r][15].kind, jet::Value::Kind::Double);
            // Narrowing the double back to float gives the exact Single again, so plain equality
            // is enough, even for a value as small as 1.27413e-10.
            QCOMPARE(float(rows[r][15].number), singles[r]);
        }
    }

    // A complex or Date/Time Extended column is neither a barcode nor a price: a look-up on it
    // is a type mismatch, and read as a wanted column it is no text and no number.
    void newTypesAreNoBarcode() {
        const QString complex = zolvek::testsupport::sharedAccdbFile(QStringLiteral("complexDataTestV2010.accdb"));
        const QString ext = zolvek::testsupport::sharedAccdbFile(QStringLiteral("extDateTestV2019.accdb"));
        if (complex.isEmpty() || ext.isEmpty())
            QSKIP("shared .accdb test data not present");
        auto opened = jet::Database::openFile(complex.toStdString(), u"");
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        const std::u16string wanted[] = {u"multi-value-data"};
        // The complex column is used here as the one searched. That is an error, not a search
        // without a match, so a caller can tell a badly chosen column from an unknown code.
        auto onComplex = db.findFirst(u"Table1", u"multi-value-data", u"1", wanted);
        QVERIFY(jet::failure(onComplex));
        QCOMPARE(jet::failure(onComplex)->kind, jet::ErrorKind::WrongColumnType);
        // Now the same column is only the wanted one and the search runs on id. ROW2 finds the row
        // stored as row2, since letter case does not count in a look-up; the value comes back as a
        // ComplexKey and not as Text or a number.
        auto row = db.findFirst(u"Table1", u"id", u"ROW2", wanted);
        QVERIFY(!jet::failure(row));
        QCOMPARE(std::get<std::optional<jet::Row>>(row)->at(0).kind, jet::Value::Kind::ComplexKey);
        auto extOpened = jet::Database::openFile(ext.toStdString(), u"");
        QVERIFY(!jet::failure(extOpened));
        // The extended date column is refused as a search column in the same way, with the same
        // error kind.
        auto onDate = std::get<jet::Database>(extOpened).findFirst(u"Table1", u"DateExt", u"1", wanted);
        QVERIFY(jet::failure(onDate));
        QCOMPARE(jet::failure(onDate)->kind, jet::ErrorKind::WrongColumnType);
    }

    // A wrong password fails as a missing file does; the check names it; the right one opens.
    void passwords_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::newRow("agile AES-128") << "db2007-enc.accdb"
                                       << "Test123";
        QTest::newRow("RC4 CryptoAPI") << "db2007-oldenc.accdb"
                                       << "Test123";
        QTest::newRow("agile AES-256") << "db2013-enc.accdb"
                                       << "1234";
        QTest::newRow("non-standard AES") << "db-nonstandard.accdb"
                                          << "password";
    }

    void passwords() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        const QString path = zolvek::testsupport::sharedAccdbFile(file);
        if (path.isEmpty())
            QSKIP("shared .accdb test data not present");
        const std::string p = path.toStdString();
        // Near misses: no password, one character too many, one too few. For Test123 these are the
        // empty string, Test123x and Test12.
        QStringList wrongs{QString(), password + QStringLiteral("x"), password.chopped(1)};
        // Only a password with lower-case letters has a different upper-case form. Test123 adds
        // TEST123; for 1234 toUpper changes nothing, and adding it would list the right password
        // among the wrong ones.
        if (password.toUpper() != password)
            wrongs << password.toUpper(); // letter case matters
        for (const QString& wrong : wrongs) {
            auto opened = jet::Database::openFile(p, wrong.toStdU16String());
            QVERIFY(jet::failure(opened));
            QCOMPARE(jet::failure(opened)->kind, jet::ErrorKind::WrongPassword);
            // openFile and checkPassword have to agree on every wrong password. checkPassword
            // returns the error itself, with kind None for success, while openFile returns either
            // a database or an error.
            QCOMPARE(jet::Database::checkPassword(p, wrong.toStdU16String()).kind, jet::ErrorKind::WrongPassword);
        }
        // The right password is tried last, after several wrong ones on the same file, so this
        // also shows that an earlier failure does not stick to the file.
        QCOMPARE(jet::Database::checkPassword(p, password.toStdU16String()).kind, jet::ErrorKind::None);
        QVERIFY(!jet::failure(jet::Database::openFile(p, password.toStdU16String())));
    }

    void lookUpInEncryptedFile() {
        const QString path = zolvek::testsupport::sharedAccdbFile(QStringLiteral("db2013-enc.accdb"));
        if (path.isEmpty())
            QSKIP("shared .accdb test data not present");
        auto opened = jet::Database::openFile(path.toStdString(), u"1234");
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        const std::u16string wanted[] = {u"ID"};
        // Customers holds 2|Test2, so tEST2 has to find it whatever the letter case, and the
        // wanted ID column gives 2.
        auto found = db.findFirst(u"Customers", u"Field1", u"tEST2", wanted);
        QVERIFY(!jet::failure(found));
        QVERIFY(std::get<std::optional<jet::Row>>(found).has_value());
        QCOMPARE(text(std::get<std::optional<jet::Row>>(found)->at(0)), QStringLiteral("2"));
        // A value that no row holds is no failure: the result is a success with an empty optional.
        // That is why the error and the optional are checked one after the other, here and above.
        auto missing = db.findFirst(u"Customers", u"Field1", u"Test3", wanted);
        QVERIFY(!jet::failure(missing));
        QVERIFY(!std::get<std::optional<jet::Row>>(missing).has_value());
    }

    // The new "General" sort order (1033 version 1) keys text differently: such a column is
    // scanned, with its reason; the legacy one (version 0, Access 2007's) goes through the index.
    void sortOrders_data() {
        // Each row names the reason that lookupPlan should give for not using the index on column
        // B, with None where the index is used. It is kept as an int, as the test compares it.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("why");
        QTest::newRow("Access 2007, General legacy") << "testV2007.accdb" << int(jet::LookupPlan::WhyNot::None);
        QTest::newRow("Access 2010, new General") << "testV2010.accdb" << int(jet::LookupPlan::WhyNot::SortOrder);
    }

    void sortOrders() {
        QFETCH(QString, file);
        QFETCH(int, why);
        const QString path = zolvek::testsupport::sharedAccdbFile(file);
        if (path.isEmpty())
            QSKIP("shared .accdb test data not present");
        auto opened = jet::Database::openFile(path.toStdString(), u"");
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        // The plan only tells which way a look-up would go. The look-up below then runs, and
        // lastRoute tells which way it went, so a plan that differs from the real route is caught.
        auto plan = db.lookupPlan(u"Table1", u"B");
        QVERIFY(!jet::failure(plan));
        QCOMPARE(int(std::get<jet::LookupPlan>(plan).why), why);
        const std::u16string wanted[] = {u"A"};
        auto found = db.findFirst(u"Table1", u"B", u"B", wanted); // I and S would scan anyway
        QVERIFY(!jet::failure(found));
        // The answer is the same for both files: the route may change how the row is found, never
        // which row.
        QCOMPARE(text(std::get<std::optional<jet::Row>>(found)->at(0)), QStringLiteral("a"));
        // An empty index name stands for a scan. It has to be empty exactly when the plan gave a
        // reason against the index, so both sides are compared as booleans.
        QCOMPARE(db.lastRoute().index.empty(), why != int(jet::LookupPlan::WhyNot::None));
    }

    // A derived key kept from an earlier open serves only the same header bytes and password.
    void keptKeyFollowsHeaderAndPassword() {
        const QString source = zolvek::testsupport::sharedAccdbFile(QStringLiteral("db2013-enc.accdb"));
        if (source.isEmpty())
            QSKIP("shared .accdb test data not present");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy.accdb"));
        QVERIFY(QFile::copy(source, path));
        // QFile::copy carries the permissions over, so a read-only source would give a copy that
        // cannot be opened for writing further down.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const std::string p = path.toStdString();
        // Right, wrong, right, on one unchanged file. The second open must not be served by the
        // key kept from the first, and the third must work although a wrong password came between.
        QVERIFY(!jet::failure(jet::Database::openFile(p, u"1234")));
        QCOMPARE(jet::failure(jet::Database::openFile(p, u"12345"))->kind, jet::ErrorKind::WrongPassword);
        QVERIFY(!jet::failure(jet::Database::openFile(p, u"1234")));
        // The same file (same inode), its password salt changed in place: 1234 no longer opens it.
        QByteArray bytes = readAll(path);
        // One character of the salt changes, j to k, and both texts have the same size. Nothing
        // shifts, and the stored length stays right without a correction.
        const QByteArray changed = withInfo(bytes, "saltValue=\"jcfj", "saltValue=\"jcfk");
        QVERIFY(!changed.isEmpty());
        QFile f(path);
        // ReadWrite keeps the file's contents and overwrites in place; WriteOnly alone would
        // truncate it and lose every page after the first.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write(changed.left(4096)), qint64(4096));
        // Closing flushes what QFile still buffers. Without it the next open could read the old
        // salt.
        f.close();
        // Path, size and password are those of the first open and only the salt differs. A key
        // kept by path and password alone would still open the file here.
        QCOMPARE(jet::failure(jet::Database::openFile(p, u"1234"))->kind, jet::ErrorKind::WrongPassword);
    }

    // Headers that claim too much are refused at once, with a reason.
    void craftedHeaders_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("kind");
        const int damaged = int(jet::ErrorKind::Damaged);
        const int unsupported = int(jet::ErrorKind::UnsupportedEncryption);
        const QString agile = QStringLiteral("db2013-enc.accdb");
        const QString rc4 = QStringLiteral("db2007-oldenc.accdb");
        // Each row gives the file to edit, the bytes to find, the bytes to put there and the error
        // expected. The cap lies at 1000000, which the next two rows test from both sides: 1000001
        // is refused as Damaged, while 1000000 is accepted and derived, and then fails only as a
        // wrong password.
        QTest::newRow("huge spin count") << agile << QByteArray("spinCount=\"100000\"")
                                         << QByteArray("spinCount=\"999999999\"") << damaged;
        // Ten times what Access writes is taken, no more: the cap's edge.
        QTest::newRow("spin count one past the cap")
            << agile << QByteArray("spinCount=\"100000\"") << QByteArray("spinCount=\"1000001\"") << damaged;
        QTest::newRow("spin count at the cap, derived (the verifier was made with 100000)")
            << agile << QByteArray("spinCount=\"100000\"") << QByteArray("spinCount=\"1000000\"")
            << int(jet::ErrorKind::WrongPassword);
        // 9999999999999 is above 4294967295, the largest unsigned 32-bit value. It has to be
        // refused, not cut down to a smaller number that might pass the cap.
        QTest::newRow("spin count past 32 bits") << agile << QByteArray("spinCount=\"100000\"")
                                                 << QByteArray("spinCount=\"9999999999999\"") << damaged;
        QTest::newRow("salt size not the salt's") << agile << QByteArray("saltSize=\"16\" blockSize")
                                                  << QByteArray("saltSize=\"99\" blockSize") << damaged;
        // AES has keys of 128, 192 and 256 bits, so 100 fits none of them and counts as damage.
        // Another cipher, as in the next row, is a sound header that the reader does not support.
        QTest::newRow("key size not AES's") << agile << QByteArray("keyBits=\"256\"")
                                            << QByteArray("keyBits=\"100\"") << damaged;
        QTest::newRow("cipher not AES") << agile << QByteArray("cipherAlgorithm=\"AES\"")
                                        << QByteArray("cipherAlgorithm=\"DES\"") << unsupported;
        QTest::newRow("not XML") << agile << QByteArray("<encryption ") << QByteArray("<encryption<") << damaged;
        QTest::newRow("document type with entities")
            << agile << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")
            << QByteArray("<!DOCTYPE e [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">]>") << damaged;
        // The size is passed because the bytes contain zeros, and a QByteArray made from the bare
        // literal would end at the first one. The search starts right behind the stored length, so
        // the version number at the start of the header is matched before anything later.
        QTest::newRow("extensible encryption") << agile << QByteArray("\x04\x00\x04\x00", 4)
                                               << QByteArray("\x04\x00\x03\x00", 4) << unsupported;
        // Only the flags change: 0x24 is 0x04 with the bit 0x20 added.
        QTest::newRow("standard AES flags") << rc4 << QByteArray("\x04\x00\x02\x00\x04\x00", 6)
                                            << QByteArray("\x04\x00\x02\x00\x24\x00", 6) << unsupported;
        QTest::newRow("header size past the page") << rc4 << QByteArray("\x04\x00\x02\x00\x04\x00\x00\x00\x76", 9)
                                                   << QByteArray("\x04\x00\x02\x00\x04\x00\x00\x00\xF6", 9)
                                                   << damaged;
    }

    void craftedHeaders() {
        QFETCH(QString, file);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, kind);
        const QString path = zolvek::testsupport::sharedAccdbFile(file);
        if (path.isEmpty())
            QSKIP("shared .accdb test data not present");
        QByteArray crafted = withInfo(readAll(path), from, to);
        // Stops here if the edit did not take; otherwise the unedited file would open with 1234 or
        // fail for some other reason.
        QVERIFY(!crafted.isEmpty());
        // Keep the stored length in step with an edit that changes the size.
        const int length = static_cast<quint8>(crafted[0x299]) | static_cast<quint8>(crafted[0x29A]) << 8;
        // For the huge spin count, 999999999 has three digits more than 100000, so the length
        // grows by 3. Where both texts have the same size it stays as it was.
        const int grown = length + int(to.size() - from.size());
        // Low byte first, as it was read: a length of 0x0403 is stored as 03 04.
        crafted[0x299] = char(grown & 0xFF);
        crafted[0x29A] = char(grown >> 8);
        // 1234 is the right password of the agile file, so there the edit alone causes the
        // failure. It is not that of the RC4 file, whose rows still expect Damaged or
        // UnsupportedEncryption: the header has to be judged before the password.
        auto opened = openCopy(crafted, QStringLiteral("1234"));
        QVERIFY(jet::failure(opened));
        QCOMPARE(int(jet::failure(opened)->kind), kind);
        QVERIFY(!jet::failure(opened)->detail.empty());
    }

    void lengthPastThePage() {
        const QString path = zolvek::testsupport::sharedAccdbFile(QStringLiteral("db2013-enc.accdb"));
        if (path.isEmpty())
            QSKIP("shared .accdb test data not present");
        QByteArray crafted = readAll(path);
        // Together the two bytes give 0x7FFF, a length of 32767, far more than a page of 4096
        // bytes can hold.
        crafted[0x299] = char(0xFF);
        crafted[0x29A] = char(0x7F);
        auto opened = openCopy(crafted, QStringLiteral("1234"));
        QVERIFY(jet::failure(opened));
        QCOMPARE(jet::failure(opened)->kind, jet::ErrorKind::Damaged);
        // Cut inside the first page.
        auto cut = openCopy(readAll(path).left(2000), QStringLiteral("1234"));
        QVERIFY(jet::failure(cut));
        QCOMPARE(jet::failure(cut)->kind, jet::ErrorKind::Truncated);
    }

    // What zolvek-mkdb writes: version 3, and with a password no page but the header in clear.
    // The outcome of a derivation is kept for the file, right or wrong: with a stop already asked
    // for, an open that derives fails as cancelled, one that finds the outcome kept does not.
    // A cancelled derivation is kept as nothing.
    void derivationOutcomeKept() {
        QTemporaryDir dir;
        QString error;
        const QString file = runMkdb(dir, QStringLiteral("kept.accdb"), {"--format", "accdb", "--password", "doğru"},
                                     QStringLiteral("barkod;urun;satis\n1;a;2\n"), &error);
        QVERIFY2(!file.isEmpty(), qPrintable(error));
        const std::string path = file.toStdString();
        // The stop is requested before any open, so whatever looks at the token sees it at once.
        // That makes the result depend on whether a derivation is needed, not on timing.
        std::stop_source stopped;
        stopped.request_stop();
        // Reduces an open to its error kind, with None for success, so that right, wrong and
        // cancelled opens fit into one table.
        const auto kind = [&](const char16_t* password, std::stop_token stop) {
            const auto opened = jet::Database::openFile(path, password, stop);
            return jet::failure(opened) ? jet::failure(opened)->kind : jet::ErrorKind::None;
        };
        struct Step {
            const char16_t* password;
            bool stop;
            jet::ErrorKind expected;
        };
        // The order matters, since each step builds on what earlier ones left kept. Steps 2 and 4
        // make the same call, yet 2 is cancelled and 4 gives WrongPassword, because step 3 ran the
        // derivation to its end in between.
        const Step steps[] = {
            {u"yanlış", true, jet::ErrorKind::Cancelled},      // nothing kept yet
            {u"yanlış", true, jet::ErrorKind::Cancelled},      // a cancelled derivation is not kept
            {u"yanlış", false, jet::ErrorKind::WrongPassword}, // derived once
            {u"yanlış", true, jet::ErrorKind::WrongPassword},  // kept: no derivation
            {u"doğru", true, jet::ErrorKind::Cancelled},       // another password derives afresh
            {u"doğru", false, jet::ErrorKind::None},
            {u"doğru", true, jet::ErrorKind::None},
            {u"yanlış", true, jet::ErrorKind::WrongPassword},  // both kept side by side
        };
        // A default stop_token has no source behind it and can never be stopped, so those steps
        // derive to the end.
        for (const Step& step : steps)
            QCOMPARE(kind(step.password, step.stop ? stopped.get_token() : std::stop_token()), step.expected);
    }

    void writtenFiles() {
        QTemporaryDir dir;
        QString error;
        // Both files are written from the same CSV, so the password is the only difference between
        // them. The letters outside ASCII check that text survives the way in and out.
        const QString csv = QStringLiteral("barkod;urun;satis\n8690000000001;Görünür ürün adı;12.5\n");
        const QString plain = runMkdb(dir, QStringLiteral("plain.accdb"), {"--format", "accdb"}, csv, &error);
        QVERIFY2(!plain.isEmpty(), qPrintable(error));
        const QString secret = runMkdb(dir, QStringLiteral("secret.accdb"),
                                       {"--format", "accdb", "--password", "Çok gizli"}, csv, &error);
        QVERIFY2(!secret.isEmpty(), qPrintable(error));
        // The table name as it lies in the file, in UTF-16: 7 characters of 2 bytes make 14.
        // fromRawData does not copy, which is fine for a literal that lives as long as the
        // program.
        const QByteArray name = QByteArray::fromRawData(reinterpret_cast<const char*>(u"urunler"), 14);
        for (const QString& path : {plain, secret}) {
            const QByteArray bytes = readAll(path);
            QCOMPARE(bytes.mid(4, 15), QByteArray("Standard ACE DB"));
            QCOMPARE(int(bytes[0x14]), 3);
            // Checks both directions at once: the name must be found in the plain file and must
            // not be found in the encrypted one.
            QCOMPARE(bytes.indexOf(name) >= 0, path == plain);
        }
        auto opened = jet::Database::openFile(secret.toStdString(), u"Çok gizli");
        QVERIFY(!jet::failure(opened));
        QCOMPARE(QString::fromStdString(std::get<jet::Database>(opened).header().encryption),
                 QStringLiteral("agile encryption, AES-256, SHA512"));
        // The price 12.5 comes back as 12.5000, with four decimals, and the barcode keeps all of
        // its 13 digits.
        QCOMPARE(rowsOf(std::get<jet::Database>(opened), u"urunler"),
                 QStringList{"8690000000001|Görünür ürün adı|12.5000"});
        // Differs from the right password only in the case of its first letter, one outside ASCII.
        QCOMPARE(jet::failure(jet::Database::openFile(secret.toStdString(), u"çok gizli"))->kind,
                 jet::ErrorKind::WrongPassword);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(Accdb)
#include "tst_accdb.moc"
