// The Debian package under a real systemd: boot-kiosk.sh boots a minimal Debian (this machine's
// release, or with ZOLVEK_TEST_SUITE another's, whose package release-build.sh builds in a tree
// of that release) in a systemd-nspawn container, installs the package and runs zolvek.service
// with cage in an Xvfb of the container. What it saw is judged here: a typed barcode is answered
// and logged under the unit, restart leaves one kiosk, a killed window and Space both bring the
// kiosk back, a Code 128 value typed on a PC set to a Turkish layout arrives as the scanner sent
// it, stop leaves no cage and no window and nothing restarts them, OpenGL on llvmpipe runs in the
// unit's sandbox, a screen turned by ZOLVEK_ROTATION shows the product turned, and
// systemd-analyze rates the unit's exposure at 3.0 or less.

#include "tempprogramfolder.h"
#include "turnedscreen.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

const QString kBarcode = QStringLiteral("8690504012345");
// Letters and signs that a Turkish Q or F layout puts elsewhere than a US keyboard.
const QString kCode128 = QStringLiteral("ZOLVEK-128/ia.q[x]");

} // namespace

class TestSystemdKiosk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bootedRelease();
    void scanAnsweredInUnitJournal();
    void kioskInItsUnit();
    void seatReachable();
    void restartLeavesOneKiosk();
    void killedWindowRestarts();
    void stopEndsCageAndWindow();
    void spaceBringsKioskBack();
    void code128ThroughTurkishPc();
    void openGlRunsInSandbox();
    void databaseFileNeedsNoNetwork();
    void rotatedScreen();
    void exposure();

private:
    // The value of "key=value" on the line that starts with prefix (the first word of it, or
    // the whole rest of the line for a line "key=...").
    QString fact(const QString& prefix, const QString& key = QString()) const;

    QString report_;
    QString suite_; // empty: this machine's own release
};

