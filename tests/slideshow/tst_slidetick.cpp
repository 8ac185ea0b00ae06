// The slide timer's tick: the slide number in say, the picture in slaytresmi and the keyboard
// focus, with slide files from a temporary program folder.

#include "picturefixtures.h"
#include "slidefiles.h"
#include "slideloader.h"
#include "slideshow.h"
#include "slideshowtestwindow.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace zolvek::slideshow;
using zolvek::testfixtures::cutInHalf;
using zolvek::testfixtures::halvesBytes;
using zolvek::testfixtures::jpegBytes;
using zolvek::testfixtures::withClaimedSize;
using zolvek::testfixtures::writeFile;
using zolvek::testsupport::slideColour;
using zolvek::testsupport::slideNumberOf;
using zolvek::testsupport::writeSlides;

// Runs the slide tick against a bare window and a temporary program folder, then checks three
// results: the number in say, the picture in slaytresmi and the keyboard focus. The test runner
// builds a fresh folder and window before each test row and drops them afterwards, so no slide
// number, picture or focus carries over. Most tests tick without a loader, and the picture is then
// expected to be in place when the call returns. The last two tests use a loader, so they must let
// the event loop run before they look for the new picture.
class SlideTickTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void slideNumberAdvances_data();
    void slideNumberAdvances();
    void picturesFollowTheSlideNumber();
    void onlyFirstSlidesPresent_data();
    void onlyFirstSlidesPresent();
    void noSlidesAtAll();
    void badPictureKeepsPrevious_data();
    void badPictureKeepsPrevious();
    void pictureIsReadAfreshEachTime();
    void pictureDecodedAtShownSize();
    void pictureLoadedBeforeShowFitsTheScreen();
    void pictureDrawnInItsOwnColours_data();
    void pictureDrawnInItsOwnColours();
    void focusReturnsToBarcodeBox_data();
    void focusReturnsToBarcodeBox();
    void activatesWindowWhenAnotherIsActive();
    void loaderShowsSlideOnceDecoded_data();
    void loaderShowsSlideOnceDecoded();
    void loaderTakesTheLatestWaitingSlide();

private:
    // Passes no loader, so the picture is loaded within the call and tests can check shownSlide()
    // on the next line.
    void tick() { slideTick(window_->say, window_->slaytresmi, window_->zolvekbarkodu, folder_->path()); }
    // The slide on show, 0 for none or an unknown picture.
    int shownSlide() const;

    // Declared before the window, so that if both are still set when the test object is destroyed,
    // the window goes first, as in cleanup().
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<SlideshowTestWindow> window_;
};

// The wait for activation matters to the focus tests: QApplication::focusWidget() reports a widget
// only while one of the application's windows is active, so a tick before that could not be
// judged.
void SlideTickTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    window_ = std::make_unique<SlideshowTestWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

// Drops the window before the folder. The folder deletes its files from disk when destroyed, and
// by then no widget of this test is left.
void SlideTickTest::cleanup() {
    window_.reset();
    folder_.reset();
}

// Recognises the slide by the colour of its centre pixel, so scaling or stretching the picture
// does not matter. The centre is worked out from the image's own width and height, which are
// device pixels, so it also holds on a high-density screen. It reads the label's pixmap rather
// than the screen, so it works whether or not the slideshow panel is visible.
int SlideTickTest::shownSlide() const {
    const QPixmap pixmap = window_->slaytresmi->pixmap();
    if (pixmap.isNull())
        return 0;
    const QImage image = pixmap.toImage();
    return slideNumberOf(image.pixel(image.width() / 2, image.height() / 2));
}

