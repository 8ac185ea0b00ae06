// The installer's scan log as standard error shows it: the real look-up over databases written
// by zolvek-mkdb runs in a child process of this test, with ZOLVEK_SCAN_LOG set and unset, and
// the test reads the bytes the child wrote to its standard error.

#include "scanlog.h"
#include "tempprogramfolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using zolvek::testsupport::TempProgramFolder;

namespace {

// Starts this same test program again as a child with --scan and checks the log line it leaves on
// standard error. A test prepares a program folder, scanInChild passes the folder and hex-coded
// barcodes as arguments, main hands them to scanChild, and that runs the logged look-up once per
// barcode. The child's output is compared with the expected line through matchesLine, since the
// time varies. A separate process lets the environment variable differ from run to run and keeps
// the test's own output apart. The two passwords are shared by the setups and by the checks that
// they stay out of the log.
const QString password = QStringLiteral("Gizli-Parola-4711");
const QString wrongPassword = QStringLiteral("Yanlis-Parola-0815");

// The child: each argument after the folder is one scan, the barcode box's text in hex UTF-8.
class BoxView : public zolvek::lookup::LookupView {
public:
    QString barcodeText() const override { return box; }
    // The box is kept because the look-up reads it and writes it back; the label texts are
    // dropped, since these tests look just at the log.
    void setBarcodeText(const QString& text) override { box = text; }
    void setNameCaption(const QString&) override {}
    void setPriceCaption(const QString&) override {}
    void focusBarcode() override {}

    QString box;
};

int scanChild(const QStringList& args) {
    BoxView view;
    // Arguments 0 to 2 are the program, --scan and the folder, so the barcodes start at 3. One
    // view serves them in turn, and its box is refilled before each look-up, which makes the order
    // of the log lines the order of the arguments.
    for (qsizetype i = 3; i < args.size(); ++i) {
        // Hex lets line ends, control characters and non-ASCII letters pass through the command
        // line unchanged. An empty argument decodes to an empty box.
        view.box = QString::fromUtf8(QByteArray::fromHex(args[i].toLatin1()));
        zolvek::lookup::runLoggedLookup(view, args[2]);
    }
    return 0;
}

// A status of -1 stands for a child that did not finish in time, did not start or crashed.
// Standard error may be empty then too, so check the status before drawing anything from silence.
struct ChildRun {
    int status = -1;
    QByteArray standardError;
};

// Scans the barcodes, one after the other, in a child process; logValue null: no ZOLVEK_SCAN_LOG.
ChildRun scanInChild(const QString& folder, const QStringList& barcodes, const char* logValue) {
    QStringList args{QStringLiteral("--scan"), folder};
    for (const QString& barcode : barcodes)
        args << QString::fromLatin1(barcode.toUtf8().toHex());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test itself may have been started with the variable set. Removing the inherited value
    // first makes a null logValue mean truly unset, which differs from "", where the variable
    // exists but is empty.
    environment.remove(QStringLiteral("ZOLVEK_SCAN_LOG"));
    if (logValue)
        environment.insert(QStringLiteral("ZOLVEK_SCAN_LOG"), QString::fromLatin1(logValue));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), args);
    ChildRun run;
    // A child still running after 60 seconds is killed when the QProcess goes out of scope on this
    // return, and the caller gets the default status of -1.
    if (!child.waitForFinished(60000))
        return run;
    // exitCode() has meaning just after a normal exit, so a crash is turned into -1 here.
    run.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.standardError = child.readAllStandardError();
    return run;
}

