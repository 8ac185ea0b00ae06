// zolvek-bench-slide-scan: the time from a scan (the scanner's keys and Enter reaching the
// window) to the product's name on screen, while the slideshow behind goes through a
// 31-megapixel slide; the window's way (the slide decoded off its thread) beside the slide
// decoded in the tick itself, in one run, alternating the two in rounds. Prints the median,
// p99 and the longest of each.

#include "ayarlarkayit.h"
#include "pricecheckwindow.h"
#include "slideshow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <vector>

namespace {

constexpr int scansPerRound = 30;
constexpr int rounds = 6; // three of each way
constexpr int slideEveryMs = 700;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// A camera's photo as it came: fine detail everywhere, saved at the highest quality, so that
// decoding it costs what a 90 MB file costs.
bool writeCameraJpeg(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(31);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xFF000000u | (random.generate() & 0x00FFFFFFu);
    }
    return image.save(path, "JPEG", 100);
}

// Posts the barcode's keys and Enter to the box as the platform delivers a scanner's, then an
// event behind them: when it runs, the look-up the Enter started has put the name up. Called
// from a thread of its own, as key events arrive whatever the window's thread is doing.
void postScan(QWidget* box, const QString& barcode, const QElapsedTimer& clock, std::vector<double>& into) {
    const double start = double(clock.nsecsElapsed()) / 1e6;
    for (const QChar c : barcode) {
        const int key = Qt::Key_0 + (c.unicode() - u'0');
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    QMetaObject::invokeMethod(
        box, [&clock, &into, start] { into.push_back(double(clock.nsecsElapsed()) / 1e6 - start); }, Qt::QueuedConnection);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QTemporaryDir folder;
    const QString slides = folder.filePath(QStringLiteral("slayt"));
    const QString database = folder.filePath(QStringLiteral("urunler.mdb"));
    // 6840 x 4560: 31 megapixels, as a camera's photo copied in as it came.
    if (!folder.isValid() || !QDir().mkpath(slides) ||
        !writeCameraJpeg(slides + QStringLiteral("/1.jpg"), QSize(6840, 4560))) {
        std::fprintf(stderr, "cannot write the slide\n");
        return 1;
    }
    QProcess mkdb;
    mkdb.start(QStringLiteral(ZOLVEK_MKDB_PROGRAM), {QStringLiteral("--generate"), QStringLiteral("10000"), database});
    if (!mkdb.waitForFinished(-1) || mkdb.exitCode() != 0) {
        std::fprintf(stderr, "zolvek-mkdb failed\n");
        return 1;
    }
    ayarlarkayit::WriteSetting(QStringLiteral("ayar"), QStringLiteral("ip"), database,
                               folder.filePath(QStringLiteral("QEL.dll")));

    zolvek::window::PriceCheckWindow window(folder.path(), [] {});
    window.resize(1920, 1080);
    window.show();
    QApplication::processEvents();
    // The benchmark is the clock: the window's own timers stand still.
    for (QTimer* timer : window.findChildren<QTimer*>())
        timer->stop();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("zolvekbarkodu"));
    auto* say = window.findChild<QLabel*>(QStringLiteral("say"));
    auto* picture = window.findChild<QLabel*>(QStringLiteral("slaytresmi"));
    auto* slideTimer = window.findChild<QTimer*>(QStringLiteral("slaytzamani"));
    auto* name = window.findChild<QLabel*>(QStringLiteral("zolvekurunadi"));
    if (!box || !say || !picture || !slideTimer || !name) {
        std::fprintf(stderr, "the window's controls were not found\n");
        return 1;
    }
    box->setFocus();

    QElapsedTimer clock;
    clock.start();
    std::vector<double> offThread;
    std::vector<double> inTick;
    QRandomGenerator random(20270103);
    for (int round = 0; round < rounds; ++round) {
        const bool windowsWay = round % 2 == 0;
        std::vector<double>& into = windowsWay ? offThread : inTick;
        // Slide 1 again and again: say stays at 10 so that every tick is due for it.
        QTimer slide;
        slide.setInterval(slideEveryMs);
        QObject::connect(&slide, &QTimer::timeout, [&] {
            say->setText(QStringLiteral("10"));
            if (windowsWay)
                QMetaObject::invokeMethod(slideTimer, "timeout", Qt::DirectConnection);
            else
                zolvek::slideshow::slideTick(say, picture, box, folder.path());
        });
        slide.start();
        QEventLoop loop;
        std::thread scanner([&] {
            for (int scan = 0; scan < scansPerRound; ++scan) {
                // A scan at any moment of the slide's cycle.
                std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(80, 260)));
                postScan(box, QStringLiteral("%1").arg(1 + int(random.bounded(10000)), 13, 10, QLatin1Char('0')),
                         clock, into);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        scanner.join();
        slide.stop();
    }
    if (!name->text().startsWith(QStringLiteral("Ürün"))) {
        std::fprintf(stderr, "the last scan showed no product: \"%s\"\n", qPrintable(name->text()));
        return 1;
    }
    std::printf("slide of %lld bytes, 31 megapixels, due every %d ms; %zu scans each way\n",
                static_cast<long long>(QFileInfo(slides + QStringLiteral("/1.jpg")).size()), slideEveryMs,
                offThread.size());
    std::printf("scan to name, slide decoded off the window's thread: median %.1f ms, p99 %.1f ms, longest %.1f ms\n",
                percentile(offThread, 0.5), percentile(offThread, 0.99), percentile(offThread, 1.0));
    std::printf("scan to name, slide decoded in the tick:              median %.1f ms, p99 %.1f ms, longest %.1f ms\n",
                percentile(inTick, 0.5), percentile(inTick, 0.99), percentile(inTick, 1.0));
    return 0;
}
