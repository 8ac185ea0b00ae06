// The real zolvek binary on a real X server (Xvfb, no window manager): a barcode typed with
// xdotool shows its product, a screenshot shows it, and Space ends the process with status 0
// within a second; with an Access 2000-2003 and with an Access 97 product database, and with
// a product list in a PostgreSQL and in a Firebird server started for the test.

#include "screenink.h"
#include "tempprogramfolder.h"
#include "testserver.h"
#include "xvfbkiosk.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <memory>

using zolvek::testsupport::inkBounds;

namespace {

// The scanned product's name, far wider than the "STOK ADI" shown before, in the name label
// (y 240..491 at 1366 x 768).
bool productShown(const QImage& image) {
    return image.size() == QSize(1366, 768) && inkBounds(image, QRect(20, 240, 1326, 200)).width() > 700;
}

} // namespace

class E2eWindowTest : public QObject {
    Q_OBJECT
private slots:
    void scanShowsProductAndSpaceEnds_data();
    void scanShowsProductAndSpaceEnds();
};

void E2eWindowTest::scanShowsProductAndSpaceEnds_data() {
    QTest::addColumn<QString>("format"); // zolvek-mkdb --format
    QTest::newRow("Access 2000-2003") << QStringLiteral("jet4");
    QTest::newRow("Access 97") << QStringLiteral("jet3");
    QTest::newRow("PostgreSQL") << QStringLiteral("postgresql");
    // Through the unixODBC driver manager and PostgreSQL's ODBC driver, under the kiosk's tr_TR.
    QTest::newRow("PostgreSQL through ODBC") << QStringLiteral("odbc");
    QTest::newRow("Firebird") << QStringLiteral("firebird");
}

