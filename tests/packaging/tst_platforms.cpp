// The installed window starts, unchanged, on each Qt platform this machine can offer: xcb
// (under Xvfb, through the desktop wrapper, ended by Space), wayland (under cage's headless
// backend, through the kiosk wrapper, as a user other than root since cage refuses root) and
// linuxfb (only where a framebuffer device exists).

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

QString tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The pids of processes running this executable file.
QList<pid_t> processesOf(const QString& executable) {
    QList<pid_t> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)) == executable)
            pids << pid;
    }
    return pids;
}

// Reads the process's merged output until it holds every part, or the deadline passes.
bool waitForOutput(QProcess& process, QString& output, const QStringList& parts, QDeadlineTimer deadline) {
    auto complete = [&] {
        return std::all_of(parts.begin(), parts.end(), [&](const QString& p) { return output.contains(p); });
    };
    while (!complete() && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 500)));
        output += QString::fromUtf8(process.readAll());
    }
    return complete();
}

} // namespace

class TestPlatforms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void xcb();
    void wayland();
    void linuxfb();

private:
    QTemporaryDir prefix_;
    QString folder_;
};

void TestPlatforms::initTestCase() {
    if (!ZOLVEK_HAS_WINDOW)
        QSKIP("the window is not part of this build");
    QVERIFY(prefix_.isValid());
    folder_ = prefix_.filePath(QStringLiteral("zolvek"));
    // The program folder exactly as cmake --install lays it out.
    QProcess install;
    install.start(QStringLiteral(ZOLVEK_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(ZOLVEK_BINARY_DIR), QStringLiteral("--prefix"),
                   folder_, QStringLiteral("--component"), QStringLiteral("program")});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    QVERIFY(QFileInfo(folder_ + QStringLiteral("/zolvek")).isExecutable());
    // Readable for a user other than the one running the test.
    const QFileDevice::Permissions open =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(prefix_.path(), open));
}

void TestPlatforms::xcb() {
    if (tool("xvfb-run").isEmpty() || tool("xdotool").isEmpty())
        QSKIP("xcb: xvfb-run or xdotool is not installed");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // Qt's own choice under X: xcb
    env.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.setChildProcessModifier([] { ::setsid(); });
    const auto cleanup = qScopeGuard([&run] {
        if (run.processId() > 0)
            ::kill(-static_cast<pid_t>(run.processId()), SIGKILL);
    });
    run.start(tool("xvfb-run"),
              {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x720x24"),
               QStringLiteral(ZOLVEK_DRIVE_DESKTOP), folder_});
    QVERIFY(run.waitForFinished(90000));
    const QString output = QString::fromUtf8(run.readAll());
    if (output.contains(QStringLiteral("xvfb-run: error")))
        QSKIP(qPrintable(QStringLiteral("xcb: no X server could be started: ") + output));
    QVERIFY2(output.contains(QStringLiteral("window=")), qPrintable(output));
    // Space ended the window with status 0, and the wrapper stayed down.
    QVERIFY2(output.contains(QStringLiteral("status=0")), qPrintable(output));
}

void TestPlatforms::wayland() {
    if (tool("cage").isEmpty())
        QSKIP("wayland: the cage compositor is not installed");
    QTemporaryDir runtime;
    QStringList command;
    if (::geteuid() == 0) {
        const struct passwd* nobody = ::getpwnam("nobody");
        if (!nobody || tool("runuser").isEmpty())
            QSKIP("wayland: cage refuses root, and there is no user nobody to run it as");
        QVERIFY(::chown(QFile::encodeName(runtime.path()).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        command << tool("runuser") << QStringLiteral("-u") << QStringLiteral("nobody")
                << QStringLiteral("--");
    }
    command << QStringLiteral("env") << QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()
            << QStringLiteral("WLR_BACKENDS=headless") << QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1")
            << QStringLiteral("LANG=tr_TR.UTF-8") << QStringLiteral("QT_LOGGING_RULES=qt.qpa.wayland=true")
            << folder_ + QStringLiteral("/zolvek-kiosk");

    QProcess kiosk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    kiosk.setProcessEnvironment(env);
    kiosk.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that nothing of cage's survives the test whatever happens.
    kiosk.setChildProcessModifier([] { ::setsid(); });
    kiosk.start(command.takeFirst(), command);
    QVERIFY(kiosk.waitForStarted());
    const pid_t group = static_cast<pid_t>(kiosk.processId());
    const auto cleanup = qScopeGuard([group] { ::kill(-group, SIGKILL); });
    QString output;
    // Qt's Wayland client on cage: an xdg-shell toplevel, sized to the output and active.
    const bool shown = waitForOutput(kiosk, output,
                                     {QStringLiteral("'xdg-shell' shell integration"),
                                      QStringLiteral("xdg_toplevel.configure with QSize(1280, 720)"),
                                      QStringLiteral("WindowActive")},
                                     QDeadlineTimer(60000));
    const QList<pid_t> windows =
        processesOf(QFileInfo(folder_ + QStringLiteral("/zolvek")).canonicalFilePath());
    for (pid_t pid : windows)
        ::kill(pid, SIGTERM);
    if (!kiosk.waitForFinished(30000))
        kiosk.kill();
    output += QString::fromUtf8(kiosk.readAll());
    if (!shown && output.contains(QStringLiteral("failed to create")))
        QSKIP(qPrintable(QStringLiteral("wayland: cage could not start here: ") + output));
    QVERIFY2(shown, qPrintable(output));
    QCOMPARE(windows.size(), 1);
    // The window ended by SIGTERM: the wrapper hands that on instead of cage's 0.
    QCOMPARE(kiosk.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kiosk.exitCode(), 128 + SIGTERM);
}

void TestPlatforms::linuxfb() {
    const QString device = QStringLiteral("/dev/fb0");
    if (!QFileInfo::exists(device))
        QSKIP("linuxfb: this machine has no framebuffer device /dev/fb0");
    QFile framebuffer(device);
    if (!framebuffer.open(QIODevice::ReadOnly))
        QSKIP("linuxfb: /dev/fb0 cannot be opened by this user");
    const QByteArray before = framebuffer.read(64 << 20);
    framebuffer.close();

    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("linuxfb"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    window.setProcessEnvironment(env);
    window.start(folder_ + QStringLiteral("/zolvek"), {});
    QVERIFY(window.waitForStarted());
    // Started when it has drawn into the framebuffer and is still running.
    bool drawn = false;
    for (QDeadlineTimer deadline(30000);
         !drawn && !deadline.hasExpired() && window.state() == QProcess::Running;) {
        window.waitForFinished(200);
        QVERIFY(framebuffer.open(QIODevice::ReadOnly));
        drawn = framebuffer.read(before.size()) != before;
        framebuffer.close();
    }
    const bool running = window.state() == QProcess::Running;
    window.kill();
    window.waitForFinished();
    QVERIFY2(drawn && running, window.readAllStandardError().constData());
}

QTEST_GUILESS_MAIN(TestPlatforms)
#include "tst_platforms.moc"
