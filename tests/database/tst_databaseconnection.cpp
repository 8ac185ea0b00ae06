// Opening and closing connections and result sets on files written by zolvek-mkdb: passwords,
// connection strings, failures, nothing written, and storage that does not answer.

#include "database.h"
#include "databaseconnectionstate.h"
#include "gate.h"
#include "lookupconnection.h"
#include "tempprogramfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;
using platform::DbError;
using zolvek::testsupport::DatabaseOptions;
using zolvek::testsupport::TempProgramFolder;

// Lets DbError be a column type in the data tables, since addColumn and QFETCH carry values by
// their Qt meta type. The macro specialises a global template, so it has to stay outside the
// unnamed namespace.
Q_DECLARE_METATYPE(DbError)

namespace {

// One header line and one row. write() puts this into each file it makes, so barcode "1" is the
// only one that can be found there.
const QString kProducts = QStringLiteral("barkod;urun;satis\n1;Simit;7.5\n");

// An unreadable file gives an empty array, which cannot equal a real SHA-256 digest of 32 bytes.
QByteArray fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The whole look-up of barcode "1"; true when it found the row.
bool findsSimit(platform::Connection& connection) {
    platform::Recordset rows;
    // eof() answers with an optional, so the comparison with false rejects two cases at once:
    // true, when no row matched, and no value, when the end could not be determined.
    if (!rows.open(byBarcode(QStringLiteral("1")), connection) || rows.eof() != false)
        return false;
    const std::optional<platform::FieldValue> urun = rows.field(QStringLiteral("urun"));
    // The close is part of the answer: a row that reads correctly but whose result set fails to
    // close still counts as a failed look-up.
    return urun && urun->text == QStringLiteral("Simit") && rows.close();
}

} // namespace

// Qt Test runs the private slots in the order declared here, once for each row where a matching
// _data slot exists. Tests that need slow or failing storage reach through impl() to swap the
// function that opens the file or to move the deadline.
class DatabaseConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void password_data();
    void password();
    void passwordPropertyCounts();
    void specialCharactersInLocationAndPassword_data();
    void specialCharactersInLocationAndPassword();
    void encodedPages();
    void openFails_data();
    void openFails();
    void queryFails_data();
    void queryFails();
    void closingWhatIsNotOpenFails();
    void notOpenResultSetFailsEveryRead();
    void writesNothing();
    void fileShrinkingUnderAnOpenConnection();
    void hangingOpenTimesOut();
    void fileGrownAfterOpen();
    void overrunQueryLetsGoOfTheConnection();
    void laterQueriesShareTheLookupsBudget();

private:
    // Kept out of the slots section, as Qt Test would otherwise take it for a test candidate.
    QString write(const DatabaseOptions& options, const QString& name = QStringLiteral("urunler.mdb"));

    std::unique_ptr<TempProgramFolder> folder;
};

// Runs before each test and each data row, so every row starts with a folder of its own. Assigning
// the new folder destroys the one before it.
void DatabaseConnectionTest::init() {
    folder = std::make_unique<TempProgramFolder>();
    QVERIFY2(folder->isValid(), qPrintable(folder->errorString()));
}

// Waits for abandoned workers to end, because the count is shared by the whole process:
// hangingOpenTimesOut() expects exactly one, and a leftover from an earlier test would make it
// two.
void DatabaseConnectionTest::cleanup() {
    QTRY_COMPARE(platform::unfinishedWorkers(), std::size_t{0});
}

// Returns an empty string on failure and prints the folder's reason. QVERIFY cannot be used here,
// as it leaves by a plain return and this method has a value to give, so each caller checks the
// name itself.
QString DatabaseConnectionTest::write(const DatabaseOptions& options, const QString& name) {
    const QString file = folder->writeDatabase(kProducts, options, name);
    if (file.isEmpty())
        qWarning("%s", qPrintable(folder->errorString()));
    return file;
}