void SlideTickTest::slideNumberAdvances_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("next");

    QTest::newRow("1 to 2") << "1"
                            << "2";
    QTest::newRow("9 to 10") << "9"
                             << "10";
    QTest::newRow("10 wraps to 1") << "10"
                                   << "1";
    // Numbers past the last slide must go back to 1 rather than count on: 11 gives 1, not 12, and
    // 250 gives 1, not 251.
    QTest::newRow("11 wraps to 1") << "11"
                                   << "1";
    QTest::newRow("far above wraps to 1") << "250"
                                          << "1";
    // Text that is no number counts as 0, and 0 + 1 gives slide 1, so a spoilt label restarts the
    // round.
    QTest::newRow("not a number reads as 0") << "abc"
                                             << "1";
    QTest::newRow("empty reads as 0") << ""
                                      << "1";
    QTest::newRow("leading blanks") << " 4"
                                    << "5";
    // The value is beyond the range of a double, so this row covers a number that cannot be held
    // at all, unlike 250 above.
    QTest::newRow("too large to read wraps to 1") << "1e999"
                                                  << "1";
}

// No slide files are written here, so the rows also show that the number moves on when there is no
// picture to load.
void SlideTickTest::slideNumberAdvances() {
    QFETCH(QString, number);
    QFETCH(QString, next);
    window_->say->setText(number);

    tick();

    QCOMPARE(window_->say->text(), next);
}

void SlideTickTest::picturesFollowTheSlideNumber() {
    QVERIFY(writeSlides(folder_->path(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Eleven ticks from the initial 1: nine reach slide 10, the tenth wraps to 1 and the eleventh
    // shows that counting goes on from there.
    for (const int expected : {2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}) {
        tick();
        QCOMPARE(window_->say->text(), QString::number(expected));
        QCOMPARE(shownSlide(), expected);
    }
}

void SlideTickTest::onlyFirstSlidesPresent_data() {
    QTest::addColumn<int>("present");
    QTest::addColumn<QList<int>>("shown"); // after each of ten ticks from slide 1

    QTest::newRow("1 only") << 1 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Ticks one and two show slides 2 and 3. Ticks three to nine ask for 4 to 10, which are
    // missing, so 3 stays. The tenth wraps to 1, which exists.
    QTest::newRow("1 to 3") << 3 << QList<int>{2, 3, 3, 3, 3, 3, 3, 3, 3, 1};
    QTest::newRow("1 to 9") << 9 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 9, 1};
}

void SlideTickTest::onlyFirstSlidesPresent() {
    QFETCH(int, present);
    QFETCH(QList<int>, shown);
    for (int number = 1; number <= present; ++number)
        QVERIFY(writeSlides(folder_->path(), {number}));
    // Slide 1 as the window's load handler puts it up.
    QVERIFY(loadSlide(window_->slaytresmi, folder_->filePath("slayt/1.jpg")));

    QList<int> seen;
    for (int i = 0; i < 10; ++i) {
        tick();
        seen.append(shownSlide());
    }
    QCOMPARE(seen, shown);
}

void SlideTickTest::noSlidesAtAll() {
    // The slide folder exists but is empty, so what is tested is missing files and not a missing
    // folder.
    QVERIFY(QDir(folder_->path()).mkdir("slayt"));
    for (int i = 0; i < 10; ++i) {
        tick();
        QVERIFY(window_->slaytresmi->pixmap().isNull());
    }
    // Ten ticks from 1 make a full round, 2 up to 10 and then 1, even though nothing could be
    // shown.
    QCOMPARE(window_->say->text(), QStringLiteral("1"));
    QVERIFY(!loadSlide(window_->slaytresmi, folder_->filePath("slayt/1.jpg")));
}

void SlideTickTest::badPictureKeepsPrevious_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");

    const QByteArray jpeg = jpegBytes(QSize(640, 480), slideColour(2));
    QTest::newRow("missing") << "none" << QByteArray();
    // The length is given because the bytes contain a zero, at which a plain C string would end
    // and lose the rest.
    QTest::newRow("not a picture") << "file" << QByteArray("MZ\x90\0 not a picture", 19);
    QTest::newRow("empty") << "file" << QByteArray();
    QTest::newRow("truncated") << "file" << cutInHalf(jpeg);
    // The file stays small, but its header promises 30000 x 20000 = 600 million pixels, about 2.4
    // GB at four bytes each. The tick has to turn it down like any other bad picture.
    QTest::newRow("huge") << "file" << withClaimedSize(jpeg, 30000, 20000);
    QTest::newRow("folder named 2.jpg") << "folder" << QByteArray();
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. A tick that simply opened the file would hang the test.
    QTest::newRow("named pipe 2.jpg") << "fifo" << QByteArray();
}

void SlideTickTest::badPictureKeepsPrevious() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QVERIFY(writeSlides(folder_->path(), {1, 3}));
    const QString second = folder_->filePath("slayt/2.jpg");
    // The kind "none" matches no branch, which leaves slide 2 missing.
    if (kind == "file")
        QVERIFY(writeFile(second, content));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(second));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(second).constData(), 0600), 0);
    // Puts slide 1 up first, so the failed tick has a previous picture to keep; an empty label
    // would read as 0.
    QVERIFY(loadSlide(window_->slaytresmi, folder_->filePath("slayt/1.jpg")));

    tick();
    QCOMPARE(window_->say->text(), QStringLiteral("2"));
    QCOMPARE(shownSlide(), 1);

    // One bad slide must not stop the round: the next tick goes on to slide 3 and shows it.
    tick();
    QCOMPARE(shownSlide(), 3);
}