void TestSystemdKiosk::initTestCase() {
    suite_ = qEnvironmentVariable("ZOLVEK_TEST_SUITE");
    if (!ZOLVEK_HAS_WINDOW)
        QSKIP("the window is not part of this build");
    if (::geteuid() != 0)
        QSKIP("booting a container with systemd-nspawn needs root");
    for (const char* tool : {"systemd-nspawn", "mmdebstrap", "dpkg-deb"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (packages systemd-container, mmdebstrap)")
                                 .arg(QString::fromLatin1(tool))));

    // The package of this machine's release, from this build tree; or, with ZOLVEK_TEST_SUITE
    // naming another release, the package that release's tree builds from these sources.
    QTemporaryDir output;
    QVERIFY(output.isValid());
    QString deb;
    if (suite_.isEmpty()) {
        QProcess cpack;
        cpack.setWorkingDirectory(QStringLiteral(ZOLVEK_BINARY_DIR));
        cpack.setProcessChannelMode(QProcess::MergedChannels);
        cpack.start(QStringLiteral(ZOLVEK_CPACK),
                    {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), output.path(),
                     QStringLiteral("--config"), QStringLiteral(ZOLVEK_BINARY_DIR "/CPackConfig.cmake")});
        QVERIFY(cpack.waitForFinished(280000));
        QVERIFY2(cpack.exitCode() == 0, cpack.readAll().constData());
        const QStringList debs = QDir(output.path()).entryList({QStringLiteral("zolvek_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        deb = output.filePath(debs.first());
    } else {
        QProcess build;
        build.setProcessChannelMode(QProcess::MergedChannels);
        build.start(QStringLiteral("bash"), {QStringLiteral(ZOLVEK_RELEASE_BUILD_SCRIPT), suite_,
                                             QStringLiteral(ZOLVEK_SOURCE_DIR),
                                             QStringLiteral(ZOLVEK_BINARY_DIR "/systemd-test/cache"),
                                             QStringLiteral(ZOLVEK_BINARY_DIR "/systemd-test/") + suite_});
        if (!build.waitForFinished(1500000)) {
            build.terminate();
            build.waitForFinished(60000);
        }
        const QString said = QString::fromUtf8(build.readAll());
        qInfo().noquote() << said;
        const QRegularExpressionMatch skip =
            QRegularExpression(QStringLiteral("^skip: (.*)$"), QRegularExpression::MultilineOption).match(said);
        if (skip.hasMatch())
            QSKIP(qPrintable(skip.captured(1)));
        QVERIFY2(build.exitStatus() == QProcess::NormalExit && build.exitCode() == 0, qPrintable(said));
        deb = QRegularExpression(QStringLiteral("^deb=(.*)$"), QRegularExpression::MultilineOption)
                  .match(said)
                  .captured(1);
        QVERIFY2(QFileInfo(deb).isFile(), qPrintable(said));
        // Named for the release it was built on.
        QVERIFY2(QFileInfo(deb).fileName().startsWith(QStringLiteral("zolvek_" ZOLVEK_VERSION "_debian")), qPrintable(deb));
    }

    // The shop's files: a password-protected database written by zolvek-mkdb, QEL.dll naming it
    // where it will lie in the container, and QEL.key.
    zolvek::testsupport::TempProgramFolder files;
    QVERIFY2(!files.writeDatabase(QStringLiteral("barkod;urun;satis\n%1;Kavrulmuş Fındık İçi 1 kg;1249.9\n%2;Kod;1\n")
                                      .arg(kBarcode, kCode128),
                                  {QStringLiteral("gizli")})
                  .isEmpty(),
             qPrintable(files.errorString()));
    QVERIFY(files.writeSettingsText("[ayar]\r\nip=/opt/zolvek/urunler.mdb\r\n"));
    QVERIFY(files.writePasswordSetting(QStringLiteral("gizli")));

    QProcess boot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZOLVEK_TEST_BARCODE"), kBarcode);
    environment.insert(QStringLiteral("ZOLVEK_TEST_CODE128"), kCode128);
    if (!suite_.isEmpty())
        environment.insert(QStringLiteral("ZOLVEK_TEST_SUITE"), suite_);
    boot.setProcessEnvironment(environment);
    boot.setProcessChannelMode(QProcess::MergedChannels);
    boot.start(QStringLiteral("bash"),
               {QStringLiteral(ZOLVEK_BOOT_SCRIPT), deb, files.path(),
                QStringLiteral(ZOLVEK_BINARY_DIR "/systemd-test/cache"),
                QStringLiteral(ZOLVEK_BINARY_DIR "/systemd-test/work")});
    // The script bounds each of its steps; this only catches a hang of the script itself.
    if (!boot.waitForFinished(1100000)) {
        boot.terminate();
        boot.waitForFinished(60000);
    }
    report_ = QString::fromUtf8(boot.readAll());
    qInfo().noquote() << report_;
    const QRegularExpressionMatch skip =
        QRegularExpression(QStringLiteral("^skip: (.*)$"), QRegularExpression::MultilineOption).match(report_);
    if (skip.hasMatch())
        QSKIP(qPrintable(skip.captured(1)));
    QVERIFY2(boot.exitStatus() == QProcess::NormalExit && boot.exitCode() == 0, qPrintable(report_));
    QVERIFY2(!report_.contains(QStringLiteral("error: ")), qPrintable(report_));
    // The booted container's tree is gone with the container.
    QCOMPARE(QDir(QStringLiteral(ZOLVEK_BINARY_DIR "/systemd-test/work")).entryList({QStringLiteral("root.*")}),
             QStringList());
}

QString TestSystemdKiosk::fact(const QString& prefix, const QString& key) const {
    for (const QString& line : report_.split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        if (key.isEmpty())
            return line.mid(prefix.size());
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("(?:^| )%1=(\\S*)").arg(QRegularExpression::escape(key)))
                .match(line);
        return match.hasMatch() ? match.captured(1) : QString();
    }
    return QString();
}

void TestSystemdKiosk::bootedRelease() {
    // The container ran the release asked for: this machine's own, or ZOLVEK_TEST_SUITE's.
    QString expected = suite_;
    if (expected.isEmpty()) {
        QFile osRelease(QStringLiteral("/etc/os-release"));
        QVERIFY(osRelease.open(QIODevice::ReadOnly));
        expected = QRegularExpression(QStringLiteral("^VERSION_CODENAME=\"?([^\"\n]*)"), QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(osRelease.readAll()))
                       .captured(1);
    }
    QCOMPARE(fact(QStringLiteral("release=")), expected);
}

void TestSystemdKiosk::scanAnsweredInUnitJournal() {
    QCOMPARE(fact(QStringLiteral("state-started=")), QStringLiteral("active"));
    // journalctl -u zolvek, as the README has it, shows the window's line for the scan...
    const QString expected = QStringLiteral("scan barcode=\"%1\" result=found ms=").arg(kBarcode);
    QVERIFY2(fact(QStringLiteral("scan-log=")).startsWith(expected), qPrintable(report_));
    // ...written by a process of the unit itself, not of a session scope.
    QVERIFY2(fact(QStringLiteral("scan-log-of-unit=")).startsWith(expected), qPrintable(report_));
}

void TestSystemdKiosk::kioskInItsUnit() {
    // cage and the window run in zolvek.service's own cgroup, not in a session scope.
    QCOMPARE(fact(QStringLiteral("cgroup "), QStringLiteral("cage")), QStringLiteral("1"));
    QCOMPARE(fact(QStringLiteral("cgroup "), QStringLiteral("window")), QStringLiteral("1"));
    QCOMPARE(fact(QStringLiteral("cgroup "), QStringLiteral("cage-outside")), QStringLiteral("0"));
    QCOMPARE(fact(QStringLiteral("cgroup "), QStringLiteral("window-outside")), QStringLiteral("0"));
}

void TestSystemdKiosk::seatReachable() {
    // seatd's socket, through which cage asks for the display and the input devices on a PC.
    QCOMPARE(fact(QStringLiteral("seat-socket-writable=")), QStringLiteral("yes"));
}

void TestSystemdKiosk::restartLeavesOneKiosk() {
    QCOMPARE(fact(QStringLiteral("after-restart"), QStringLiteral("cage")), QStringLiteral("1"));
    QCOMPARE(fact(QStringLiteral("after-restart"), QStringLiteral("window")), QStringLiteral("1"));
}

void TestSystemdKiosk::killedWindowRestarts() {
    QCOMPARE(fact(QStringLiteral("after-kill"), QStringLiteral("restarts")), QStringLiteral("1"));
    QCOMPARE(fact(QStringLiteral("after-kill"), QStringLiteral("window-changed")), QStringLiteral("yes"));
    QCOMPARE(fact(QStringLiteral("after-kill"), QStringLiteral("state")), QStringLiteral("active"));
}

void TestSystemdKiosk::stopEndsCageAndWindow() {
    QCOMPARE(fact(QStringLiteral("after-stop"), QStringLiteral("cage")), QStringLiteral("0"));
    QCOMPARE(fact(QStringLiteral("after-stop"), QStringLiteral("window")), QStringLiteral("0"));
    QCOMPARE(fact(QStringLiteral("after-stop"), QStringLiteral("state")), QStringLiteral("inactive"));
    // Within the stop timeout: systemd had to kill nothing.
    QCOMPARE(fact(QStringLiteral("after-stop"), QStringLiteral("result")), QStringLiteral("success"));
    // And it stays stopped: past the restart pause nothing has come back.
    QCOMPARE(fact(QStringLiteral("after-stop-wait"), QStringLiteral("state")), QStringLiteral("inactive"));
    QCOMPARE(fact(QStringLiteral("after-stop-wait"), QStringLiteral("restarts")), QStringLiteral("0"));
    QCOMPARE(fact(QStringLiteral("after-stop-wait"), QStringLiteral("cage")), QStringLiteral("0"));
    QCOMPARE(fact(QStringLiteral("after-stop-wait"), QStringLiteral("window")), QStringLiteral("0"));
}

void TestSystemdKiosk::spaceBringsKioskBack() {
    // Space ends the window as it always has; the unit starts a new one by itself.
    QCOMPARE(fact(QStringLiteral("after-space"), QStringLiteral("before")), QStringLiteral("active"));
    QCOMPARE(fact(QStringLiteral("after-space"), QStringLiteral("restarts")), QStringLiteral("1"));
    QCOMPARE(fact(QStringLiteral("after-space"), QStringLiteral("window-changed")), QStringLiteral("yes"));
    QCOMPARE(fact(QStringLiteral("after-space"), QStringLiteral("state")), QStringLiteral("active"));
    QCOMPARE(fact(QStringLiteral("after-space"), QStringLiteral("cage")), QStringLiteral("1"));
    QCOMPARE(fact(QStringLiteral("after-space"), QStringLiteral("window")), QStringLiteral("1"));
}

void TestSystemdKiosk::code128ThroughTurkishPc() {
    const QString intact = QStringLiteral("scan barcode=\"%1\" result=found").arg(kCode128);
    // The package's layout, us, over the PC's Turkish F: the value as the scanner sent it.
    QVERIFY2(fact(QStringLiteral("code128-us=")).startsWith(intact), qPrintable(report_));
    // The setting turned to tr: the same keys make another barcode, so the setting is what
    // decides (and the check above could fail).
    const QString turkish = fact(QStringLiteral("code128-tr="));
    QVERIFY2(turkish.startsWith(QStringLiteral("scan barcode=\"")), qPrintable(report_));
    QVERIFY2(!turkish.startsWith(intact), qPrintable(report_));
}

void TestSystemdKiosk::openGlRunsInSandbox() {
    // glxgears on llvmpipe in the unit's sandbox, still drawing when timeout ended it (124).
    QVERIFY2(fact(QStringLiteral("llvmpipe-status=")).startsWith(QStringLiteral("124 renderer=llvmpipe")),
             qPrintable(report_));
    // Why the unit has no MemoryDenyWriteExecute=: under it the same program does not last.
    qInfo().noquote() << "llvmpipe under MemoryDenyWriteExecute=yes:" << fact(QStringLiteral("llvmpipe-status-mdwe="));
}

void TestSystemdKiosk::databaseFileNeedsNoNetwork() {
    // IPAddressDeny=any, as the README offers it for a database file, does hold the window's
    // sandbox off the network here (a connection gets no answer: timeout's 124)...
    QCOMPARE(fact(QStringLiteral("ip-denied-connect=")), QStringLiteral("124"));
    // ...and the kiosk under it still answers a scan from its file.
    QVERIFY2(fact(QStringLiteral("scan-log-without-network="))
                 .startsWith(QStringLiteral("scan barcode=\"%1\" result=found ms=").arg(kBarcode)),
             qPrintable(report_));
}

void TestSystemdKiosk::rotatedScreen() {
    // ZOLVEK_ROTATION=90 in /etc/default/zolvek: cage's output turned (by -r on Debian 12, by
    // wlr-randr on Debian 13), a scan answered, and the name and price on the 1024 x 768 screen
    // where the portrait layout, turned, puts them.
    // Where cage offers output management (not Debian 12's), it reports the turn itself.
    const QString transform = fact(QStringLiteral("rotated-transform="));
    qInfo().noquote() << "cage's output transform:" << (transform.isEmpty() ? QStringLiteral("(not reported)") : transform);
    if (!transform.isEmpty())
        QCOMPARE(transform, QStringLiteral("90"));
    QVERIFY2(fact(QStringLiteral("scan-log-rotated="))
                 .startsWith(QStringLiteral("scan barcode=\"%1\" result=found ms=").arg(kBarcode)),
             qPrintable(report_));
    const QImage shot(fact(QStringLiteral("rotated-screenshot=")));
    QCOMPARE(shot.size(), QSize(1024, 768));
    QVERIFY2(zolvek::testsupport::turnedProductShown(shot, zolvek::testsupport::turnedLayout(shot.size(), 90)),
             qPrintable(fact(QStringLiteral("rotated-screenshot="))));
}

void TestSystemdKiosk::exposure() {
    const QString score = fact(QStringLiteral("exposure="));
    bool number = false;
    const double exposure = score.toDouble(&number);
    QVERIFY2(number, qPrintable(report_));
    qInfo().noquote() << "systemd-analyze security zolvek.service:" << score;
    QFile record(QStringLiteral(ZOLVEK_BINARY_DIR "/systemd-test/exposure%1.txt")
                     .arg(suite_.isEmpty() ? QString() : QLatin1Char('-') + suite_));
    QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    record.write(score.toUtf8() + '\n');
    QVERIFY2(exposure <= 3.0, qPrintable(score));
}

QTEST_GUILESS_MAIN(TestSystemdKiosk)
#include "tst_systemdkiosk.moc"