// "stored" is the password the file is written with, "given" the one the look-up offers. The
// refused rows are near misses: one other digit, another letter case, one character too many,
// nothing at all.
void DatabaseConnectionTest::password_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right") << "Gizli1"
                           << "Gizli1" << true;
    QTest::newRow("wrong") << "Gizli1"
                           << "Gizli2" << false;
    QTest::newRow("letter case matters") << "Gizli1"
                                         << "gizli1" << false;
    QTest::newRow("none given") << "Gizli1"
                                << "" << false;
    QTest::newRow("longer") << "Gizli1"
                            << "Gizli12" << false;
    QTest::newRow("Turkish letters") << "Şifreİığ"
                                     << "Şifreİığ" << true;
    // Two letters differ from the stored password: ı became i and ğ became g. Neither may be
    // folded to its plain Latin neighbour.
    QTest::newRow("Turkish dotless i is not i") << "Şifreİığ"
                                                << "Şifreİig" << false;
    // Twenty characters is the longest database password Jet 4 holds, so this row checks that the
    // last one is neither cut off nor overrun.
    QTest::newRow("twenty characters") << "abcdefghijklmnopqrst"
                                       << "abcdefghijklmnopqrst" << true;
    // A file without a password opens whatever is offered, so a successful open alone does not
    // show that a password was compared.
    QTest::newRow("no password, any given") << ""
                                            << "herhangi" << true;
    QTest::newRow("no password, none given") << ""
                                             << "" << true;
}

void DatabaseConnectionTest::password() {
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(bool, opens);
    DatabaseOptions options;
    options.password = stored;
    const QString file = write(options);
    QVERIFY(!file.isEmpty());

    platform::Connection connection;
    // The result of open() and isOpen() have to agree in both directions, so a refused password
    // must not leave a half-open connection.
    QCOMPARE(openLikeLookup(connection, file, given), opens);
    QCOMPARE(connection.isOpen(), opens);
    if (opens) {
        QVERIFY(findsSimit(connection));
        return;
    }
    // A wrong password looks like a missing file to the caller of open(); the reader's own
    // answer tells them apart, with nothing looked up on the path again.
    QCOMPARE(connection.lastError(), DbError::FileNotFound);
    QVERIFY(connection.passwordRefused());
    // The same password against a file that does not exist: lastError() is equal in both cases,
    // and only passwordRefused() tells them apart.
    platform::Connection missing;
    QVERIFY(!openLikeLookup(missing, folder->filePath(QStringLiteral("yok.mdb")), given));
    QCOMPARE(missing.lastError(), connection.lastError());
    QVERIFY(!missing.passwordRefused());
    // A file that is there when asked afterwards, though the open found none (a share's
    // cache right after a delete), is still a missing file, not a wrong password.
    platform::Connection vanished;
    // The replacement reports NotFound while the real file is still on disk. Code that decided by
    // checking the path afterwards would see the file and wrongly blame the password. It has to be
    // in place before the open.
    vanished.impl()->openDatabase = [](const std::string&, const std::u16string&,
                                       std::stop_token) -> jet::Result<jet::Database> {
        return jet::Error{jet::ErrorKind::NotFound, 0, "file not found"};
    };
    QVERIFY(!openLikeLookup(vanished, file, given));
    QCOMPARE(vanished.lastError(), DbError::FileNotFound);
    QVERIFY(!vanished.passwordRefused());
}

