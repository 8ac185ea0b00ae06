// Times the slide tick against the plain way (full-size decode, then a smooth scale to the
// shown size), alternating the two on the same files in the same run.

#include "median.h"
#include "photolikejpeg.h"
#include "slideshow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int runs = 25;
constexpr int warmUps = 2;
const QSize shown(1920, 1080);

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Timings {
    double tick;
    double plain;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QTemporaryDir folder;
    const QString slides = folder.filePath(QStringLiteral("slayt"));
    if (!folder.isValid() || !QDir().mkpath(slides) ||
        !writePhotoLikeJpeg(slides + QStringLiteral("/1.jpg"), QSize(1920, 1080)) ||
        !writePhotoLikeJpeg(slides + QStringLiteral("/2.jpg"), QSize(6000, 4000))) {
        std::fprintf(stderr, "cannot write the benchmark pictures\n");
        return 1;
    }

    QWidget window;
    window.resize(shown);
    auto* slaytresmi = new QLabel(&window);
    slaytresmi->setScaledContents(true);
    slaytresmi->setGeometry(QRect(QPoint(0, 0), shown));
    auto* say = new QLabel(&window);
    say->hide();
    auto* zolvekbarkodu = new QLineEdit(&window);
    window.show();
    QApplication::processEvents();

    // Slide n is due when the number before it is on say.
    const auto measure = [&](int slide) {
        const QString before = QString::number(slide == 1 ? 10 : slide - 1);
        const QString path = slides + QStringLiteral("/%1.jpg").arg(slide);
        std::vector<double> tick;
        std::vector<double> plain;
        for (int i = 0; i < warmUps + runs; ++i) {
            say->setText(before);
            const auto ourTick = [&] {
                return milliseconds(
                    [&] { zolvek::slideshow::slideTick(say, slaytresmi, zolvekbarkodu, folder.path()); });
            };
            const auto plainWay = [&] {
                return milliseconds([&] {
                    const QImage full(path);
                    slaytresmi->setPixmap(QPixmap::fromImage(
                        full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
                });
            };
            // Alternate which goes first, so that neither always meets the other's warm caches.
            double t = 0;
            double p = 0;
            if (i % 2) {
                t = ourTick();
                p = plainWay();
            } else {
                p = plainWay();
                t = ourTick();
            }
            if (slaytresmi->pixmap().size() != shown) {
                std::fprintf(stderr, "slide %d did not load\n", slide);
                std::exit(1);
            }
            if (i >= warmUps) {
                tick.push_back(t);
                plain.push_back(p);
            }
        }
        std::printf("slide %d (%lld bytes): tick median %.2f ms, plain median %.2f ms over %d runs\n", slide,
                    static_cast<long long>(QFileInfo(path).size()), median(tick), median(plain), runs);
        return Timings{median(tick), median(plain)};
    };

    const Timings hd = measure(1);
    const Timings photo = measure(2);
    std::printf("24 MP: tick %.2fx faster than plain (target >= 1.3); 1080p: tick/plain %.2f (target <= 1)\n",
                photo.plain / photo.tick, hd.tick / hd.plain);
    std::printf("tick_1080p=%.2f tick_24mp=%.2f plain_1080p=%.2f plain_24mp=%.2f\n", hd.tick, photo.tick,
                hd.plain, photo.plain);
    return 0;
}