// A program folder whose database holds the products, then broken as the setup says.
bool prepare(TempProgramFolder& folder, const QString& setup) {
    // The folder is installed whole before anything is broken, so a failure in the log comes from
    // the one change made below.
    if (!folder.install(QStringLiteral("barkod;urun;satis\n"
                                       "8690000000017;Çay 1 kg;1234.5\n"
                                       "8690000000024;Şeker;12.75\n"
                                       "0036000291452;Kola;10\n"
                                       "2800123;Beyaz Peynir;12.5\n"),
                        {password, true, QStringLiteral("currency")}))
        return false;
    if (setup == QLatin1String("no-settings"))
        return QFile::remove(folder.filePath(QStringLiteral("QEL.dll")));
    if (setup == QLatin1String("missing-database"))
        return folder.writeSettings(folder.filePath(QStringLiteral("yok.mdb")));
    if (setup == QLatin1String("not-a-database"))
        return folder.writeSettings(folder.filePath(QStringLiteral("QEL.dll")));
    if (setup == QLatin1String("wrong-password"))
        return folder.writePasswordSetting(wrongPassword);
    if (setup == QLatin1String("drive-path"))
        return folder.writeSettings(QStringLiteral("C:\\Satis\\urunler.mdb"));
    if (setup == QLatin1String("unc-path"))
        return folder.writeSettings(QStringLiteral("\\\\KASA\\satis\\urunler.mdb"));
    if (setup == QLatin1String("open-key"))
        return folder.writePasswordSetting(password, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The mask is written under number 4 with no others, so the expected mask=4 shows that the log
    // gives the number from the settings and not a running count.
    if (setup == QLatin1String("masks"))
        return folder.writeSettingsText("[ayar]\r\nip=" + folder.filePath(QStringLiteral("urunler.mdb")).toUtf8() +
                                        "\r\n[terazi]\r\nmaske4=28UUUUUAAAAAK\r\n");
    // Reached with an empty setup, which leaves the folder intact, or with a name that no branch
    // knows. The latter returns false, so a misspelt setup fails the test rather than running
    // against a working folder.
    return setup.isEmpty();
}

// One logged line: the expected text up to the milliseconds, which may be any number.
bool matchesLine(const QByteArray& line, const QString& expected) {
    // The expected text holds brackets, dots and backslashes that mean something in a pattern,
    // hence the escape. The anchors at both ends reject extra text before the line or after the
    // milliseconds.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(expected) +
                                     QStringLiteral(" ms=[0-9]+$"));
    return pattern.match(QString::fromUtf8(line)).hasMatch();
}

} // namespace

class ScanLogTest : public QObject {
    Q_OBJECT
private slots:
    void oneLinePerScan_data();
    void oneLinePerScan();
    void silentWithoutVariable_data();
    void silentWithoutVariable();
    void scansInOrderAndEmptyBoxUnlogged();
};

