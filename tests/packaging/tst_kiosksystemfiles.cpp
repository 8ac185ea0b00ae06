// The kiosk's system files: a unit that systemd accepts and that restarts only on failure, the
// locale set in one place, the scan log on, an autostart entry that validates, and a pointer that
// is invisible.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

const QString packaging = QStringLiteral(ZOLVEK_PACKAGING_DIR);

QString read(const QString& name) {
    QFile file(packaging + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList lines(const QString& name) {
    return read(name).split(QLatin1Char('\n'));
}

} // namespace

class TestKioskSystemFiles : public QObject {
    Q_OBJECT

private slots:
    void unitSettings_data();
    void unitSettings();
    void staysInItsUnit();
    void systemdAcceptsUnit();
    void localeInOnePlace();
    void scanLogOnInDefaults();
    void autostartEntryValidates();
    void pointerIsTransparent();
};

void TestKioskSystemFiles::unitSettings_data() {
    QTest::addColumn<QString>("line");

    QTest::newRow("the kiosk user") << "User=zolvek";
    QTest::newRow("the wrapper") << "ExecStart=/opt/zolvek/zolvek-kiosk";
    // Space, a crash, any status: the kiosk comes back soon; only systemctl stop keeps it down.
    QTest::newRow("restart always") << "Restart=always";
    QTest::newRow("restart soon") << "RestartSec=2";
    QTest::newRow("never gives up") << "StartLimitIntervalSec=0";
    QTest::newRow("locale file") << "EnvironmentFile=/etc/default/zolvek";
    // The seat comes from seatd, whose socket belongs to the group video.
    QTest::newRow("seat daemon") << "Wants=seatd.service";
    QTest::newRow("seat backend and runtime folder")
        << "Environment=LIBSEAT_BACKEND=seatd XDG_RUNTIME_DIR=/run/zolvek";
    QTest::newRow("runtime folder made") << "RuntimeDirectory=zolvek";
    QTest::newRow("own terminal") << "TTYPath=/dev/tty1";
    // The window holds the database password: nothing of it on disk after a crash.
    QTest::newRow("no core dump") << "LimitCORE=0";
    QTest::newRow("console never blanks") << "ExecStartPre=-+/bin/sh -c 'setterm --term linux --blank 0 "
                                             "--powersave off --powerdown 0 </dev/tty1 >/dev/tty1'";
}

void TestKioskSystemFiles::unitSettings() {
    QFETCH(QString, line);
    QVERIFY2(lines(QStringLiteral("zolvek.service")).contains(line), qPrintable(line));
}

void TestKioskSystemFiles::staysInItsUnit() {
    // A PAM session with pam_systemd would move cage and the window into a logind session scope,
    // out of the unit's reach.
    QCOMPARE(lines(QStringLiteral("zolvek.service")).filter(QRegularExpression(QStringLiteral("^PAMName="))),
             QStringList());
    const QStringList users = lines(QStringLiteral("zolvek.sysusers"));
    QVERIFY(users.contains(QStringLiteral("m zolvek video")));
    QVERIFY(users.contains(QStringLiteral("m zolvek render")));
    // The serial ports of a serial scanner.
    QVERIFY(users.contains(QStringLiteral("m zolvek dialout")));
}

void TestKioskSystemFiles::systemdAcceptsUnit() {
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        QSKIP("systemd-analyze is not installed");
    // Verified in place of the installed file: the wrapper from the source tree stands in for
    // /opt/zolvek/zolvek-kiosk, which systemd wants to find executable.
    QTemporaryDir dir;
    QString unit = read(QStringLiteral("zolvek.service"));
    unit.replace(QStringLiteral("/opt/zolvek/zolvek-kiosk"), packaging + QStringLiteral("/zolvek-kiosk"));
    QFile copy(dir.filePath(QStringLiteral("zolvek.service")));
    QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(unit.toUtf8()) > 0);
    copy.close();

    QProcess verify;
    verify.start(analyze, {QStringLiteral("verify"), copy.fileName()});
    QVERIFY(verify.waitForFinished(60000));
    const QString said = QString::fromUtf8(verify.readAllStandardError() + verify.readAllStandardOutput());
    QVERIFY2(verify.exitCode() == 0 && said.trimmed().isEmpty(), qPrintable(said));
}