// openLikeLookup() hands over the password twice, in the string and as the property. This test
// separates the two to show which one counts.
void DatabaseConnectionTest::passwordPropertyCounts() {
    DatabaseOptions options;
    options.password = QStringLiteral("dogru");
    const QString file = write(options);
    QVERIFY(!file.isEmpty());
    const QString property = QStringLiteral("Jet OLEDB:Database Password");

    platform::Connection stringOnly;
    QVERIFY(stringOnly.setConnectionString(lookupConnectionString(file, QStringLiteral("dogru"))));
    QVERIFY(stringOnly.open());

    // The string holds the wrong password and the property the right one. The open succeeds, so
    // the property overrides the string.
    platform::Connection propertyWins;
    QVERIFY(propertyWins.setConnectionString(lookupConnectionString(file, QStringLiteral("yanlis"))));
    QVERIFY(propertyWins.setProperty(property, QStringLiteral("dogru")));
    QVERIFY(propertyWins.open());

    // The reverse case, with the property name in capitals. Were the name matched by case and
    // quietly ignored, the right password in the string would open the file and the test would
    // fail.
    platform::Connection propertyWrong;
    QVERIFY(propertyWrong.setConnectionString(lookupConnectionString(file, QStringLiteral("dogru"))));
    QVERIFY(propertyWrong.setProperty(property.toUpper(), QStringLiteral("yanlis")));
    QVERIFY(!propertyWrong.open());
    QCOMPARE(propertyWrong.lastError(), DbError::FileNotFound);

    // The data source is not accepted as a property; setProperty() says so by returning false.
    platform::Connection unknownProperty;
    QVERIFY(!unknownProperty.setProperty(QStringLiteral("Data Source"), file));
}

// Each row puts the awkward characters into both values, so the quoting of the location and of the
// password is tested in a single open.
void DatabaseConnectionTest::specialCharactersInLocationAndPassword_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("password");
    QTest::newRow("semicolon") << "a;b.mdb"
                               << "p;q";
    QTest::newRow("equals") << "a=b.mdb"
                            << "p=q";
    QTest::newRow("double quote") << "a\"b.mdb"
                                  << "p\"q";
    QTest::newRow("single quote") << "a'b.mdb"
                                  << "p'q";
    // Without quoting, these values would end early at a semicolon and add a second Provider or
    // Data Source to the string.
    QTest::newRow("all, and an attribute inside") << "x;Provider=y;\"'=.mdb"
                                                  << "\";Data Source=/'=";
    // The password begins and ends with a blank. Trimming either would turn it into a different
    // password and the open would be refused.
    QTest::newRow("blanks at both ends") << " ürün şube .mdb"
                                         << " gizli ";
}

void DatabaseConnectionTest::specialCharactersInLocationAndPassword() {
    QFETCH(QString, fileName);
    QFETCH(QString, password);
    DatabaseOptions options;
    options.password = password;
    const QString file = write(options, fileName);
    QVERIFY(!file.isEmpty());

    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, file, password));
    QVERIFY(findsSimit(connection));
    // The counter-check: if the file had been written without a password, any would open it, and
    // the success above would prove nothing about the quoting.
    platform::Connection wrong;
    QVERIFY(!openLikeLookup(wrong, file, password + QLatin1Char('x')));
}

// The look-up after the open matters here, because it has to read the table's own row and not just
// what opening needs.
void DatabaseConnectionTest::encodedPages() {
    DatabaseOptions options;
    options.password = QStringLiteral("kodlu");
    options.encode = true;
    const QString file = write(options);
    QVERIFY(!file.isEmpty());
    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, file, QStringLiteral("kodlu")));
    QVERIFY(findsSimit(connection));
}

// The paths are placeholders because Qt Test fills this table before init() makes the row's
// folder. openFails() puts the real paths in.
void DatabaseConnectionTest::openFails_data() {
    QTest::addColumn<QString>("connectionString"); // <db>: a good database, <folder>: the test folder
    QTest::addColumn<DbError>("error");
    QTest::newRow("missing file") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<folder>/yok.mdb"
                                  << DbError::FileNotFound;
    // A location that is left out or empty gives the same error as a file that is not there.
    QTest::newRow("no data source") << "Provider=Microsoft.Jet.OLEDB.4.0" << DbError::FileNotFound;
    QTest::newRow("empty data source")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"\"" << DbError::FileNotFound;
    QTest::newRow("a folder") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<folder>" << DbError::NotAFile;
    QTest::newRow("not a Jet file") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<folder>/QEL.txt"
                                    << DbError::NotJet4;
    // Here and in the next row the database itself is good, so the error can come only from the
    // provider.
    QTest::newRow("another provider") << "Provider=SQLOLEDB;Data Source=<db>" << DbError::BadConnectionString;
    QTest::newRow("no provider") << "Data Source=<db>" << DbError::BadConnectionString;
    // The opening quote is never closed, so the value has no end.
    QTest::newRow("malformed") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"<db>"
                               << DbError::BadConnectionString;
    // An empty cell makes openFails() skip setConnectionString() altogether, which tests a
    // connection that was never given a string.
    QTest::newRow("none set") << "" << DbError::BadConnectionString;
}