// An empty setup is the intact folder. The line column leaves out the ms field, which matchesLine
// adds. The silent test reuses these rows, so a row added here is run there as well.
void ScanLogTest::oneLinePerScan_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("line");

    QTest::newRow("found") << QString() << QStringLiteral("8690000000017")
                           << QStringLiteral("scan barcode=\"8690000000017\" result=found");
    // The product is found without the spaces, yet the log must show the text exactly as it was
    // typed, spaces included.
    QTest::newRow("spaces around are logged as scanned")
        << QString() << QStringLiteral(" 8690000000024  ")
        << QStringLiteral("scan barcode=\" 8690000000024  \" result=found");
    QTest::newRow("not found") << QString() << QStringLiteral("123")
                               << QStringLiteral("scan barcode=\"123\" result=not-found");
    // Here the line ends with the stage. The other failures below carry an error word after it.
    QTest::newRow("no settings file") << QStringLiteral("no-settings") << QStringLiteral("8690000000017")
                                      << QStringLiteral("scan barcode=\"8690000000017\" result=failed "
                                                        "stage=settings-file");
    QTest::newRow("database missing") << QStringLiteral("missing-database") << QStringLiteral("8690000000017")
                                      << QStringLiteral("scan barcode=\"8690000000017\" result=failed "
                                                        "stage=database-open error=file-not-found");
    QTest::newRow("not a database") << QStringLiteral("not-a-database") << QStringLiteral("8690000000017")
                                    << QStringLiteral("scan barcode=\"8690000000017\" result=failed "
                                                      "stage=database-open error=not-jet4");
    QTest::newRow("wrong password") << QStringLiteral("wrong-password") << QStringLiteral("8690000000017")
                                    << QStringLiteral("scan barcode=\"8690000000017\" result=failed "
                                                      "stage=password error=wrong-password");
    // The sales PC's own path: a settings problem, as zolvek-check says, not a missing database.
    QTest::newRow("Windows drive path") << QStringLiteral("drive-path") << QStringLiteral("8690000000017")
                                        << QStringLiteral("scan barcode=\"8690000000017\" result=failed "
                                                          "stage=settings-file error=file-not-found");
    QTest::newRow("Windows share path") << QStringLiteral("unc-path") << QStringLiteral("8690000000017")
                                        << QStringLiteral("scan barcode=\"8690000000017\" result=failed "
                                                          "stage=settings-file error=file-not-found");
    QTest::newRow("key readable by others") << QStringLiteral("open-key") << QStringLiteral("8690000000017")
                                            << QStringLiteral("scan barcode=\"8690000000017\" result=failed "
                                                              "stage=password error=password-file-refused");
    // form and key appear when a form other than the scanned one was tried; key is the text then
    // searched for, here with a zero put in front.
    QTest::newRow("UPC-A found as EAN-13") << QString() << QStringLiteral("036000291452")
                                           << QStringLiteral("scan barcode=\"036000291452\" result=found "
                                                             "form=ean-13 key=\"0036000291452\"");
    // The table holds this code as scanned, so the first search succeeds and neither form nor key
    // is logged.
    QTest::newRow("EAN-13 tried as UPC-A") << QString() << QStringLiteral("0036000291452")
                                           << QStringLiteral("scan barcode=\"0036000291452\" result=found");
    // Nothing is found, but the second attempt is still logged: dropping the leading zero gave the
    // key 012345678905.
    QTest::newRow("EAN-13 with a leading 0, not found") << QString() << QStringLiteral("0012345678905")
                                                        << QStringLiteral("scan barcode=\"0012345678905\" "
                                                                          "result=not-found form=upc-a "
                                                                          "key=\"012345678905\"");
    QTest::newRow("weighed label") << QStringLiteral("masks") << QStringLiteral("2800123004828")
                                   << QStringLiteral("scan barcode=\"2800123004828\" result=found form=terazi "
                                                     "mask=4 key=\"2800123\"");
    // What the scanner typed cannot end the line, forge a second one or close the quotes.
    QTest::newRow("line end and forged line")
        << QString() << QStringLiteral("1\nscan barcode=\"8690000000017\" result=found ms=0")
        << QStringLiteral("scan barcode=\"1\\x0ascan barcode=\\\"8690000000017\\\" result=found ms=0\" "
                          "result=not-found");
    // A carriage return becomes \x0d and a tab \x09, with two hex digits each, so the letters b
    // and c that follow are not part of the code. The backslash is doubled, which keeps a typed
    // one distinct from an escape.
    QTest::newRow("carriage return, tab, backslash")
        << QString() << QStringLiteral("a\rb\tc\\")
        << QStringLiteral("scan barcode=\"a\\x0db\\x09c\\\\\" result=not-found");
    QTest::newRow("terminal controls and invisible characters")
        << QString() << QString::fromUtf16(u"\x1b[2J\x7f\u0085\u2028\u2029\u202e\u200b9")
        << QStringLiteral("scan barcode=\"\\x1b[2J\\x7f\\x85\\u{2028}\\u{2029}\\u{202e}\\u{200b}9\" "
                          "result=not-found");
    QTest::newRow("Turkish letters as they are")
        << QString() << QStringLiteral("ÇAY-ş-İ")
        << QStringLiteral("scan barcode=\"ÇAY-ş-İ\" result=not-found");
    // The first 128 characters are logged, and the full count follows outside the closing quote.
    // In hex the barcode takes 120000 characters, which still fits the 128 KiB that Linux allows
    // for a single argument on 4 KiB pages; a much longer one would keep the child from starting.
    QTest::newRow("longer than a journal line")
        << QString() << QString(60000, QLatin1Char('7'))
        << QStringLiteral("scan barcode=\"%1\"...(60000 characters) result=not-found")
               .arg(QString(128, QLatin1Char('7')));
}