void TestKioskSystemFiles::localeInOnePlace() {
    QCOMPARE(lines(QStringLiteral("zolvek.default")).filter(QStringLiteral("LANG=")),
             QStringList{QStringLiteral("LANG=tr_TR.UTF-8")});
    for (const char* other : {"zolvek.service", "zolvek-kiosk", "zolvek-desktop", "zolvek.desktop"})
        QVERIFY2(!read(QString::fromLatin1(other)).contains(QStringLiteral("LANG=")), other);
    QVERIFY(read(QStringLiteral("zolvek-desktop")).contains(QStringLiteral(". /etc/default/zolvek")));
}

void TestKioskSystemFiles::scanLogOnInDefaults() {
    // Read as the desktop wrapper reads it; the unit's EnvironmentFile= takes the same plain lines.
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ZOLVEK_SCAN_LOG"));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("set -a; . \"$1\"; printf '%s' \"$ZOLVEK_SCAN_LOG\""),
                 QStringLiteral("sh"), packaging + QStringLiteral("/zolvek.default")});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("1"));
    const QStringList settings = lines(QStringLiteral("zolvek.default"));
    QCOMPARE(settings.filter(QStringLiteral("ZOLVEK_SCAN_LOG"))
                 .filter(QRegularExpression(QStringLiteral("^[^#]"))),
             QStringList{QStringLiteral("ZOLVEK_SCAN_LOG=1")});
    // The kiosk's keyboard layout is set there, explicitly, to the one scanners emulate.
    QCOMPARE(settings.filter(QStringLiteral("KEYBOARD_LAYOUT")).filter(QRegularExpression(QStringLiteral("^[^#]"))),
             QStringList{QStringLiteral("ZOLVEK_KEYBOARD_LAYOUT=us")});
    // Where to read it and how to turn it off are said beside it.
    QVERIFY(read(QStringLiteral("zolvek.default")).contains(QStringLiteral("journalctl -u zolvek")));
    QVERIFY(read(QStringLiteral("zolvek.default")).contains(QStringLiteral("turn it off")));
}

void TestKioskSystemFiles::autostartEntryValidates() {
    const QStringList entry = lines(QStringLiteral("zolvek.desktop"));
    QVERIFY(entry.contains(QStringLiteral("Exec=/opt/zolvek/zolvek-desktop")));
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty())
        QSKIP("desktop-file-validate (desktop-file-utils) is not installed");
    QProcess check;
    check.start(validate, {packaging + QStringLiteral("/zolvek.desktop")});
    QVERIFY(check.waitForFinished(30000));
    const QString said = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), qPrintable(said));
}

void TestKioskSystemFiles::pointerIsTransparent() {
    // Xcursor: "Xcur", header size, version, table of contents; each image chunk a 36-byte
    // header (size, type, nominal size, version, width, height, hot spot, delay) and ARGB pixels.
    QFile file(packaging + QStringLiteral("/cursors/transparent"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    auto at = [&](qsizetype offset) { return qFromLittleEndian<quint32>(bytes.constData() + offset); };
    QVERIFY(bytes.size() >= 16);
    QCOMPARE(bytes.left(4), QByteArray("Xcur"));
    const quint32 entries = at(12);
    QVERIFY(entries >= 1);
    QVERIFY(bytes.size() >= 16 + qsizetype(entries) * 12);
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype entry = 16 + qsizetype(i) * 12;
        QCOMPARE(at(entry), 0xfffd0002u); // an image
        const qsizetype chunk = at(entry + 8);
        QVERIFY(bytes.size() >= chunk + 36);
        const quint32 width = at(chunk + 16);
        const quint32 height = at(chunk + 20);
        QVERIFY(width >= 1 && height >= 1);
        QCOMPARE(bytes.size(), chunk + 36 + qsizetype(width * height * 4));
        for (quint32 p = 0; p < width * height; ++p)
            QCOMPARE(at(chunk + 36 + qsizetype(p) * 4) >> 24, 0u); // alpha 0
    }
}

QTEST_GUILESS_MAIN(TestKioskSystemFiles)
#include "tst_kiosksystemfiles.moc"
