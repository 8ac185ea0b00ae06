// Times the slide tick against the plain way (full-size decode, then a smooth scale to the
// shown size), alternating the two on the same files in the same run; then the tick that
// meets a file padded with 200 MB of application segments (refused), and one with 8 MB of them
// before the 24 MP picture (shown), beside them; and a 24 MP two-colour picture of one bit a pixel,
// which the tick reads at its own size and scales in its colours.

#include "median.h"
#include "photolikejpeg.h"
#include "slideshow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstring>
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

// A JPEG whose picture comes only after count application segments of the largest size, as a
// file padded with metadata (or made to stall its reader) has them.
bool writePaddedJpeg(const QString& path, const QString& picture, int count) {
    QFile in(picture);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray jpeg = in.readAll();
    QByteArray segment("\xFF\xE1\xFF\xFF", 4);
    segment += QByteArray(0xFFFF - 2, 'p');
    bool ok = out.write(jpeg.left(2)) == 2;
    for (int i = 0; ok && i < count; ++i)
        ok = out.write(segment) == segment.size();
    return ok && out.write(jpeg.mid(2)) == jpeg.size() - 2;
}

// A poster in two colours, one bit a pixel: stripes of yellow and navy.
bool writeTwoColourPng(const QString& path, QSize size) {
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 230, 0), qRgb(0, 0, 160)});
    for (int y = 0; y < size.height(); ++y)
        std::memset(image.scanLine(y), (y / 40) % 2 ? 0xF0 : 0x0F, static_cast<size_t>(image.bytesPerLine()));
    return image.save(path, "PNG");
}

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
    // 200 MB of segments before the 1080p picture: refused, and so never shown. 8 MB of them
    // before the 24 MP picture, nearly as much as a picture may carry: shown.
    if (!writePaddedJpeg(slides + QStringLiteral("/3.jpg"), slides + QStringLiteral("/1.jpg"), 3200) ||
        !writePaddedJpeg(slides + QStringLiteral("/4.jpg"), slides + QStringLiteral("/2.jpg"), 125) ||
        !writeTwoColourPng(slides + QStringLiteral("/5.jpg"), QSize(6000, 4000))) {
        std::fprintf(stderr, "cannot write the padded picture\n");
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

    // The padded slide's tick, after slide 1 is on show; the picture must stay slide 1's.
    const auto measurePadded = [&] {
        const QString path = slides + QStringLiteral("/3.jpg");
        std::vector<double> tick;
        for (int i = 0; i < warmUps + runs; ++i) {
            say->setText(QStringLiteral("10"));
            zolvek::slideshow::slideTick(say, slaytresmi, zolvekbarkodu, folder.path());
            const qint64 shownBefore = slaytresmi->pixmap().cacheKey();
            say->setText(QStringLiteral("2"));
            const double t = milliseconds(
                [&] { zolvek::slideshow::slideTick(say, slaytresmi, zolvekbarkodu, folder.path()); });
            if (i >= warmUps)
                tick.push_back(t);
            if (slaytresmi->pixmap().cacheKey() != shownBefore) {
                std::fprintf(stderr, "the padded slide was shown\n");
                std::exit(1);
            }
        }
        std::printf("slide 3 (%lld bytes, 3200 application segments before a 1080p picture): tick median "
                    "%.2f ms over %d runs\n",
                    static_cast<long long>(QFileInfo(path).size()), median(tick), runs);
        return median(tick);
    };

    const Timings hd = measure(1);
    const Timings photo = measure(2);
    const double padded = measurePadded();
    const Timings photoPadded = measure(4);
    const Timings oneBit = measure(5);
    std::printf("24 MP: tick %.2fx faster than plain (target >= 1.3); 1080p: tick/plain %.2f (target <= 1)\n",
                photo.plain / photo.tick, hd.tick / hd.plain);
    std::printf("tick_1080p=%.2f tick_24mp=%.2f tick_padded_200mb=%.2f tick_24mp_padded_8mb=%.2f "
                "plain_1080p=%.2f plain_24mp=%.2f tick_24mp_1bit=%.2f plain_24mp_1bit=%.2f\n",
                hd.tick, photo.tick, padded, photoPadded.tick, hd.plain, photo.plain, oneBit.tick, oneBit.plain);
    return 0;
}
