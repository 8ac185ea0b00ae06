// The real zolvek binary on a real X server (Xvfb, no window manager), in real time: it starts
// with slide 1 on screen, a key brings the price checker, and about ten idle seconds later the
// slideshow is back. Screenshots are compared against the colours of the generated slides.

#include "slidefiles.h"
#include "xvfbkiosk.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using zolvek::testsupport::slideNumberOf;

class E2eSlideshowTest : public QObject {
    Q_OBJECT
private slots:
    void slideshowLeavesOnKeyAndReturnsWhenIdle();
};

namespace {

// The slide on show over the whole screen, 0 when the points disagree or show no slide.
int slideOnScreen(const QImage& shot) {
    const int w = shot.width();
    const int h = shot.height();
    const int centre = slideNumberOf(shot.pixel(w / 2, h / 2));
    for (const QPoint p : {QPoint(w / 10, h / 10), QPoint(w * 9 / 10, h / 10), QPoint(w / 10, h * 9 / 10),
                           QPoint(w * 9 / 10, h * 9 / 10), QPoint(w / 2, 10)})
        if (slideNumberOf(shot.pixel(p)) != centre)
            return 0;
    return centre;
}

// The price checker's dark grey title band across the top, and no slide colour in the middle.
bool priceCheckerOnScreen(const QImage& shot) {
    return shot.pixelColor(shot.width() / 2, 20) == QColor(0x40, 0x40, 0x40) &&
           slideNumberOf(shot.pixel(shot.width() / 2, shot.height() / 2)) == 0;
}

} // namespace

void E2eSlideshowTest::slideshowLeavesOnKeyAndReturnsWhenIdle() {
    if (const QString tool = zolvek::testsupport::missingTool({"xvfb-run", "Xvfb", "xdotool", "import"});
        !tool.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no X server can be started here: %1 is not installed").arg(tool)));

    QTemporaryDir folder;
    QTemporaryDir shots;
    QVERIFY(folder.isValid() && shots.isValid());
    QVERIFY(
        zolvek::testsupport::writeSlides(folder.path(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, QSize(320, 240)));
    QVERIFY(!zolvek::testsupport::copyProgramInto(QStringLiteral(ZOLVEK_PROGRAM), folder.path()).isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess xvfb;
    zolvek::testsupport::startUnderXvfb(xvfb, environment, QStringLiteral(ZOLVEK_DRIVE_SCRIPT),
                                        {folder.path(), shots.path()});
    QVERIFY(xvfb.waitForFinished(90000));
    const QString output = QString::fromLocal8Bit(xvfb.readAll());
    if (!output.contains(QLatin1String("x-server-ready")))
        QSKIP(qPrintable(QStringLiteral("no X server can be started here: ") + output.trimmed()));
    QVERIFY2(output.contains(QLatin1String("\ndone")), qPrintable(output));

    const auto shot = [&](const char* name) {
        const QImage image(shots.filePath(QLatin1String(name) + QLatin1String(".png")));
        if (image.size() != QSize(1366, 768))
            qWarning("screenshot %s missing or of the wrong size; driver said:\n%s", name,
                     qPrintable(output));
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage start = shot("start");
    const QImage key = shot("key");
    const QImage idle = shot("idle");
    const QImage back = shot("back");
    QVERIFY(!start.isNull() && !key.isNull() && !idle.isNull() && !back.isNull());

    QCOMPARE(slideOnScreen(start), 1);
    QVERIFY2(priceCheckerOnScreen(key), "a key did not bring the price checker back");
    QVERIFY2(priceCheckerOnScreen(idle), "the slideshow came back before ten idle seconds");
    QVERIFY2(slideOnScreen(back) != 0, "the slideshow did not come back after ten idle seconds");
}

QTEST_GUILESS_MAIN(E2eSlideshowTest)
#include "tst_e2eslideshow.moc"