void SlideTickTest::pictureIsReadAfreshEachTime() {
    QVERIFY(writeSlides(folder_->path(), {2}));
    tick();
    QCOMPARE(shownSlide(), 2);

    // Replaced on disk: the next time slide 2 is due, the new picture shows.
    QVERIFY(zolvek::testsupport::writeJpeg(folder_->filePath("slayt/2.jpg"), QSize(64, 48), slideColour(7)));
    // Setting the number back to 1 makes slide 2 due again at once, without ticking through the
    // other nine numbers. The file now has slide 7's colour, so reading 7 proves that the new
    // content was loaded.
    window_->say->setText(QStringLiteral("1"));
    tick();
    QCOMPARE(shownSlide(), 7);
}

void SlideTickTest::pictureDecodedAtShownSize() {
    QVERIFY(
        zolvek::testsupport::writeJpeg(folder_->filePath("slayt/2.jpg"), QSize(1600, 1200), slideColour(2)));
    // The label's shape differs from the picture's 4:3 on purpose. The pixmap must be exactly 300
    // x 120, so the picture is stretched to fill the label rather than fitted inside it with its
    // proportions kept.
    window_->slaytresmi->resize(300, 120);

    tick();

    const QPixmap pixmap = window_->slaytresmi->pixmap();
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(300, 120));
    QCOMPARE(shownSlide(), 2);
}

void SlideTickTest::pictureLoadedBeforeShowFitsTheScreen() {
    // The load handler runs before the window has its full-screen size.
    QVERIFY(
        zolvek::testsupport::writeJpeg(folder_->filePath("slayt/1.jpg"), QSize(1600, 1200), slideColour(1)));
    // This window is never shown, so its label still has the 320 x 200 from the constructor. The
    // pixmap must take the screen's size instead, or it would be far too coarse once the window
    // fills the screen.
    SlideshowTestWindow hidden;

    QVERIFY(loadSlide(hidden.slaytresmi, folder_->filePath("slayt/1.jpg")));

    QCOMPARE(hidden.slaytresmi->pixmap().deviceIndependentSize().toSize(), hidden.screen()->size());
}

