// The access layer on .mdb files made by Microsoft Access and other Jet libraries, used where
// they lie (the folder named by ZOLVEK_SHARED_TESTDATA); the cases skip when it is absent.

#include "database.h"
#include "lookupconnection.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using platform::DbError;
using platform::FieldValue;

Q_DECLARE_METATYPE(DbError)

namespace {

// An unset and an empty variable are treated alike and lead to the folder beside the source tree,
// whose root is fixed when compiling. The path is returned whether or not the file exists, so a
// test checks it with REQUIRE_SHARED before opening it.
QString sharedFile(const QString& name) {
    QString folder = qEnvironmentVariable("ZOLVEK_SHARED_TESTDATA");
    if (folder.isEmpty())
        folder = QStringLiteral(ZOLVEK_SOURCE_DIR "/../shared/testdata/jet");
    return QDir(folder).filePath(name);
}

// A macro and not a function, because QSKIP returns from the function it stands in; inside a
// helper it would leave just the helper and the test would go on. It skips the current data row,
// so the rows whose files are present still run.
#define REQUIRE_SHARED(file)                                                                                 \
    if (!QFileInfo::exists(file))                                                                            \
    QSKIP(qPrintable(QStringLiteral("the real Jet files are absent: %1").arg(file)))

// Puts the kind in front of the value, so a comparison also fails when the right digits arrive as
// the wrong kind: "exact:2" differs from "text:2" and "double:2".
QString describe(const FieldValue& value) {
    switch (value.kind) {
    case FieldValue::Kind::Null:
        return QStringLiteral("null");
    case FieldValue::Kind::Text:
        return QStringLiteral("text:") + value.text;
    case FieldValue::Kind::Double:
        // Seventeen significant digits tell any two different doubles apart, which is why 444.555
        // appears as 444.55500000000001 in the expected fields.
        return QStringLiteral("double:") + QString::number(value.number, 'g', 17);
    case FieldValue::Kind::Exact:
        // Exact values are kept as text and compared with their trailing zeros, as in
        // "exact:3.5000".
        return QStringLiteral("exact:") + value.exact;
    }
    return {};
}

} // namespace

class DatabaseAccessFilesTest : public QObject {
    Q_OBJECT

private slots:
    void password_data();
    void password();
    void findsRow_data();
    void findsRow();
};

void DatabaseAccessFilesTest::password_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("opens");
    // Both files carry the same password, so the same four cases run on each and give eight rows.
    // addRow() formats the file name into the row's name.
    for (const char* name : {"access2000-password.mdb", "access2003-password.mdb"}) {
        const QString file = QString::fromLatin1(name);
        QTest::addRow("%s right", name) << file << "password" << true;
        QTest::addRow("%s letter case", name) << file << "Password" << false;
        QTest::addRow("%s none", name) << file << "" << false;
        // Unquoted in a connection string, the ';' would end the attribute and leave the right
        // password. It has to count as part of the password, which makes it a wrong one.
        QTest::addRow("%s in the string's place", name) << file << "password;" << false;
    }
    QTest::newRow("ucanaccess right") << "ucanaccess-password.mdb"
                                      << "ucanaccess" << true;
    QTest::newRow("ucanaccess wrong") << "ucanaccess-password.mdb"
                                      << "password" << false;
    // A file without a password opens whatever is given; the next row holds the older format to
    // the same rule.
    QTest::newRow("plain file, any") << "access2000-plain.mdb"
                                     << "password" << true;
    QTest::newRow("Access 97 plain file, any") << "testV1997.mdb"
                                               << "password" << true;
}

void DatabaseAccessFilesTest::password() {
    QFETCH(QString, file);
    QFETCH(QString, given);
    QFETCH(bool, opens);
    const QString path = sharedFile(file);
    REQUIRE_SHARED(path);
    platform::Connection connection;
    QCOMPARE(openLikeLookup(connection, path, given), opens);
    // The file is known to exist by now, so FileNotFound here is the answer to a refused password
    // and not to a wrong path.
    if (!opens)
        QCOMPARE(connection.lastError(), DbError::FileNotFound);
}

void DatabaseAccessFilesTest::findsRow_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("fields"); // name=description, as describe() writes it

    // The search ignores letter case, but the field comes back as stored: "two" finds the row that
    // holds "Two".
    QTest::newRow("plain") << "access2000-plain.mdb"
                           << ""
                           << "Data"
                           << "two" << QStringList{"ID=exact:2", "Data=text:Two"};
    QTest::newRow("password 2000") << "access2000-password.mdb"
                                   << "password"
                                   << "Data"
                                   << "THREE" << QStringList{"ID=exact:3", "Data=text:Three"};
    QTest::newRow("password 2003") << "access2003-password.mdb"
                                   << "password"
                                   << "Data"
                                   << "One" << QStringList{"ID=exact:1", "Data=text:One"};
    QTest::newRow("encoded pages") << "access-encoded.mdb"
                                   << ""
                                   << "col1"
                                   << "WORLD"
                                   << QStringList{"ID=exact:2", "col1=text:world", "col2=exact:42"};
    QTest::newRow("Access 97 encoded pages")
        << "jet3-encoded.mdb"
        << ""
        << "col1"
        << "Hello" << QStringList{"ID=exact:1", "col1=text:hello", "col2=exact:0"};
    // Table1 of both files holds the same row of every column type.
    const QStringList everyType{
        "A=text:abcdefg", "C=exact:2",      "D=exact:222", "E=exact:333333333", "F=double:444.55500000000001",
        "G=double:27293", "H=exact:3.5000", "I=exact:-1"};
    // Both formats share one list of expected fields, so a type read differently in one of them
    // fails there. Column B is the one searched and is not in the list.
    QTest::newRow("Access 97 every type") << "testV1997.mdb"
                                          << ""
                                          << "B"
                                          << "HIJKLMNOP" << everyType;
    QTest::newRow("every type") << "access2000-test.mdb"
                                << ""
                                << "B"
                                << "HIJKLMNOP" << everyType;
}

void DatabaseAccessFilesTest::findsRow() {
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QStringList, fields);
    const QString path = sharedFile(file);
    REQUIRE_SHARED(path);

    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, path, password));
    platform::Recordset rows;
    QVERIFY(rows.open({QStringLiteral("Table1"), column, value}, connection));
    // eof() is an optional: false means that a row was found, true that none matched, and no value
    // that nothing is open. Comparing with a filled optional keeps the last two from passing.
    QCOMPARE(rows.eof(), std::optional<bool>(false));
    for (const QString& field : fields) {
        // Takes the part before the first '=', so "ID=exact:2" asks for "ID". The name and the
        // described value are then joined again and compared with the whole entry, which puts the
        // column's name into a failure message.
        const QString name = field.section(QLatin1Char('='), 0, 0);
        const std::optional<FieldValue> got = rows.field(name);
        // A column that cannot be read gives an empty optional. The check leaves the test before
        // the next line would dereference it.
        QVERIFY2(got, qPrintable(name));
        QCOMPARE(name + QLatin1Char('=') + describe(*got), field);
    }
}

QTEST_GUILESS_MAIN(DatabaseAccessFilesTest)
#include "tst_databaseaccessfiles.moc"
