// zolvek-kiosk keeps the window's own exit status although cage exits 0 whatever its client
// did, for the journal (systemd restarts the kiosk after any end), and hands cage the kiosk's
// own keyboard layout. Run with a stand-in for cage first on PATH and a stand-in window beside the wrapper.
// zolvek-desktop restarts the window itself, while the session's display is there.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QDeadlineTimer>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The wrapper from the source tree, executable, in folder; its path, or empty.
QString copyWrapper(const QString& folder) {
    const QString wrapper = folder + QStringLiteral("/zolvek-kiosk");
    const bool copied =
        QFile::copy(QStringLiteral(ZOLVEK_PACKAGING_DIR "/zolvek-kiosk"), wrapper) &&
        QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return copied ? wrapper : QString();
}

// A temporary tree: opt/ with the wrapper and a stand-in window, bin/ with a stand-in cage.
struct WrapperTree {
    WrapperTree() {
        ok = QDir().mkpath(folder) && QDir().mkpath(bin) && !(wrapper = copyWrapper(folder)).isEmpty();
    }
    // Runs the wrapper to its end with the stand-ins first on PATH and the settings (NAME=value)
    // in its environment; its exit status, -1 when it did not end by itself.
    int run(const QStringList& settings = {}, const QStringList& removed = {}) {
        QProcess kiosk;
        kiosk.setProcessEnvironment(environment(settings, removed));
        kiosk.start(wrapper, {});
        if (!kiosk.waitForFinished(30000) || kiosk.exitStatus() != QProcess::NormalExit)
            return -1;
        return kiosk.exitCode();
    }

    // The environment of a run: the stand-ins first on PATH, temporary files in dir.
    QProcessEnvironment environment(const QStringList& settings = {}, const QStringList& removed = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : removed)
            env.remove(name);
        for (const QString& setting : settings)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        return env;
    }

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("opt"));
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QString wrapper;
    bool ok = false;
};