void SlideTickTest::pictureDrawnInItsOwnColours_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::addColumn<QSize>("shown");

    const QColor yellow(255, 230, 0);
    const QColor navy(0, 0, 160);
    const QColor dark(60, 60, 60);
    const QColor light(200, 200, 200);
    const QSize poster(1400, 900);
    const QSize smaller(320, 200);
    const QSize larger(1600, 1000);
    QTest::newRow("1-bit PNG, two colours, shrunk")
        << halvesBytes(poster, QImage::Format_Mono, "png", yellow, navy) << yellow << navy << smaller;
    QTest::newRow("1-bit PNG, two colours, stretched")
        << halvesBytes(poster, QImage::Format_Mono, "png", yellow, navy) << yellow << navy << larger;
    // Swapping the halves catches code that gets the colours right only when the brighter one
    // comes first in the colour table.
    QTest::newRow("1-bit PNG, colours the other way round")
        << halvesBytes(poster, QImage::Format_Mono, "png", navy, yellow) << navy << yellow << smaller;
    QTest::newRow("1-bit BMP, two colours")
        << halvesBytes(poster, QImage::Format_Mono, "bmp", yellow, navy) << yellow << navy << smaller;
    QTest::newRow("8-bit paletted PNG")
        << halvesBytes(poster, QImage::Format_Indexed8, "png", yellow, navy) << yellow << navy << smaller;
    QTest::newRow("grey-scale PNG")
        << halvesBytes(poster, QImage::Format_Grayscale8, "png", dark, light) << dark << light << smaller;
    QTest::newRow("grey-scale PNG, light half first")
        << halvesBytes(poster, QImage::Format_Grayscale8, "png", light, dark) << light << dark << smaller;
}

void SlideTickTest::pictureDrawnInItsOwnColours() {
    // The picture as the slide picture draws it on screen, not as the decoder returned it.
    QFETCH(QByteArray, content);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    QFETCH(QSize, shown);
    // The content is PNG or BMP although the name ends in .jpg, so the format has to be found from
    // the content and not from the name.
    QVERIFY(writeFile(folder_->filePath("slayt/2.jpg"), content));
    // The test window has no layout and sets its geometry once in the constructor, so the panel
    // and the label must be resized by hand after the window.
    window_->resize(shown);
    window_->slaytframe->setGeometry(window_->rect());
    window_->slaytresmi->setGeometry(window_->slaytframe->rect());

    tick();

    QVERIFY(!window_->slaytresmi->pixmap().isNull());
    const QImage drawn = window_->slaytresmi->grab().toImage();
    QCOMPARE(drawn.size() / drawn.devicePixelRatio(), shown);
    const int w = drawn.width();
    const int h = drawn.height();
    // A failed check returns from the lambda only, so the loops below still go on to the remaining
    // points. The tolerance of 6 per channel allows for rounding in scaling but not for a wrong
    // colour.
    const auto verifyColour = [&drawn](QPoint at, const QColor& colour) {
        const QRgb pixel = drawn.pixel(at);
        QVERIFY2(std::abs(qRed(pixel) - colour.red()) <= 6 && std::abs(qGreen(pixel) - colour.green()) <= 6 &&
                     std::abs(qBlue(pixel) - colour.blue()) <= 6,
                 qPrintable(QStringLiteral("at %1,%2: #%3 instead of %4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(pixel, 8, 16, QLatin1Char('0'))
                                .arg(colour.name())));
    };
    // The points keep 4 pixels away from the middle, where smooth scaling may blend the two
    // colours. At 320 x 200 and a pixel ratio of 1 they are (2,2), (80,100) and (156,197) on the
    // left, with the border at 160.
    for (const QPoint at : {QPoint(2, 2), QPoint(w / 4, h / 2), QPoint(w / 2 - 4, h - 3)})
        verifyColour(at, left);
    for (const QPoint at : {QPoint(w / 2 + 4, 2), QPoint(3 * w / 4, h / 2), QPoint(w - 3, h - 3)})
        verifyColour(at, right);
}

void SlideTickTest::focusReturnsToBarcodeBox_data() {
    QTest::addColumn<bool>("slideshowShown");
    QTest::newRow("slideshow shown") << true;
    QTest::newRow("price checker shown") << false;
}

void SlideTickTest::focusReturnsToBarcodeBox() {
    QFETCH(bool, slideshowShown);
    window_->slaytframe->setVisible(slideshowShown);
    // Takes the focus away before each tick and checks that it really moved, so a box that merely
    // kept its focus cannot pass. Three rounds show that it works on every tick and not just the
    // first.
    for (int i = 0; i < 3; ++i) {
        window_->somewhereElse->setFocus();
        QCOMPARE(QApplication::focusWidget(), window_->somewhereElse);

        tick();

        QCOMPARE(QApplication::focusWidget(), window_->zolvekbarkodu);
        QVERIFY(window_->zolvekbarkodu->hasFocus());
    }
}

// The popup is a separate top-level window, so moving the focus within the test window is not
// enough: the tick must also activate that window before the box can receive keys.
void SlideTickTest::activatesWindowWhenAnotherIsActive() {
    window_->somewhereElse->setFocus();
    QWidget popup;
    popup.resize(100, 60);
    popup.show();
    popup.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&popup));
    QVERIFY(!window_->isActiveWindow());

    tick();

    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QCOMPARE(QApplication::focusWidget(), window_->zolvekbarkodu);
}

