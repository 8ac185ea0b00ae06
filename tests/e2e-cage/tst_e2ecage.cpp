// The packaged kiosk as the unit runs it: the installed zolvek-kiosk wrapper starts the window
// under the cage compositor (wlroots' X11 backend, so that the virtual X screen shows cage's
// output), as an unprivileged user with its own runtime folder. The screenshots show the
// slideshow at start and a product's name and price after a scan typed with xdotool; Space ends
// the wrapper with status 0; the window ran on Qt's Wayland platform, not through Xwayland.

#include "screenink.h"
#include "slidefiles.h"
#include "tempprogramfolder.h"
#include "turnedscreen.h"
#include "xvfbkiosk.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

using zolvek::testsupport::inkBounds;
using zolvek::testsupport::slideNumberOf;

namespace {

// cage's output on the X screen: wlroots' X11 backend opens a 1024 x 768 window at the origin.
const QSize screen(1024, 768);

bool slideShown(const QImage& image) {
    if (image.size() != screen)
        return false;
    for (const QPoint at : {QPoint(512, 384), QPoint(20, 20), QPoint(1000, 740), QPoint(30, 700)})
        if (slideNumberOf(image.pixel(at)) != 1)
            return false;
    return true;
}

// The price checker with the scanned product: the title band on top, a name far wider than
// "STOK ADI" in the name label (y 240..491), a price far wider than "0,00" in the price label.
bool productShown(const QImage& image) {
    return image.size() == screen && image.pixelColor(512, 20) == QColor(0x40, 0x40, 0x40) &&
           inkBounds(image, QRect(15, 240, 994, 200)).width() > 500 &&
           inkBounds(image, QRect(160, 480, 650, 280)).width() > 520;
}

// The processes running the program file, and the Qt platform plugins each has loaded.
QStringList platformPlugins(const QString& program) {
    QStringList plugins;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)) != program)
            continue;
        QFile maps(QStringLiteral("/proc/%1/maps").arg(entry));
        if (!maps.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const QString library = QFileInfo(QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1))).fileName();
            if (library.startsWith(QLatin1String("libqwayland")) || library.startsWith(QLatin1String("libqxcb")))
                if (!plugins.contains(library))
                    plugins << library;
        }
    }
    plugins.sort();
    return plugins;
}

// What one run of the kiosk under cage showed and said.
struct KioskRun {
    QString skip; // why the run could not be made here; empty when it was
    QString output;
    bool startSeen = false;
    bool foundSeen = false;
    QStringList pluginsWhileShown;
    QImage found;
};

// The program folder as the package lays it out, with a shop's files in it, run through the
// installed wrapper under cage on a 1024 x 768 virtual X screen with ZOLVEK_ROTATION=rotation;
// a barcode is scanned once the slideshow shows, and screenshots are taken until productShown
// accepts one (or the script gives up). Any QVERIFY failure ends the calling test.
void runKiosk(const QString& rotation, const std::function<bool(const QImage&)>& productShown, KioskRun& run) {
    if (const QString tool =
            zolvek::testsupport::missingTool({"cage", "xvfb-run", "Xvfb", "xauth", "xdotool", "import"});
        !tool.isEmpty()) {
        run.skip = QStringLiteral("%1 is not installed").arg(tool);
        return;
    }
    // cage refuses to run as root: the kiosk user stands in as nobody.
    QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const struct passwd* kioskUser = ::getpwuid(::geteuid());
    if (::geteuid() == 0) {
        kioskUser = ::getpwnam("nobody");
        if (!kioskUser || !zolvek::testsupport::missingTool({"runuser"}).isEmpty()) {
            run.skip = QStringLiteral("cage refuses root, and there is no user nobody to run it as");
            return;
        }
        user = QStringLiteral("nobody");
    }

    zolvek::testsupport::TempProgramFolder folder;
    QVERIFY2(folder.install(QStringLiteral("barkod;urun;satis\n"
                                           "8690504012345;Kavrulmuş Fındık İçi 1 kg;1249.9\n"
                                           "8690000000017;Çay;12.5\n"),
                            {QStringLiteral("kiosk"), true}),
             qPrintable(folder.errorString()));
    QProcess install;
    install.start(QStringLiteral(ZOLVEK_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(ZOLVEK_BINARY_DIR), QStringLiteral("--prefix"),
                   folder.path(), QStringLiteral("--component"), QStringLiteral("program")});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    QVERIFY(zolvek::testsupport::writeSlides(folder.path(), {1}, QSize(640, 480)));
    // Readable for the kiosk user; the password for it alone, as the README has it.
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(folder.path(), open));
    QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("slayt")), open));
    for (const char* file : {"QEL.dll", "urunler.mdb", "slayt/1.jpg"})
        QVERIFY(QFile::setPermissions(folder.filePath(QLatin1String(file)), readable));
    const QByteArray key = QFile::encodeName(folder.filePath(QStringLiteral("QEL.key")));
    QVERIFY(::chown(key.constData(), kioskUser->pw_uid, kioskUser->pw_gid) == 0);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QVERIFY(::chown(QFile::encodeName(runtime.path()).constData(), kioskUser->pw_uid, kioskUser->pw_gid) == 0);
    QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));

    QTemporaryDir shots;
    QVERIFY(shots.isValid());
    const QString shot = shots.filePath(QStringLiteral("cage"));
    const QString program = QFileInfo(folder.filePath(QStringLiteral("zolvek"))).canonicalFilePath();

    QProcess xvfb;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("ZOLVEK_ROTATION"), rotation);
    xvfb.setProcessEnvironment(environment);
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that nothing of cage's outlives the test whatever happens.
    xvfb.setChildProcessModifier([] { ::setsid(); });
    xvfb.start(QStringLiteral("xvfb-run"),
               {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24 -nolisten tcp"),
                QStringLiteral(ZOLVEK_DRIVE_SCRIPT), folder.path(), user, runtime.path(),
                QStringLiteral("8690504012345"), shot});
    QVERIFY(xvfb.waitForStarted());
    const pid_t group = static_cast<pid_t>(xvfb.processId());
    const auto cleanup = qScopeGuard([group] { ::kill(-group, SIGKILL); });

    while (xvfb.waitForReadyRead(90000) || xvfb.canReadLine()) {
        while (xvfb.canReadLine()) {
            const QString line = QString::fromLocal8Bit(xvfb.readLine());
            run.output += line;
            if (line.startsWith(QLatin1String("shot=start"))) {
                run.startSeen = slideShown(QImage(shot + QStringLiteral("-start.png")));
                xvfb.write(run.startSeen ? "done\n" : "again\n");
            } else if (line.startsWith(QLatin1String("shot=found"))) {
                run.found = QImage(shot + QStringLiteral("-found.png"));
                run.foundSeen = productShown(run.found);
                if (run.foundSeen)
                    run.pluginsWhileShown = platformPlugins(program);
                xvfb.write(run.foundSeen ? "done\n" : "again\n");
            }
        }
    }
    QVERIFY(xvfb.state() == QProcess::NotRunning || xvfb.waitForFinished(30000));
    run.output += QString::fromLocal8Bit(xvfb.readAll());
    if (!run.output.contains(QLatin1String("x-server-ready")))
        run.skip = QStringLiteral("no X server can be started here: ") + run.output.trimmed();
    // The last screenshot of the product, for a look when a check fails.
    if (!run.found.isNull())
        run.found.save(QStringLiteral(ZOLVEK_BINARY_DIR "/e2e-cage-rotation-%1.png").arg(rotation));
}

} // namespace