// A listening Unix socket at path, as a display server leaves one; -1 on failure.
int listenAt(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 &&
        (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class TestKioskWrapper : public QObject {
    Q_OBJECT

private slots:
    void keepsWindowStatus_data();
    void keepsWindowStatus();
    void stopEndsCageAndWindow();
    void keyboardLayoutHandedToCage_data();
    void keyboardLayoutHandedToCage();
    void rotatesForEitherCage_data();
    void rotatesForEitherCage();
    void desktopRestartsWhileDisplayLives_data();
    void desktopRestartsWhileDisplayLives();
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

    WrapperTree tree;
    QVERIFY(tree.ok);
    // The window notes the pointer theme and the platform it was given.
    QVERIFY(writeScript(
        tree.folder + QStringLiteral("/zolvek"),
        "echo \"$XCURSOR_PATH $XCURSOR_THEME $QT_QPA_PLATFORM\" > \"$(dirname \"$0\")/seen\"\n" + window));
    QVERIFY(writeScript(tree.bin + QStringLiteral("/cage"), fakeCage(cageStatus, cageRunsClient)));
    QCOMPARE(tree.run(), status);

    if (cageRunsClient) {
        QFile seen(tree.folder + QStringLiteral("/seen"));
        QVERIFY(seen.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(seen.readAll()).trimmed(),
                 QStringLiteral("%1/cursors default wayland;xcb").arg(tree.folder));
    }
    // The status file lives only as long as the wrapper.
    QCOMPARE(QDir(tree.dir.path()).entryList({QStringLiteral("tmp.*")}, QDir::Files), QStringList());
}

void TestKioskWrapper::stopEndsCageAndWindow() {
    // SIGTERM to the wrapper alone, as systemctl stop sends it first: the wrapper passes it on to
    // cage, cage closes its display, the window ends with it, and the wrapper ends by SIGTERM (a
    // clean stop for systemd, never restarted) once cage has, not before.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("opt"));
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(bin));
    const QString wrapper = copyWrapper(folder);
    QVERIFY(!wrapper.isEmpty());
    const QByteArray state = QFile::encodeName(dir.path());
    // The window runs until the display goes, then fails as a Wayland client does.
    QVERIFY(writeScript(folder + QStringLiteral("/zolvek"),
                        "touch '" + state + "/running'\n"
                        "while [ ! -e '" + state + "/closed' ]; do sleep 0.05; done\nexit 1\n"));
    // cage: on SIGTERM closes the display, waits for its client, notes that it ended, exits 0.
    QVERIFY(writeScript(bin + QStringLiteral("/cage"),
                        "while [ \"$1\" != -- ]; do shift; done; shift\n"
                        "trap 'touch \"" + state + "/closed\"' TERM\n"
                        "\"$@\" & client=$!\n"
                        "wait $client; wait $client\n"
                        "sleep 0.3; touch '" + state + "/cage-ended'\nexit 0\n"));

    const QByteArray path = "PATH=" + QFile::encodeName(bin) + ':' + qgetenv("PATH");
    const QByteArray tmp = "TMPDIR=" + state;
    const QByteArray program = QFile::encodeName(wrapper);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    char* envp[] = {const_cast<char*>(path.constData()), const_cast<char*>(tmp.constData()), nullptr};
    // Its own process group, so that nothing of it survives the test whatever happens.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), nullptr, &attributes, argv, envp);
    ::posix_spawnattr_destroy(&attributes);
    QCOMPARE(spawned, 0);
    const pid_t group = pid;
    const auto reap = qScopeGuard([&pid, group] {
        ::kill(-group, SIGKILL);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("running"))), 30000);
    QCOMPARE(::kill(pid, SIGTERM), 0);
    int status = 0;
    pid_t ended = 0;
    for (QDeadlineTimer deadline(30000); ended == 0 && !deadline.hasExpired(); QTest::qWait(20))
        ended = ::waitpid(pid, &status, WNOHANG);
    QCOMPARE(ended, pid);
    pid = -1;
    QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exited with %1").arg(WEXITSTATUS(status))));
    QCOMPARE(WTERMSIG(status), SIGTERM);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("closed"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("cage-ended"))));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("tmp.*")}, QDir::Files), QStringList());
}

void TestKioskWrapper::keyboardLayoutHandedToCage_data() {
    QTest::addColumn<QStringList>("environment"); // NAME=value, as /etc/default/zolvek or the system sets them
    QTest::addColumn<QString>("seen");            // layout|variant|options as cage got them

    QTest::newRow("no setting: us") << QStringList{} << "us||unset";
    QTest::newRow("the package's setting") << QStringList{"ZOLVEK_KEYBOARD_LAYOUT=us"} << "us||unset";
    QTest::newRow("a Turkish layout of the system is not taken")
        << QStringList{"XKB_DEFAULT_LAYOUT=tr", "XKB_DEFAULT_VARIANT=f", "XKB_DEFAULT_OPTIONS=ctrl:nocaps"}
        << "us||unset";
    QTest::newRow("set to Turkish F in the settings")
        << QStringList{"ZOLVEK_KEYBOARD_LAYOUT=tr", "ZOLVEK_KEYBOARD_VARIANT=f", "XKB_DEFAULT_LAYOUT=de"}
        << "tr|f|unset";
}

void TestKioskWrapper::keyboardLayoutHandedToCage() {
    QFETCH(QStringList, environment);
    QFETCH(QString, seen);

    WrapperTree tree;
    QVERIFY(tree.ok);
    QVERIFY(writeScript(tree.folder + QStringLiteral("/zolvek"), "exit 0\n"));
    // cage notes what its keymap is made from.
    const QString keymap = tree.dir.filePath(QStringLiteral("keymap"));
    QVERIFY(writeScript(tree.bin + QStringLiteral("/cage"),
                        "echo \"$XKB_DEFAULT_LAYOUT|$XKB_DEFAULT_VARIANT|${XKB_DEFAULT_OPTIONS-unset}\" > \"" +
                            QFile::encodeName(keymap) + "\"\n" + fakeCage(0, true)));
    QCOMPARE(tree.run(environment, {"ZOLVEK_KEYBOARD_LAYOUT", "ZOLVEK_KEYBOARD_VARIANT", "XKB_DEFAULT_LAYOUT",
                                    "XKB_DEFAULT_VARIANT", "XKB_DEFAULT_OPTIONS"}),
             0);
    QFile file(keymap);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), seen);
}