void DatabaseConnectionTest::openFails() {
    QFETCH(QString, connectionString);
    QFETCH(DbError, error);
    const QString file = write({});
    QVERIFY(!file.isEmpty());
    QFile text(folder->filePath(QStringLiteral("QEL.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // 8192 bytes are two Jet 4 pages of 4096, so the file is refused for its content and not for
    // being too short.
    text.write(QByteArray(8192, 'x'));
    text.close();

    platform::Connection connection;
    // The result is deliberately not checked: a malformed string may be rejected here or only by
    // open(). Either way the open below has to fail with the row's error.
    if (!connectionString.isEmpty())
        connection.setConnectionString(QString(connectionString)
                                           .replace(QLatin1String("<db>"), file)
                                           .replace(QLatin1String("<folder>"), folder->path()));
    QVERIFY(!connection.open());
    QCOMPARE(connection.lastError(), error);
    QVERIFY(!connection.isOpen());
    // A query on the connection that failed to open reports NotOpen, not the error of the open.
    // eof() gives no value instead of true, so a failure cannot pass for "no such product".
    platform::Recordset rows;
    QVERIFY(!rows.open(byBarcode(QStringLiteral("1")), connection));
    QCOMPARE(rows.lastError(), DbError::NotOpen);
    QCOMPARE(rows.eof(), std::nullopt);
}

// One name is wrong in each row. "urun" exists, but as a column and not as a table; "barkodu" is
// the real column name plus one letter, so a match on the beginning is not enough.
void DatabaseConnectionTest::queryFails_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<DbError>("error");
    QTest::newRow("no such table") << "urun"
                                   << "barkod" << DbError::NoSuchTable;
    QTest::newRow("no such column") << "urunler"
                                    << "barkodu" << DbError::NoSuchColumn;
}

void DatabaseConnectionTest::queryFails() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(DbError, error);
    const QString file = write({});
    QVERIFY(!file.isEmpty());
    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, file, QString()));
    platform::Recordset rows;
    QVERIFY(!rows.open({table, column, QStringLiteral("1")}, connection));
    QCOMPARE(rows.lastError(), error);
    QVERIFY(!rows.isOpen());
    QCOMPARE(rows.eof(), std::nullopt);
    // The connection is still good for the next query.
    QVERIFY(findsSimit(connection));
}

void DatabaseConnectionTest::closingWhatIsNotOpenFails() {
    const QString file = write({});
    QVERIFY(!file.isEmpty());
    platform::Connection connection;
    QVERIFY(!connection.close());
    QCOMPARE(connection.lastError(), DbError::NotOpen);
    QVERIFY(openLikeLookup(connection, file, QString()));
    QVERIFY(!connection.open());
    QCOMPARE(connection.lastError(), DbError::AlreadyOpen);
    // The string cannot be changed under an open connection; it has to be closed first.
    QVERIFY(!connection.setConnectionString(lookupConnectionString(file, QString())));
    QCOMPARE(connection.lastError(), DbError::AlreadyOpen);

    platform::Recordset rows;
    QVERIFY(!rows.close());
    QCOMPARE(rows.lastError(), DbError::NotOpen);
    QVERIFY(rows.open(byBarcode(QStringLiteral("1")), connection));
    QVERIFY(!rows.open(byBarcode(QStringLiteral("1")), connection));
    QCOMPARE(rows.lastError(), DbError::AlreadyOpen);
    // This close succeeds, which shows that the refused second open left the first result set open
    // and usable.
    QVERIFY(rows.close());
    QVERIFY(!rows.close());

    QVERIFY(connection.close());
    QVERIFY(!connection.close());
    QCOMPARE(connection.lastError(), DbError::NotOpen);
    // Closed, it opens again.
    QVERIFY(connection.open());
}