class E2eCageTest : public QObject {
    Q_OBJECT
private slots:
    void kioskUnderCage();
    void rotatedScreen_data();
    void rotatedScreen();
};

void E2eCageTest::kioskUnderCage() {
    KioskRun run;
    runKiosk(QStringLiteral("0"), productShown, run);
    if (QTest::currentTestFailed())
        return;
    if (!run.skip.isEmpty())
        QSKIP(qPrintable(run.skip));
    const QString& output = run.output;

    QVERIFY2(run.startSeen, qPrintable(QStringLiteral("no slideshow at start:\n") + output));
    QVERIFY2(run.foundSeen, qPrintable(QStringLiteral("no product after the scan:\n") + output));
    // Space ended the window, and the wrapper passed on its status 0.
    QVERIFY2(output.contains(QLatin1String("\nstatus=0")), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("still-running")), qPrintable(output));
    // Qt's own Wayland client, not its X11 one through Xwayland.
    QVERIFY2(output.contains(QLatin1String("Using the 'xdg-shell' shell integration")), qPrintable(output));
    QVERIFY2(!run.pluginsWhileShown.isEmpty(), "the window's process was not found while it showed the product");
    QVERIFY2(std::all_of(run.pluginsWhileShown.begin(), run.pluginsWhileShown.end(),
                         [](const QString& p) { return p.startsWith(QLatin1String("libqwayland")); }),
             qPrintable(run.pluginsWhileShown.join(u' ')));

    // What the screen showed, read again from the files.
    QCOMPARE(slideNumberOf(run.found.pixel(512, 384)), 0); // the slideshow has gone
    QVERIFY(inkBounds(run.found, QRect(30, 150, 964, 70)).width() <= 3); // the box: at most the text cursor
}

void E2eCageTest::rotatedScreen_data() {
    QTest::addColumn<int>("rotation");
    QTest::newRow("portrait, 90") << 90;
    QTest::newRow("upside down, 180") << 180;
    QTest::newRow("portrait, 270") << 270;
}

void E2eCageTest::rotatedScreen() {
    QFETCH(int, rotation);
    const zolvek::testsupport::TurnedLayout layout = zolvek::testsupport::turnedLayout(screen, rotation);
    auto rotatedShown = [&](const QImage& image) { return zolvek::testsupport::turnedProductShown(image, layout); };
    KioskRun run;
    runKiosk(QString::number(rotation), rotatedShown, run);
    if (QTest::currentTestFailed())
        return;
    if (!run.skip.isEmpty())
        QSKIP(qPrintable(run.skip));
    if (!run.foundSeen)
        qInfo().noquote() << run.output;
    QVERIFY2(run.startSeen, qPrintable(QStringLiteral("no slideshow at start:\n") + run.output));
    QVERIFY2(run.foundSeen, qPrintable(QStringLiteral("no rotated price after the scan (last screenshot in "
                                                      ZOLVEK_BINARY_DIR "):\n") + run.output));
    // The price stands centred in its label, as unturned.
    const QRect ink = inkBounds(run.found, layout.price);
    const QPoint centre = layout.priceCentre;
    QVERIFY2(std::abs(layout.across ? ink.center().x() - centre.x() : ink.center().y() - centre.y()) < 40,
             qPrintable(QStringLiteral("price ink %1,%2 %3x%4, label centre %5,%6")
                            .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                            .arg(centre.x()).arg(centre.y())));
    QVERIFY2(run.output.contains(QLatin1String("\nstatus=0")), qPrintable(run.output));
}

QTEST_GUILESS_MAIN(E2eCageTest)
#include "tst_e2ecage.moc"
