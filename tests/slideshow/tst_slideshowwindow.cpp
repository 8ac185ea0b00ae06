// The slideshow in the real price-check window: its timers' ticks, driven by the test, against
// keys typed into the barcode box.

#include "pricecheckwindow.h"
#include "slidefiles.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using zolvek::testsupport::slideNumberOf;
using zolvek::testsupport::writeSlides;

class SlideshowWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithSlideOneAndCountsOn();
    void keyHidesSlideshowUntilTenthIdleTick();
    void enterInEmptyBoxLeavesSlideshowShown();
    void keysTypedDuringSlowSlideAreNotHeldUp();
    void slideTickBringsKeyboardBack();

private:
    template <typename T> T* control(const char* name) const {
        T* found = window_->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLabel* basla() const { return control<QLabel>("basla"); }
    QWidget* slaytframe() const { return control<QWidget>("slaytframe"); }
    QLineEdit* box() const { return control<QLineEdit>("zolvekbarkodu"); }
    // Emits the timer's timeout as its tick would, now or queued behind pending events.
    void tick(const char* timer, Qt::ConnectionType when = Qt::DirectConnection) {
        QVERIFY(QMetaObject::invokeMethod(control<QTimer>(timer), "timeout", when));
    }
    int shownSlide() const;

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<zolvek::window::PriceCheckWindow> window_;
    bool ended_ = false;
};

void SlideshowWindowTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QVERIFY(writeSlides(folder_->path(), {1, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Slide 2 large enough that decoding it takes a noticeable while.
    QVERIFY(zolvek::testsupport::writeJpeg(folder_->filePath("slayt/2.jpg"), QSize(4000, 3000),
                                           zolvek::testsupport::slideColour(2)));
    window_ = std::make_unique<zolvek::window::PriceCheckWindow>(folder_->path(), [this] { ended_ = true; });
    window_->resize(619, 386);
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void SlideshowWindowTest::cleanup() {
    window_.reset();
    folder_.reset();
}

int SlideshowWindowTest::shownSlide() const {
    const QPixmap pixmap = control<QLabel>("slaytresmi")->pixmap();
    if (pixmap.isNull())
        return 0;
    const QImage image = pixmap.toImage();
    return slideNumberOf(image.pixel(image.width() / 2, image.height() / 2));
}

void SlideshowWindowTest::startsWithSlideOneAndCountsOn() {
    auto* idle = control<QTimer>("slaytbaslama");
    auto* slide = control<QTimer>("slaytzamani");
    QVERIFY(idle->isActive());
    QCOMPARE(idle->interval(), 1000);
    QVERIFY(slide->isActive());
    QCOMPARE(slide->interval(), 5000);
    // From here on the test is the clock.
    idle->stop();
    slide->stop();

    QVERIFY(slaytframe()->isVisible());
    QCOMPARE(shownSlide(), 1);
    QCOMPARE(basla()->text(), QStringLiteral("11"));
    QCOMPARE(control<QLabel>("say")->text(), QStringLiteral("1"));

    tick("slaytbaslama");
    QCOMPARE(basla()->text(), QStringLiteral("12"));
    QVERIFY(slaytframe()->isVisible());

    tick("slaytzamani");
    QCOMPARE(control<QLabel>("say")->text(), QStringLiteral("2"));
    // Decoded off the window's thread: on show once it is ready.
    QTRY_COMPARE(shownSlide(), 2);
    QVERIFY(slaytframe()->isVisible());
}

void SlideshowWindowTest::keyHidesSlideshowUntilTenthIdleTick() {
    control<QTimer>("slaytbaslama")->stop();
    control<QTimer>("slaytzamani")->stop();
    QVERIFY(slaytframe()->isVisible());

    QTest::keyClick(box(), Qt::Key_Shift);
    QVERIFY(!slaytframe()->isVisible());
    QCOMPARE(basla()->text(), QStringLiteral("1"));

    for (int second = 2; second <= 10; ++second) {
        tick("slaytbaslama");
        QCOMPARE(basla()->text(), QString::number(second));
        QVERIFY(!slaytframe()->isVisible());
        // The slide timer goes on behind the price checker without showing the slideshow.
        tick("slaytzamani");
        QVERIFY(!slaytframe()->isVisible());
    }
    tick("slaytbaslama");
    QCOMPARE(basla()->text(), QStringLiteral("11"));
    QVERIFY(slaytframe()->isVisible());
}

void SlideshowWindowTest::enterInEmptyBoxLeavesSlideshowShown() {
    control<QTimer>("slaytbaslama")->stop();
    control<QTimer>("slaytzamani")->stop();

    QTest::keyClick(box(), Qt::Key_Return);
    QVERIFY(slaytframe()->isVisible());
    QCOMPARE(basla()->text(), QStringLiteral("11"));

    tick("slaytbaslama");
    QVERIFY(slaytframe()->isVisible());
    QCOMPARE(basla()->text(), QStringLiteral("12"));
}

void SlideshowWindowTest::keysTypedDuringSlowSlideAreNotHeldUp() {
    control<QTimer>("slaytbaslama")->stop();
    control<QTimer>("slaytzamani")->stop();
    // The scanner types while the large slide 2 is due: each key falls due within milliseconds
    // and is delivered by the event loop, as the platform's key events are.
    const QString typed = QStringLiteral("8690504012345");
    for (int i = 0; i < typed.size(); ++i) {
        const char key = typed.at(i).toLatin1();
        QTimer::singleShot(1 + i, Qt::PreciseTimer, box(), [this, key] { QTest::keyClick(box(), key); });
    }
    // Every key is due before the tick starts: any event loop run inside the tick would take them.
    QTest::qSleep(20);
    tick("slaytzamani");
    QCOMPARE(box()->text(), QString()); // none got in while the tick ran
    // The tick only started the decode: slide 1 is still on show when it returns.
    QCOMPARE(shownSlide(), 1);

    QTRY_COMPARE(box()->text(), typed);
    QVERIFY(!slaytframe()->isVisible());
    QCOMPARE(basla()->text(), QStringLiteral("1"));
    // Behind the price checker, slide 2 comes up once decoded.
    QTRY_COMPARE(shownSlide(), 2);
}

void SlideshowWindowTest::slideTickBringsKeyboardBack() {
    control<QTimer>("slaytbaslama")->stop();
    control<QTimer>("slaytzamani")->stop();
    QWidget popup;
    popup.resize(200, 100);
    popup.show();
    popup.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&popup));
    box()->clearFocus();

    tick("slaytzamani");

    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QCOMPARE(QApplication::focusWidget(), box());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    QCOMPARE(box()->text(), QStringLiteral("7"));
    QVERIFY(!slaytframe()->isVisible());
}

QTEST_MAIN(SlideshowWindowTest)
#include "tst_slideshowwindow.moc"