void TestKioskWrapper::rotatesForEitherCage_data() {
    QTest::addColumn<bool>("cageHasR"); // Debian 12's cage 0.1 has -r; Debian 13's 0.2 has not
    QTest::addColumn<QString>("rotation");
    QTest::addColumn<QString>("cageOptions"); // what cage was given before "--"
    QTest::addColumn<QString>("randr");       // the wlr-randr calls that changed something, in order

    QTest::newRow("unset") << true << QString() << "-d" << QString();
    QTest::newRow("0, old cage") << true << "0" << "-d" << QString();
    QTest::newRow("0, new cage") << false << "0" << "-d" << QString();
    QTest::newRow("90, old cage") << true << "90" << "-d -r" << QString();
    QTest::newRow("180, old cage") << true << "180" << "-d -r -r" << QString();
    QTest::newRow("270, old cage") << true << "270" << "-d -r -r -r" << QString();
    // Both screens turned, before the window starts.
    const QString both = QStringLiteral("--output HDMI-A-1 --transform %1;--output X11-2 --transform %1;");
    QTest::newRow("90, new cage") << false << "90" << "-d" << both.arg(90);
    QTest::newRow("180, new cage") << false << "180" << "-d" << both.arg(180);
    QTest::newRow("270, new cage") << false << "270" << "-d" << both.arg(270);
    // Anything else turns nothing, and the kiosk still starts.
    QTest::newRow("45") << false << "45" << "-d" << QString();
    QTest::newRow("-90") << true << "-90" << "-d" << QString();
    QTest::newRow("90 and a command") << false << "90;touch x" << "-d" << QString();
}

void TestKioskWrapper::rotatesForEitherCage() {
    QFETCH(bool, cageHasR);
    QFETCH(QString, rotation);
    QFETCH(QString, cageOptions);
    QFETCH(QString, randr);

    WrapperTree tree;
    QVERIFY(tree.ok);
    const QTemporaryDir& dir = tree.dir;
    const QString& folder = tree.folder;
    const QString& bin = tree.bin;
    const QByteArray state = QFile::encodeName(dir.path());
    // The window notes that it ran, after any turn of the screen.
    QVERIFY(writeScript(folder + QStringLiteral("/zolvek"), "printf window >> '" + state + "/randr'\nexit 0\n"));
    // cage's help lists -r or not, as the two versions do; a run notes its options.
    QVERIFY(writeScript(bin + QStringLiteral("/cage"),
                        "if [ \"$1\" = -h ]; then\n"
                        "  echo 'Usage: cage [OPTIONS] [--] APPLICATION'; echo ' -d\t Don'\\''t draw client side decorations'\n" +
                            QByteArray(cageHasR ? "  echo ' -r\t Rotate the output 90 degrees clockwise'\n" : "") +
                            "  echo ' -s\t Allow VT switching'; exit 0\nfi\n"
                            "options=; while [ \"$1\" != -- ]; do options=\"$options $1\"; shift; done; shift\n"
                            "echo $options > '" + state + "/options'\n\"$@\"\nexit 0\n"));
    // wlr-randr: two screens as it lists them; each change noted.
    QVERIFY(writeScript(bin + QStringLiteral("/wlr-randr"),
                        "if [ $# -eq 0 ]; then\n"
                        "  printf 'HDMI-A-1 \"Dell Inc. P2419H (HDMI-A-1)\"\\n  Enabled: yes\\n  Modes:\\n"
                        "    1920x1080 px, 60.000000 Hz (preferred, current)\\n  Transform: normal\\n'\n"
                        "  printf 'X11-2 \"X11 output 2\"\\n  Enabled: yes\\n'\n"
                        "else printf '%s;' \"$*\" >> '" + state + "/randr'; fi\n"));

    QProcess kiosk;
    QProcessEnvironment env = tree.environment({}, {QStringLiteral("ZOLVEK_TURN_OUTPUTS")});
    if (rotation.isNull())
        env.remove(QStringLiteral("ZOLVEK_ROTATION"));
    else
        env.insert(QStringLiteral("ZOLVEK_ROTATION"), rotation);
    kiosk.setProcessEnvironment(env);
    kiosk.setWorkingDirectory(dir.path());
    kiosk.start(tree.wrapper, {});
    QVERIFY(kiosk.waitForFinished(30000));
    QCOMPARE(kiosk.exitCode(), 0);

    QFile options(dir.filePath(QStringLiteral("options")));
    QVERIFY(options.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(options.readAll()).trimmed(), cageOptions);
    QFile calls(dir.filePath(QStringLiteral("randr")));
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(calls.readAll()), randr + QStringLiteral("window"));
    // A value that is no angle is named on the wrapper's standard error (the journal).
    const bool angle = rotation.isNull() || QStringList{"0", "90", "180", "270"}.contains(rotation);
    QCOMPARE(kiosk.readAllStandardError().contains("is not 0, 90, 180 or 270"), !angle);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x"))));
}

