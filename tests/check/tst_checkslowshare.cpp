// zolvek-check on a database behind a real slow mount (a FUSE file system whose reads wait as
// over a network share, tests/support/slowmount.py): what one scan costs from this PC, fine,
// a warning past 1 s, a failure past the window's 5 s bound, each with its reason and fix.

#include "checkrun.h"
#include "slowmount.h"
#include "tempprogramfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using zolvek::testsupport::fuseMissing;
using zolvek::testsupport::SlowMount;
using zolvek::testsupport::TempProgramFolder;

class CheckSlowShare : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void scanCost_data();
    void scanCost();
};

void CheckSlowShare::initTestCase() {
    const QString missing = fuseMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no slow mount can be made: ") + missing));
}

void CheckSlowShare::scanCost_data() {
    QTest::addColumn<QStringList>("mkdb"); // zolvek-mkdb's options
    QTest::addColumn<double>("delay");     // seconds each read waits
    QTest::addColumn<double>("rate");      // and bytes a second
    QTest::addColumn<int>("status");       // zolvek-check's exit status
    QTest::addColumn<QString>("costLine"); // the line that gives the cost, as a pattern
    QTest::addColumn<QStringList>("fragments");

    // 10 000 rows: about 0.7 MB of table, read whole by a scan without an index.
    const QStringList rows{"--generate", "10000"};
    QTest::newRow("indexed, 2 Mbit/s")
        << rows << 0.0005 << 250e3 << 0
        << u"  TAMAM Bir barkod araması bu bilgisayardan \\d+ ms sürüyor\\.\n"_s
        << QStringList{"Deneme: 0000000000001"};
    QTest::newRow("Access 97, indexed, 2 Mbit/s")
        << rows + QStringList{"--format", "jet3"} << 0.0005 << 250e3 << 0
        << u"  TAMAM Bir barkod araması bu bilgisayardan \\d+ ms sürüyor\\.\n"_s
        << QStringList{"Barkodlar barkod dizini üzerinden aranır"};
    // Slow scans: the reason is the whole table, the fix the index or a local copy.
    QTest::newRow("no index, 2 Mbit/s: a warning")
        << rows + QStringList{"--index", "none"} << 0.0005 << 250e3 << 0
        << u"  UYARI Bir barkod araması bu bilgisayardan [1-4],\\d saniye sürüyor: her aramada ürün "
           u"tablosunun "
           "tamamı \\(0,7 MB\\) okunuyor"_s
        << QStringList{"Müşteri her okutmada bu kadar bekler.", "barkod sütununa dizin ekleyin",
                       "bu bilgisayara kopyalayın", "Deneme: 0000000000001", "Sonuç: Fiyat gör ekranı çalışır"};
    QTest::newRow("no index, 0.5 Mbit/s: past the window's bound")
        << rows + QStringList{"--index", "none"} << 0.0005 << 60e3 << 2
        << u"  HATA  Bir barkod araması bu bilgisayardan \\d+,\\d saniye sürüyor: her aramada ürün "
           u"tablosunun "
           "tamamı \\(0,7 MB\\) okunuyor"_s
        << QStringList{"Pencere 5 saniye sonra vazgeçer; okutulan her üründe ad boş, fiyat 0,00 kalır.",
                       "barkod sütununa dizin ekleyin", "bu bilgisayara kopyalayın",
                       "Sonuç: Fiyat gör ekranı ürünleri gösteremez"};
    // With the index in place only the link is to blame: the fix is a local copy.
    QTest::newRow("indexed, 250 ms a read: a warning")
        << QStringList{"--generate", "200"} << 0.25 << 12.5e6 << 0
        << u"  UYARI Bir barkod araması bu bilgisayardan [1-4],\\d saniye sürüyor: arama veritabanından "
           u"yalnızca "
           "\\d+ KB okuyor, ama veritabanına ulaşmak yavaş"_s
        << QStringList{"bu bilgisayara kopyalayın", "Sonuç: Fiyat gör ekranı çalışır"};
}

void CheckSlowShare::scanCost() {
    QFETCH(QStringList, mkdb);
    QFETCH(double, delay);
    QFETCH(double, rate);
    QFETCH(int, status);
    QFETCH(QString, costLine);
    QFETCH(QStringList, fragments);

    QTemporaryDir share;
    QVERIFY(share.isValid());
    QVERIFY(QDir(share.path()).mkpath(QStringLiteral("files")) &&
            QDir(share.path()).mkpath(QStringLiteral("mount")));
    const QString written = share.filePath(QStringLiteral("files/urunler.mdb"));
    QProcess mkdbRun;
    mkdbRun.setProcessChannelMode(QProcess::MergedChannels);
    mkdbRun.start(zolvek::testsupport::mkdbProgram(), mkdb + QStringList{written});
    QVERIFY(mkdbRun.waitForFinished(60000));
    QVERIFY2(mkdbRun.exitCode() == 0, mkdbRun.readAll().constData());

    SlowMount mount;
    const QString mounted =
        mount.mount(share.filePath(QStringLiteral("files")), share.filePath(QStringLiteral("mount")), delay,
                    rate, QStringLiteral("urunler.mdb"));
    if (!mounted.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no slow mount can be made: ") + mounted));

    TempProgramFolder folder;
    QVERIFY(folder.writeSettings(share.filePath(QStringLiteral("mount/urunler.mdb"))));
    // --verbose: the route of the look-up (index or scan) is a detail line.
    const CheckRun run = runCheck({QStringLiteral("--verbose"), folder.path()});
    QVERIFY2(run.status >= 0, "zolvek-check did not finish");
    const QRegularExpression cost(costLine);
    QVERIFY2(cost.match(run.out).hasMatch(), qPrintable(run.out));
    for (const QString& fragment : fragments)
        QVERIFY2(run.out.contains(fragment), qPrintable(fragment + QStringLiteral(" not in:\n") + run.out));
    QCOMPARE(run.status, status);
    // A failing scan leaves no trial look-up to wait for.
    QCOMPARE(run.out.contains(QStringLiteral("Deneme:")), status == 0);
}

QTEST_GUILESS_MAIN(CheckSlowShare)
#include "tst_checkslowshare.moc"