void E2eWindowTest::scanShowsProductAndSpaceEnds() {
    QFETCH(QString, format);
    if (const QString tool = zolvek::testsupport::missingTool({"xvfb-run", "Xvfb", "xdotool", "import"});
        !tool.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no X server can be started here: %1 is not installed").arg(tool)));

    zolvek::testsupport::TempProgramFolder folder;
    using zolvek::testsupport::TestServer;
    std::unique_ptr<TestServer> server;
    const bool odbc = format == QLatin1String("odbc");
    if (format == QLatin1String("postgresql") || odbc) {
        if (!TestServer::installed(TestServer::Kind::PostgreSql))
            QSKIP("PostgreSQL is not installed");
        if (odbc && !zolvek::testsupport::odbcDriverInstalled(TestServer::Kind::PostgreSql))
            QSKIP("PostgreSQL's ODBC driver is not installed");
        server = std::make_unique<TestServer>(TestServer::Kind::PostgreSql);
        QVERIFY2(server->start(), qPrintable(server->errorString()));
        QVERIFY2(server->run(QStringLiteral(
                     "CREATE ROLE kiosk LOGIN PASSWORD 'kiosk';"
                     "CREATE TABLE urunler (barkod varchar(20) PRIMARY KEY, urun text, satis numeric(10,2));"
                     "INSERT INTO urunler VALUES ('8690504012345', 'Kavrulmuş Fındık İçi 1 kg', 1249.9),"
                     "('8690000000017', 'Çay', 12.5);"
                     "GRANT SELECT ON urunler TO kiosk;")),
                 qPrintable(server->errorString()));
        QVERIFY(folder.writeSettings(odbc ? server->odbcLocation(QStringLiteral("kiosk"), QStringLiteral("postgres"))
                                          : server->url(QStringLiteral("kiosk"), QStringLiteral("postgres"))));
        QVERIFY(folder.writePasswordSetting(QStringLiteral("kiosk")));
    } else if (format == QLatin1String("firebird")) {
        if (!TestServer::installed(TestServer::Kind::Firebird))
            QSKIP("Firebird is not installed");
        server = std::make_unique<TestServer>(TestServer::Kind::Firebird);
        QVERIFY2(server->start(), qPrintable(server->errorString()));
        QVERIFY2(server->run(QStringLiteral("CREATE OR ALTER USER kiosk PASSWORD 'kiosk';")) &&
                     server->run(QStringLiteral(
                                     "CREATE TABLE urunler (barkod VARCHAR(20) NOT NULL PRIMARY KEY, urun VARCHAR(100), "
                                     "satis NUMERIC(10,2));"
                                     "INSERT INTO urunler VALUES ('8690504012345', 'Kavrulmuş Fındık İçi 1 kg', 1249.9);"
                                     "INSERT INTO urunler VALUES ('8690000000017', 'Çay', 12.5);"
                                     "GRANT SELECT ON urunler TO kiosk;"),
                                 QStringLiteral("dukkan")),
                 qPrintable(server->errorString()));
        QVERIFY(folder.writeSettings(server->url(QStringLiteral("kiosk"), QStringLiteral("dukkan"))));
        QVERIFY(folder.writePasswordSetting(QStringLiteral("kiosk")));
    } else {
        QVERIFY2(folder.install(QStringLiteral("barkod;urun;satis\n"
                                               "8690504012345;Kavrulmuş Fındık İçi 1 kg;1249.9\n"
                                               "8690000000017;Çay;12.5\n"),
                                {QStringLiteral("kiosk"), true, QStringLiteral("currency"), format}),
                 qPrintable(folder.errorString()));
    }
    QVERIFY(!zolvek::testsupport::copyProgramInto(QStringLiteral(ZOLVEK_PROGRAM), folder.path()).isEmpty());
    const QString shot =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zolvek-e2e.png"));
    QFile::remove(shot);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_NUMERIC"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    QProcess xvfb;
    zolvek::testsupport::startUnderXvfb(xvfb, environment, QStringLiteral(ZOLVEK_DRIVE_SCRIPT),
                                        {folder.path(), QStringLiteral("8690504012345"), shot});
    QString output;
    while (xvfb.waitForReadyRead(60000) || xvfb.canReadLine()) {
        while (xvfb.canReadLine()) {
            const QString line = QString::fromLocal8Bit(xvfb.readLine());
            output += line;
            if (line.startsWith(QLatin1String("shot-taken")))
                xvfb.write(productShown(QImage(shot)) ? "done\n" : "again\n");
        }
    }
    QVERIFY(xvfb.state() == QProcess::NotRunning || xvfb.waitForFinished(30000));
    output += QString::fromLocal8Bit(xvfb.readAll());
    if (!output.contains(QLatin1String("x-server-ready")))
        QSKIP(qPrintable(QStringLiteral("no X server can be started here: ") + output.trimmed()));

    QVERIFY2(output.contains(QLatin1String("\nstatus=0")), qPrintable(output));
    // The window took the keyboard focus without a window manager.
    const QString window = output.section(QLatin1String("window="), 1).section(QLatin1Char('\n'), 0, 0);
    const QString focus = output.section(QLatin1String("focus="), 1).section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(focus, window);

    QImage image(shot);
    QVERIFY2(!image.isNull(), qPrintable(output));
    QCOMPARE(image.size(), QSize(1366, 768));
    // The price checker is on show, not the slideshow: the dark grey title band across the top.
    QCOMPARE(image.pixelColor(683, 20), QColor(0x40, 0x40, 0x40));
    // The product, not the start texts: the name is far wider than "STOK ADI", the price far
    // wider than "0,00" and drawn whole inside its label, and the box has been cleared.
    QVERIFY(productShown(image));
    const QRect price = inkBounds(image, QRect(212, 480, 870, 280)); // price label: x 212..1081, y 477..830
    QVERIFY2(price.width() > 750, qPrintable(QString::number(price.width())));
    QVERIFY(price.left() > 212 && price.right() < 1081);
    QVERIFY(inkBounds(image, QRect(30, 150, 1300, 70)).width() <= 3); // the box: at most the text cursor
}

QTEST_GUILESS_MAIN(E2eWindowTest)
#include "tst_e2ewindow.moc"