void DatabaseConnectionTest::notOpenResultSetFailsEveryRead() {
    // Declared const, so this compiles only while eof(), field() and lastError() can be called on
    // a const result set.
    const platform::Recordset rows;
    QCOMPARE(rows.eof(), std::nullopt);
    QVERIFY(!rows.field(QStringLiteral("urun")));
    QCOMPARE(rows.lastError(), DbError::NotOpen);
}

void DatabaseConnectionTest::writesNothing() {
    DatabaseOptions options;
    options.password = QStringLiteral("gizli");
    const QString file = write(options);
    QVERIFY(!file.isEmpty());
    // Without write permission, an open that asks for write access fails for an ordinary user. The
    // checks below also cover a user whom permissions do not stop.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    // Hidden entries are listed too, so that a lock or temporary file put beside the database
    // shows up whatever its name.
    const QStringList before =
        QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray digest = fileDigest(file);
    // The time catches what the digest cannot: a write that puts back the same bytes.
    const QDateTime modified = QFileInfo(file).lastModified();

    {
        platform::Connection connection;
        QVERIFY(openLikeLookup(connection, file, QStringLiteral("gizli")));
        platform::Connection second; // a second reader at the same time, as at two checkers
        QVERIFY(openLikeLookup(second, file, QStringLiteral("gizli")));
        // Compared while both connections are open, since a lock file removed on closing would be
        // gone by the later check.
        QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
        QVERIFY(findsSimit(connection));
        QVERIFY(findsSimit(second));
    }
    // Both connections were destroyed at the end of the block, so anything written while closing
    // is caught here as well.
    QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(fileDigest(file), digest);
    QCOMPARE(QFileInfo(file).lastModified(), modified);
}

// The sales software may rewrite the file while a checker has it open.
void DatabaseConnectionTest::fileShrinkingUnderAnOpenConnection() {
    const QString file = write({});
    QVERIFY(!file.isEmpty());
    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, file, QString()));
    // 4096 bytes is one Jet 4 page: the start of the file stays, while the pages behind it vanish
    // under the open connection.
    QVERIFY(QFile::resize(file, 4096));
    platform::Recordset rows;
    QVERIFY(!rows.open(byBarcode(QStringLiteral("1")), connection));
    // Which error comes back is left open; what counts is that the query fails with a reason and
    // is not taken for a miss.
    QVERIFY(rows.lastError() != DbError::None);
    QCOMPARE(rows.eof(), std::nullopt);
}

// The file grows between the open and the query (a share that reported the size it had before
// a copy finished): the query reads the file afresh, within the same budget, and finds the row.
void DatabaseConnectionTest::fileGrownAfterOpen() {
    // The small file knows only barcode 1. Barcode 4999 exists only in the larger one, so finding
    // it proves that the query saw the new content.
    const QString file = folder->writeDatabase(QStringLiteral("barkod;urun;satis\n1;Simit;5\n"), {});
    QString csv = QStringLiteral("barkod;urun;satis\n");
    for (int i = 1; i <= 5000; ++i)
        csv += QStringLiteral("%1;Ürün %1;1\n").arg(i);
    // arg() replaces both %1 marks with the same number, so i = 4999 gives the line "4999;Ürün
    // 4999;1" that the checks at the end expect.
    const QString larger = folder->writeDatabase(csv, {}, QStringLiteral("larger.mdb"));
    QVERIFY(!file.isEmpty() && !larger.isEmpty());
    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, file, QString()));
    // The bytes are written into the existing file, as a copy onto it would do. Renaming the
    // larger file over it would put a different file under the path.
    QFile grown(file);
    QFile source(larger);
    QVERIFY(source.open(QIODevice::ReadOnly) && grown.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(grown.write(source.readAll()) > 0);
    // QFile may still hold the last bytes in its buffer; closing writes them out before the query
    // reads.
    grown.close();

    platform::Recordset rows;
    QVERIFY2(rows.open(byBarcode(QStringLiteral("4999")), connection), qPrintable(rows.errorDetail()));
    QCOMPARE(rows.eof(), std::optional<bool>(false));
    QCOMPARE(rows.field(QStringLiteral("urun"))->text, QStringLiteral("Ürün 4999"));
}

