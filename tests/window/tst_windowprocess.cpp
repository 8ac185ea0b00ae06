// The window program as a process: it holds the database password and the keys derived from
// it, so it makes itself non-dumpable at once: no core dump, and its /proc files belong to root,
// out of reach of the kiosk user's other processes.

#include <QProcess>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

class WindowProcessTest : public QObject {
    Q_OBJECT
private slots:
    void notDumpable();
};

void WindowProcessTest::notDumpable() {
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window.setProcessEnvironment(environment);
    // Run as a user other than root, whose /proc files would otherwise be its own.
    if (::geteuid() == 0)
        window.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                 QStringLiteral("--clear-groups"), QStringLiteral(ZOLVEK_PROGRAM)});
    else
        window.start(QStringLiteral(ZOLVEK_PROGRAM), {});
    QVERIFY(window.waitForStarted());
    const QByteArray status = "/proc/" + QByteArray::number(window.processId()) + "/status";
    const auto owner = [&] {
        struct stat st {};
        return ::stat(status.constData(), &st) == 0 ? st.st_uid : uid_t(-1);
    };
    const auto runsAs = [&] {
        QFile file(QString::fromLatin1(status));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("Uid:"))
                return line.simplified().split(' ').value(1);
        return QByteArray();
    };
    // setpriv, between changing user and starting the window, is not dumpable either: the
    // window itself must be running first.
    const auto program = [&] {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(window.processId()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\0').value(0) : QByteArray();
    };
    QTRY_COMPARE(program(), QByteArray(ZOLVEK_PROGRAM));
    QVERIFY(!runsAs().isEmpty() && runsAs() != "0");
    QTRY_COMPARE(owner(), uid_t(0));
    QCOMPARE(window.state(), QProcess::Running);
    window.kill();
    QVERIFY(window.waitForFinished());
}

QTEST_GUILESS_MAIN(WindowProcessTest)
#include "tst_windowprocess.moc"