void TestKioskWrapper::desktopRestartsWhileDisplayLives_data() {
    QTest::addColumn<QByteArray>("window"); // $runs: how often the window ran before
    QTest::addColumn<bool>("displayAlive");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("runs");

    QTest::newRow("Space") << QByteArray("exit 0\n") << true << 0 << 1;
    QTest::newRow("fails once, then Space")
        << QByteArray("[ \"$runs\" -ge 2 ] && exit 0\nexit 1\n") << true << 0 << 2;
    QTest::newRow("fails after logout") << QByteArray("exit 1\n") << false << 1 << 1;
    QTest::newRow("crashes after logout") << QByteArray("kill -SEGV $$\n") << false << 128 + 11 << 1;
}

void TestKioskWrapper::desktopRestartsWhileDisplayLives() {
    QFETCH(QByteArray, window);
    QFETCH(bool, displayAlive);
    QFETCH(int, status);
    QFETCH(int, runs);

    QTemporaryDir dir;
    const QString wrapper = dir.filePath(QStringLiteral("zolvek-desktop"));
    QVERIFY(QFile::copy(QStringLiteral(ZOLVEK_PACKAGING_DIR "/zolvek-desktop"), wrapper));
    QVERIFY(QFile::setPermissions(wrapper,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Counts its runs in a file beside it.
    QVERIFY(writeScript(dir.filePath(QStringLiteral("zolvek")),
                        "echo x >> \"$(dirname \"$0\")/runs\"\nruns=$(wc -l < \"$(dirname \"$0\")/runs\")\n" +
                            window));

    // A Wayland display socket stands for the session's display.
    const QString socket = dir.filePath(QStringLiteral("wayland-test"));
    const int display = displayAlive ? listenAt(socket) : -1;
    QCOMPARE(display >= 0, displayAlive);
    const auto closeDisplay = qScopeGuard([display] {
        if (display >= 0)
            ::close(display);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    QProcess desktop;
    desktop.setProcessEnvironment(env);
    desktop.start(wrapper, {});
    QVERIFY(desktop.waitForFinished(30000));
    QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desktop.exitCode(), status);
    QFile counted(dir.filePath(QStringLiteral("runs")));
    QVERIFY(counted.open(QIODevice::ReadOnly));
    QCOMPARE(counted.readAll().count('\n'), runs);
}

QTEST_GUILESS_MAIN(TestKioskWrapper)
#include "tst_kioskwrapper.moc"