void DatabaseConnectionTest::hangingOpenTimesOut() {
    const QString file = write({});
    QVERIFY(!file.isEmpty());
    // Shared with the function below, because the worker can outlive this test's locals when a
    // check fails and returns early.
    auto storage = std::make_shared<Gate>();
    platform::Connection connection(50ms);
    // Ignores the stop token, like storage that cannot be interrupted: only the gate ends the
    // wait. After that it really opens the file, so a late but valid database exists that has to
    // be dropped.
    connection.impl()->openDatabase = [storage](const std::string& path, const std::u16string& password,
                                                std::stop_token) {
        storage->wait();
        return jet::Database::openFile(path, password);
    };
    QVERIFY(!openLikeLookup(connection, file, QString()));
    QCOMPARE(connection.lastError(), DbError::TimedOut);
    QVERIFY(!connection.isOpen());
    // The caller has its answer, but the worker still hangs in the open and stays counted until
    // the gate lets it go.
    QCOMPARE(platform::unfinishedWorkers(), std::size_t{1});

    // The storage answers after all: the late database is dropped by its worker, not handed over.
    storage->open();
    QTRY_COMPARE(platform::unfinishedWorkers(), std::size_t{0});
    // Checked only after the count is back to zero. By then the late result has been dealt with,
    // so it can no longer turn the connection open.
    QVERIFY(!connection.isOpen());
    QVERIFY(!connection.close());

    // With the real function back, the same connection opens again from the string it kept. The
    // old deadline has long passed, so the look-up succeeds only because this open begins a new 50
    // ms.
    connection.impl()->openDatabase = &jet::Database::openFile;
    QVERIFY(connection.open());
    QVERIFY(findsSimit(connection));
}

void DatabaseConnectionTest::overrunQueryLetsGoOfTheConnection() {
    const QString file = write({});
    QVERIFY(!file.isEmpty());
    platform::Connection connection;
    QVERIFY(openLikeLookup(connection, file, QString()));
    // The open used up the look-up's budget.
    connection.impl()->lookupDeadline = std::chrono::steady_clock::now() - 1ms;
    platform::Recordset rows;
    QVERIFY(!rows.open(byBarcode(QStringLiteral("1")), connection));
    QCOMPARE(rows.lastError(), DbError::TimedOut);
    QCOMPARE(rows.eof(), std::nullopt);
    // Unlike a query with a wrong table or column, which leaves the connection usable, an overrun
    // closes it. The caller has to open it again, and close() has nothing left to do.
    QVERIFY(!connection.isOpen());
    QVERIFY(!connection.close());
}

// A look-up that tries a barcode's other forms after a miss makes several queries: together they
// end within the budget the open began, so a share that starts hanging between them cannot hold
// the window for one budget a query.
void DatabaseConnectionTest::laterQueriesShareTheLookupsBudget() {
    const QString file = write({});
    QVERIFY(!file.isEmpty());
    // The 200 ms cover the open and all queries after it together, not each one separately.
    platform::Connection connection(200ms);
    QVERIFY(openLikeLookup(connection, file, QString()));
    // The first query has to succeed, otherwise the loop below would end at once on a failure that
    // has nothing to do with the budget.
    QVERIFY(findsSimit(connection));
    // Each query answers at once; only the budget running out can end them.
    QTRY_VERIFY_WITH_TIMEOUT(!findsSimit(connection), 3000);
    // The loop repeats the look-up until one fails. With a new 200 ms for each query none would,
    // and the 3000 ms limit would fail the test. The closed connection shows that the last one
    // ended by overrunning and not by a simple miss.
    QVERIFY(!connection.isOpen());
}

// Needs no display, as it creates only a QCoreApplication. The .moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DatabaseConnectionTest)
#include "tst_databaseconnection.moc"
