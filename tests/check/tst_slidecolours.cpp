// The check's comparison of a slide as the slideshow decodes it with the picture itself: a
// picture scaled two ways is the same, one drawn in other colours is not.

#include "slidecolours.h"

#include <QTemporaryDir>
#include <QTest>

using zolvek::check::referencePicture;
using zolvek::check::sameColours;

class SlideColoursTest : public QObject {
    Q_OBJECT

private slots:
    void comparesColours();
    void referenceReadsAtOwnSizeThenScales();
};

namespace {

// Top half in top, bottom half in bottom.
QImage halves(QSize size, QRgb top, QRgb bottom) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(top);
    for (int y = size.height() / 2; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, bottom);
    return image;
}

} // namespace

void SlideColoursTest::comparesColours() {
    const QImage poster = halves(QSize(1400, 900), qRgb(255, 230, 0), qRgb(0, 0, 160));
    const QSize trial(320, 180);
    const QImage smooth = poster.scaled(trial, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage fast = poster.scaled(trial, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    QVERIFY(sameColours(smooth, fast));
    // The same picture in black and white, as a scaled read of a one-bit picture gave it.
    QVERIFY(!sameColours(halves(trial, qRgb(255, 255, 255), qRgb(0, 0, 0)), smooth));
    // The colours swapped between the halves.
    QVERIFY(!sameColours(halves(trial, qRgb(0, 0, 160), qRgb(255, 230, 0)), smooth));
    QVERIFY(!sameColours(smooth, QImage()));
    QVERIFY(!sameColours(smooth, smooth.scaled(100, 100)));
}

void SlideColoursTest::referenceReadsAtOwnSizeThenScales() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage mono(1400, 900, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 230, 0), qRgb(0, 0, 160)});
    mono.fill(0);
    for (int y = 450; y < 900; ++y)
        for (int x = 0; x < 1400; ++x)
            mono.setPixel(x, y, 1);
    const QString png = dir.filePath(QStringLiteral("1.jpg"));
    QVERIFY(mono.save(png, "PNG"));
    const QImage expected = halves(QSize(320, 180), qRgb(255, 230, 0), qRgb(0, 0, 160));

    const QImage reference = referencePicture(png, expected);

    QCOMPARE(reference.size(), expected.size());
    QVERIFY(sameColours(reference, expected));
    // A JPEG is not read a second time.
    const QString jpeg = dir.filePath(QStringLiteral("2.jpg"));
    QVERIFY(expected.save(jpeg, "JPEG"));
    QVERIFY(referencePicture(jpeg, expected).isNull());
}

QTEST_GUILESS_MAIN(SlideColoursTest)
#include "tst_slidecolours.moc"