void ScanLogTest::oneLinePerScan() {
    QFETCH(QString, setup);
    QFETCH(QString, barcode);
    QFETCH(QString, line);

    TempProgramFolder folder;
    QVERIFY2(prepare(folder, setup), qPrintable(folder.errorString()));
    const ChildRun run = scanInChild(folder.path(), {barcode}, "1");
    QCOMPARE(run.status, 0);
    // One newline, at the very end, is what proves a single line: a line end from the barcode that
    // got through unescaped would make the count 2.
    QVERIFY2(run.standardError.endsWith('\n') && run.standardError.count('\n') == 1,
             run.standardError.constData());
    QVERIFY2(matchesLine(run.standardError.chopped(1), line), run.standardError.constData());
    // Neither the password nor anything else of QEL.key, right or wrong, ever reaches the log.
    QVERIFY(!run.standardError.contains(password.toUtf8()));
    QVERIFY(!run.standardError.contains(wrongPassword.toUtf8()));
    // Both test passwords contain this word, so a shortened or partly masked password in the log
    // would be caught too.
    QVERIFY(!run.standardError.contains("Parola"));
}

void ScanLogTest::silentWithoutVariable_data() {
    // The failing setups and odd barcodes are included, so silence is checked for errors as well
    // as for plain results. The line column is filled but not fetched.
    oneLinePerScan_data();
}

void ScanLogTest::silentWithoutVariable() {
    QFETCH(QString, setup);
    QFETCH(QString, barcode);

    TempProgramFolder folder;
    QVERIFY2(prepare(folder, setup), qPrintable(folder.errorString()));
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. The values are unset, "0", empty and "yes", and each must leave the log off, while
    // the other tests turn it on with "1".
    for (const char* value : {static_cast<const char*>(nullptr), "0", "", "yes"}) {
        const ChildRun run = scanInChild(folder.path(), {barcode}, value);
        // Comes before the check for silence, because a child that failed to start also leaves
        // standard error empty.
        QCOMPARE(run.status, 0);
        QVERIFY2(run.standardError.isEmpty(), run.standardError.constData());
    }
}

void ScanLogTest::scansInOrderAndEmptyBoxUnlogged() {
    TempProgramFolder folder;
    QVERIFY2(prepare(folder, QString()), qPrintable(folder.errorString()));
    // Enter in an empty box does nothing, so it has no line either.
    const ChildRun run = scanInChild(
        folder.path(),
        {QStringLiteral("8690000000024"), QString(), QStringLiteral("42"), QStringLiteral("8690000000017")},
        "1");
    QCOMPARE(run.status, 0);
    const QList<QByteArray> lines = run.standardError.split('\n');
    // Four scans, one of them empty, give three lines. Splitting after the last newline adds an
    // empty fourth piece, so the size is 4 and the last element must be empty.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.last().isEmpty());
    QVERIFY2(matchesLine(lines[0], QStringLiteral("scan barcode=\"8690000000024\" result=found")), lines[0]);
    QVERIFY2(matchesLine(lines[1], QStringLiteral("scan barcode=\"42\" result=not-found")), lines[1]);
    QVERIFY2(matchesLine(lines[2], QStringLiteral("scan barcode=\"8690000000017\" result=found")), lines[2]);
}

int main(int argc, char** argv) {
    // The application object has to exist before arguments() here and applicationFilePath() in
    // scanInChild are used.
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Decided before the test framework sees the arguments, since it would try to read --scan as
    // one of its own options. This second role is why the file has its own main in place of a
    // QTEST macro. Three arguments are enough: with no barcodes the child scans nothing and
    // returns 0.
    if (args.size() >= 3 && args[1] == QLatin1String("--scan"))
        return scanChild(args);
    ScanLogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scanlog.moc"
