// zolvek-kiosk keeps the window's own exit status although cage exits 0 whatever its client
// did: systemd then restarts after a crash or a non-zero exit and leaves the kiosk down after
// Space. Run with a stand-in for cage first on PATH and a stand-in window beside the wrapper.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeScript(const QString& path, const QByteArray& body) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("#!/bin/sh\n" + body) > 0 &&
           file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Like cage: runs the client named after "--" and exits with its own status, not the client's.
QByteArray fakeCage(int cageStatus, bool runsClient) {
    QByteArray body = "while [ \"$1\" != -- ]; do shift; done; shift\n";
    if (runsClient)
        body += "\"$@\"\n";
    return body + "exit " + QByteArray::number(cageStatus) + "\n";
}

} // namespace

class TestKioskWrapper : public QObject {
    Q_OBJECT

private slots:
    void keepsWindowStatus_data();
    void keepsWindowStatus();
};

void TestKioskWrapper::keepsWindowStatus_data() {
    QTest::addColumn<QByteArray>("window"); // the stand-in window's script body
    QTest::addColumn<int>("cageStatus");
    QTest::addColumn<bool>("cageRunsClient");
    QTest::addColumn<int>("status");

    QTest::newRow("Space ends the window") << QByteArray("exit 0\n") << 0 << true << 0;
    QTest::newRow("window fails") << QByteArray("exit 1\n") << 0 << true << 1;
    QTest::newRow("window exits 3") << QByteArray("exit 3\n") << 0 << true << 3;
    QTest::newRow("window crashes") << QByteArray("kill -SEGV $$\n") << 0 << true << 128 + 11;
    QTest::newRow("window aborts") << QByteArray("kill -ABRT $$\n") << 0 << true << 128 + 6;
    QTest::newRow("cage cannot start") << QByteArray("exit 0\n") << 1 << false << 1;
    QTest::newRow("cage ends without the window") << QByteArray("exit 0\n") << 0 << false << 1;
}

void TestKioskWrapper::keepsWindowStatus() {
    QFETCH(QByteArray, window);
    QFETCH(int, cageStatus);
    QFETCH(bool, cageRunsClient);
    QFETCH(int, status);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("opt"));
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(bin));
    QVERIFY(QFile::copy(QStringLiteral(ZOLVEK_PACKAGING_DIR "/zolvek-kiosk"),
                        folder + QStringLiteral("/zolvek-kiosk")));
    // The window notes the pointer theme and the platform it was given.
    QVERIFY(writeScript(
        folder + QStringLiteral("/zolvek"),
        "echo \"$XCURSOR_PATH $XCURSOR_THEME $QT_QPA_PLATFORM\" > \"$(dirname \"$0\")/seen\"\n" + window));
    QVERIFY(writeScript(bin + QStringLiteral("/cage"), fakeCage(cageStatus, cageRunsClient)));

    QProcess kiosk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("TMPDIR"), dir.path());
    kiosk.setProcessEnvironment(env);
    const QString wrapper = folder + QStringLiteral("/zolvek-kiosk");
    QVERIFY(QFile::setPermissions(wrapper,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    kiosk.start(wrapper, {});
    QVERIFY(kiosk.waitForFinished(30000));
    QCOMPARE(kiosk.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kiosk.exitCode(), status);

    if (cageRunsClient) {
        QFile seen(folder + QStringLiteral("/seen"));
        QVERIFY(seen.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(seen.readAll()).trimmed(),
                 QStringLiteral("%1/cursors default wayland;xcb").arg(folder));
    }
    // The status file lives only as long as the wrapper.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("tmp.*")}, QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestKioskWrapper)
#include "tst_kioskwrapper.moc"
