// scripts/demo as it runs over SSH, in a container or in CI: no display, no terminal, as root
// or not. It must run the kiosk on a virtual display, leave a screenshot of each state that
// shows that state, say what zolvek-check finds for a barcode and exit 0.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// At 1366 x 768: the dark grey title band of the price checker, the name label below the
// barcode box and the price label.
const QPoint titleBand(683, 20);
const QRect nameArea(20, 240, 1326, 200);
const QRect priceArea(212, 480, 870, 280);

bool isInk(QRgb pixel) {
    return qGray(pixel) < 80;
}

// The characters of a price drawn in the area: runs of columns holding ink, parted by blank
// columns (the price's large type leaves a gap between every two characters).
int inkRuns(const QImage& image, const QRect& area) {
    int runs = 0;
    bool inRun = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool ink = false;
        for (int y = area.top(); y <= area.bottom() && !ink; ++y)
            ink = isInk(image.pixel(x, y));
        runs += ink && !inRun;
        inRun = ink;
    }
    return runs;
}

bool sameArea(const QImage& a, const QImage& b, const QRect& area) {
    return a.copy(area) == b.copy(area);
}

// Mean difference per colour channel between the screen and a picture stretched over it,
// sampled on a grid.
double meanDifference(const QImage& screen, const QImage& picture) {
    const QImage stretched = picture.scaled(screen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    int samples = 0;
    for (int y = 8; y < screen.height(); y += 16)
        for (int x = 8; x < screen.width() - 16; x += 16) {
            const QColor s = screen.pixelColor(x, y);
            const QColor p = stretched.pixelColor(x, y);
            sum +=
                std::abs(s.red() - p.red()) + std::abs(s.green() - p.green()) + std::abs(s.blue() - p.blue());
            samples += 3;
        }
    return sum / samples;
}

struct Product {
    QString name;
    QString price;
};

} // namespace

class DemoTest : public QObject {
    Q_OBJECT
private slots:
    void withoutDisplay();
};

void DemoTest::withoutDisplay() {
    for (const char* tool : {"xvfb-run", "Xvfb", "xdotool", "import", "convert", "compare"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("the demo cannot run here: %1 is not installed").arg(tool)));
    }

    QTemporaryDir build;
    QVERIFY(build.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("CI"), QStringLiteral("true"));
    environment.insert(QStringLiteral("ZOLVEK_BUILD_DIR"), build.path());
    environment.insert(QStringLiteral("ZOLVEK_DEMO_BIN"), QStringLiteral(ZOLVEK_PROGRAMS_DIR));
    QProcess demo;
    demo.setProcessEnvironment(environment);
    demo.setStandardInputFile(QProcess::nullDevice());
    demo.start(QStringLiteral(ZOLVEK_DEMO_SCRIPT), {});
    QVERIFY(demo.waitForFinished(240000));
    const QString output = QString::fromUtf8(demo.readAllStandardOutput());
    const QString said = output + QString::fromUtf8(demo.readAllStandardError());
    QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
    QVERIFY2(demo.exitCode() == 0, qPrintable(said));

    // The products the demo lists, as "  BARCODE  NAME  (PRICE)".
    QHash<QString, Product> listed;
    const QRegularExpression listedLine(QStringLiteral("^  ([0-9]{13})  (.+)  \\((.+)\\)$"),
                                        QRegularExpression::MultilineOption);
    for (auto match = listedLine.globalMatch(output); match.hasNext();) {
        const auto m = match.next();
        listed.insert(m.captured(1), {m.captured(2), m.captured(3)});
    }
    QVERIFY2(listed.size() >= 3, qPrintable(said));

    const QString screens = QDir(build.path()).filePath(QStringLiteral("demo/screens"));
    QStringList shots;
    const QRegularExpression shotLine(QStringLiteral("^  (/.*\\.png)$"), QRegularExpression::MultilineOption);
    for (auto match = shotLine.globalMatch(output); match.hasNext();)
        shots << match.next().captured(1);
    QCOMPARE(shots.size(), 5);
    for (const QString& shot : shots) {
        QCOMPARE(QFileInfo(shot).absolutePath(), screens);
        QVERIFY2(QFileInfo(shot).isFile(), qPrintable(shot));
    }

    // First the slideshow: the demo's first (or, on a slow start, second) slide over the whole
    // screen, no price checker.
    const QImage start(shots[0]);
    QCOMPARE(start.size(), QSize(1366, 768));
    QVERIFY(start.pixelColor(titleBand) != QColor(0x40, 0x40, 0x40));
    const QString slides = QDir(build.path()).filePath(QStringLiteral("demo/slayt/"));
    const double toFirst = meanDifference(start, QImage(slides + QStringLiteral("1.jpg")));
    const double toSecond = meanDifference(start, QImage(slides + QStringLiteral("2.jpg")));
    QVERIFY2(std::min(toFirst, toSecond) < 12,
             qPrintable(QStringLiteral("%1 %2").arg(toFirst).arg(toSecond)));

    // Then three listed products and one barcode the demo does not list, each on the price
    // checker: a found product's price has as many characters as the demo listed for it, the
    // unknown one shows "0,00", and each shows a name of its own.
    QList<QImage> results;
    int found = 0;
    for (qsizetype i = 1; i < shots.size(); ++i) {
        const QString name = QFileInfo(shots[i]).completeBaseName();
        const QString barcode = name.section(QLatin1Char('-'), -1);
        const QImage image(shots[i]);
        QCOMPARE(image.size(), QSize(1366, 768));
        QCOMPARE(image.pixelColor(titleBand), QColor(0x40, 0x40, 0x40));
        const int characters = inkRuns(image, priceArea);
        if (listed.contains(barcode)) {
            ++found;
            QVERIFY2(name.section(QLatin1Char('-'), 1, 1) == QLatin1String("found"), qPrintable(name));
            QCOMPARE(characters, listed[barcode].price.size());
        } else {
            QVERIFY2(name.section(QLatin1Char('-'), 1, 2) == QLatin1String("not-found"), qPrintable(name));
            QCOMPARE(characters, 4);
        }
        for (const QImage& other : results)
            QVERIFY2(!sameArea(image, other, nameArea), qPrintable(name));
        results << image;
    }
    QCOMPARE(found, 3);

    // The kiosk's scan log, on for the demo, has a line for each scan.
    QCOMPARE(output.count(
                 QRegularExpression(QStringLiteral("^  scan barcode=\"[0-9]{13}\" result=found ms=[0-9]+$"),
                                    QRegularExpression::MultilineOption)),
             3);
    QCOMPARE(output.count(QRegularExpression(
                 QStringLiteral("^  scan barcode=\"[0-9]{13}\" result=not-found ms=[0-9]+$"),
                 QRegularExpression::MultilineOption)),
             1);

    // zolvek-check tells the name and the price the demo listed for that barcode.
    const QRegularExpression check(QStringLiteral("^  Barkod: ([0-9]+)\\n  Ad: +(.+)\\n  Fiyat: +(.+)$"),
                                   QRegularExpression::MultilineOption);
    const auto answer = check.match(output);
    QVERIFY2(answer.hasMatch(), qPrintable(output));
    QVERIFY2(listed.contains(answer.captured(1)), qPrintable(answer.captured(1)));
    QCOMPARE(answer.captured(2), listed[answer.captured(1)].name);
    QCOMPARE(answer.captured(3), listed[answer.captured(1)].price);
}

QTEST_GUILESS_MAIN(DemoTest)
#include "tst_demo.moc"