void SlideTickTest::loaderShowsSlideOnceDecoded_data() {
    QTest::addColumn<QByteArray>("content"); // of slide 2; empty: no such file
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("slide"); // on show after the decode

    QTest::newRow("a picture") << jpegBytes(QSize(1600, 1200), slideColour(2)) << true << 2;
    QTest::newRow("missing") << QByteArray() << false << 1;
    QTest::newRow("truncated") << cutInHalf(jpegBytes(QSize(640, 480), slideColour(2))) << false << 1;
}

void SlideTickTest::loaderShowsSlideOnceDecoded() {
    QFETCH(QByteArray, content);
    QFETCH(bool, shown);
    QFETCH(int, slide);
    QVERIFY(writeSlides(folder_->path(), {1}));
    if (!content.isEmpty())
        QVERIFY(writeFile(folder_->filePath("slayt/2.jpg"), content));
    QVERIFY(loadSlide(window_->slaytresmi, folder_->filePath("slayt/1.jpg")));
    // Being local, the loader is destroyed before cleanup() deletes the label it was given. The
    // spy is connected before the tick so that the signal cannot be missed.
    SlideLoader loader(window_->slaytresmi);
    QSignalSpy finished(&loader, &SlideLoader::finished);

    slideTick(window_->say, window_->slaytresmi, window_->zolvekbarkodu, folder_->path(), &loader);
    // The tick has only started the decode; the number and the focus are done at once.
    QCOMPARE(window_->say->text(), QStringLiteral("2"));
    QCOMPARE(shownSlide(), 1);
    QCOMPARE(QApplication::focusWidget(), window_->zolvekbarkodu);
    QVERIFY(loader.busy());

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(1).toBool(), shown);
    QCOMPARE(shownSlide(), slide);
    QVERIFY(!loader.busy());
}

// Three requests give only two finished signals: slide 2 is completed although newer requests came
// in, and slide 3 is dropped without a signal of its own. Slide 3 has a valid file, so its absence
// comes from being replaced and not from a failed load.
void SlideTickTest::loaderTakesTheLatestWaitingSlide() {
    QVERIFY(writeSlides(folder_->path(), {3, 4}));
    QVERIFY(zolvek::testsupport::writeJpeg(folder_->filePath("slayt/2.jpg"), QSize(3000, 2000), slideColour(2)));
    SlideLoader loader(window_->slaytresmi);
    QSignalSpy finished(&loader, &SlideLoader::finished);

    // Asked for while slide 2 decodes: 3 waits, and 4 takes its place.
    for (const int slide : {2, 3, 4})
        loader.load(folder_->filePath(QStringLiteral("slayt/%1.jpg").arg(slide)));

    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.at(0).at(0).toString(), folder_->filePath("slayt/2.jpg"));
    QCOMPARE(finished.at(1).at(0).toString(), folder_->filePath("slayt/4.jpg"));
    QCOMPARE(shownSlide(), 4);
    QVERIFY(!loader.busy());
}

// Creates the QApplication that the widgets need and runs the private slots, with each _data slot
// supplying rows to the test of the same name. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SlideTickTest)
#include "tst_slidetick.moc"
