// The window's controls as laid out: names, kinds, containers, stacking, places, fonts and
// colours, at the design size and scaled; the titled frame; the price label that never wraps.

#include "pricelabel.h"
#include "titledframe.h"
#include "windowundertest.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace {

// A control's place in twips, relative to its container. At the design size 15 twips make one
// pixel, so 9375 x 5895 is 625 x 393 pixels.
struct Design {
    int left, top, width, height;
};

// Rounds the edges and takes the size as their difference, so neighbours that share an edge in the
// design still share it when scaled. For basla at 1920 x 1080 the left edge 536 becomes 1663 and
// the right edge 601 becomes 1864, giving a width of 201, where rounding 65 times the ratio alone
// would give 202.
QRect scaled(const Design& d, double rx, double ry) {
    const auto px = [](int twips, double ratio) {
        return static_cast<int>(std::lround(twips / 15.0 * ratio));
    };
    return QRect(px(d.left, rx), px(d.top, ry), px(d.left + d.width, rx) - px(d.left, rx),
                 px(d.top + d.height, ry) - px(d.top, ry));
}

// Families the layout accepts for a design family: the font itself or its stand-in of the same
// widths, and DejaVu Sans only where neither is installed.
QStringList acceptedFamilies(const QString& design) {
    QStringList wanted{design};
    if (design == QLatin1String("Arial") || design == QLatin1String("MS Sans Serif"))
        wanted << QStringLiteral("Liberation Sans");
    if (design == QLatin1String("Calibri"))
        wanted << QStringLiteral("Carlito");
    if (design == QLatin1String("Tahoma"))
        wanted << QStringLiteral("DejaVu Sans Condensed");
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return wanted;
    }
    return {QStringLiteral("DejaVu Sans")};
}

// The columns of dark ink in a rendered widget: left, right, top, bottom (-1 when none).
QRect inkBounds(const QImage& image) {
    // Uniting a null QRect with a pixel gives just that pixel, so the bounds start at the first
    // ink found and stay empty when there is none. Pixels of grey 100 or more, such as the faint
    // edges of smoothed letters, do not count.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Separate bands of rows with ink: the lines of text drawn.
int inkLines(const QImage& image) {
    // Counts the changes from a blank row to an inked one: blank, ink, ink, blank, ink gives 2. A
    // row left blank across the whole width inside one line of text, such as under a lone dot,
    // would split that line in two.
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 100;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

const QSize fullHd(1920, 1080);

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void window();
    void controls_data();
    void controls();
    void stacking();
    void timers();
    void scaledLayout_data();
    void scaledLayout();
    void titledFrame();
    void priceNeverWrapsOrCuts_data();
    void priceNeverWrapsOrCuts();
    void longNameWrapsAndIsCut();
    void coversTheScreen();

private:
    // Shared by the tests as the program folder; no test here writes a slide or a setting into it.
    QTemporaryDir folder_;
};

void WindowLayoutTest::window() {
    WindowUnderTest w(folder_.path());
    QVERIFY(w.show());
    QCOMPARE(w.window().objectName(), QStringLiteral("zolvek"));
    QCOMPARE(w.window().windowTitle(), QStringLiteral("Form1"));
    QVERIFY(w.window().windowFlags().testFlag(Qt::FramelessWindowHint));
    // Window types share bits, so testFlag(Qt::Tool) would also accept a splash screen; the masked
    // type has to be compared as a whole.
    QCOMPARE(w.window().windowFlags() & Qt::WindowType_Mask, Qt::Tool); // no task-bar button
}

// Geometry is in pixels at the design size, relative to the container. An empty family or an
// invalid colour tells controls() to skip that check, as for the panels and the picture, which
// have no text of their own to style.
void WindowLayoutTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QColor>("colour");

    const int left = Qt::AlignLeft | Qt::AlignTop;
    const int centre = Qt::AlignHCenter | Qt::AlignTop;
    const int right = Qt::AlignRight | Qt::AlignTop;
    QTest::newRow("slaytframe") << "slaytframe"
                                << "QFrame"
                                << "zolvek" << QRect(0, 0, 625, 393) << ""
                                << "" << 0.0 << 0 << QColor();
    QTest::newRow("slaytresmi") << "slaytresmi"
                                << "QLabel"
                                << "slaytframe" << QRect(0, 0, 616, 397) << ""
                                << "" << 0.0 << 0 << QColor();
    QTest::newRow("say") << "say"
                         << "QLabel"
                         << "slaytframe" << QRect(160, 16, 57, 25) << "1"
                         << "" << 0.0 << left << QColor();
    QTest::newRow("zolvekframe") << "zolvekframe"
                                 << "zolvek::window::TitledFrame"
                                 << "zolvek" << QRect(0, 0, 625, 393) << ""
                                 << "Tahoma" << 11.25 << 0 << QColor();
    QTest::newRow("zolvekbarkodu") << "zolvekbarkodu"
                                   << "QLineEdit"
                                   << "zolvekframe" << QRect(8, 72, 597, 43) << ""
                                   << "Tahoma" << 24.0 << int(Qt::AlignCenter) << QColor(Qt::black);
    QTest::newRow("basla") << "basla"
                           << "QLabel"
                           << "zolvekframe" << QRect(536, 0, 65, 25) << "11"
                           << "MS Sans Serif" << 8.25 << right << QColor(Qt::white);
    QTest::newRow("zolvekurunadi") << "zolvekurunadi"
                                   << "QLabel"
                                   << "zolvekframe" << QRect(8, 120, 601, 113) << "STOK ADI"
                                   << "Arial" << 26.25 << centre << QColor(Qt::black);
    QTest::newRow("zolvekfiyati") << "zolvekfiyati"
                                  << "zolvek::window::PriceLabel"
                                  << "zolvekframe" << QRect(96, 216, 393, 161) << "0,00"
                                  << "Arial" << 99.75 << centre << QColor(Qt::black);
    QTest::newRow("Label3") << "Label3"
                            << "QLabel"
                            << "zolvekframe" << QRect(16, 40, 593, 25) << "ÜRÜN BARKODU OKUTUN"
                            << "Calibri" << 18.0 << centre << QColor(Qt::black);
}

void WindowLayoutTest::controls() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, container);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(int, alignment);
    QFETCH(QColor, colour);

    WindowUnderTest w(folder_.path());
    QVERIFY(w.show());
    auto* control = w.control<QWidget>(qPrintable(name));
    QVERIFY(control);
    // inherits() compares class names from the meta-object, so the namespace must be written out
    // in the row, and a subclass of the named kind passes too.
    QVERIFY(control->inherits(qPrintable(kind)));
    QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(control->geometry(), geometry);

    // PriceLabel is a QLabel as well and goes through these checks; the slide picture is left out
    // because its row gives no real alignment.
    if (auto* label = qobject_cast<QLabel*>(control); label && name != QLatin1String("slaytresmi")) {
        QCOMPARE(label->text(), text);
        QCOMPARE(int(label->alignment()), alignment);
        QVERIFY(!label->autoFillBackground()); // transparent
        QCOMPARE(label->textFormat(), Qt::PlainText); // a product name is never taken for markup
        // The price is the one label checked here that must not wrap; it shrinks its font instead,
        // as priceNeverWrapsOrCuts shows.
        QCOMPARE(label->wordWrap(), name != QLatin1String("zolvekfiyati"));
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(box->text(), text);
        QCOMPARE(int(box->alignment()), alignment);
        QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
    }
    // The role is asked of the control because a label and a line edit may draw their text with
    // different palette roles.
    if (colour.isValid())
        QCOMPARE(control->palette().color(control->foregroundRole()), colour);
    if (!family.isEmpty()) {
        // QFontInfo names the face that font matching really found; the font's own family would
        // only repeat what was asked for.
        const QFontInfo used(control->font());
        QVERIFY2(acceptedFamilies(family).contains(used.family(), Qt::CaseInsensitive),
                 qPrintable(used.family()));
        QVERIFY(control->font().bold());
        QVERIFY(!control->font().italic());
        // Points become pixels at 96 per inch, a factor of 4/3: 11.25 points are 15 pixels and
        // 99.75 are 133.
        QCOMPARE(control->font().pixelSize(), int(std::lround(points * 4 / 3)));
    }
}

void WindowLayoutTest::stacking() {
    WindowUnderTest w(folder_.path());
    QVERIFY(w.show());
    // Qt keeps child widgets in stacking order with the topmost last, so the list reads from back
    // to front. Timers and other children that are not widgets are passed over, since they would
    // disturb the comparison.
    const auto names = [](const QWidget* container) {
        QStringList backToFront;
        for (const QObject* child : container->children())
            if (child->isWidgetType())
                backToFront << child->objectName();
        return backToFront;
    };
    // The slideshow is last and so lies over the price-check panel; the order in which the two are
    // created or raised matters.
    QCOMPARE(names(&w.window()), (QStringList{"zolvekframe", "slaytframe"}));
    QCOMPARE(names(w.control<QWidget>("zolvekframe")),
             (QStringList{"Label3", "zolvekfiyati", "zolvekurunadi", "basla", "zolvekbarkodu"}));
    QCOMPARE(names(w.control<QWidget>("slaytframe")), (QStringList{"say", "slaytresmi"}));
    QVERIFY(w.control<QWidget>("slaytframe")->autoFillBackground()); // covers what lies behind
    QVERIFY(w.control<QWidget>("zolvekframe")->autoFillBackground());
    // ActiveResize1 is missing from the frame's widgets above, so it is looked up as a plain
    // QObject and only its parent is checked.
    QCOMPARE(w.control<QObject>("ActiveResize1")->parent()->objectName(), QStringLiteral("zolvekframe"));
}

// The window is built directly and not shown, so both timers have to be running from construction
// on, without waiting for a first activation.
void WindowLayoutTest::timers() {
    zolvek::window::PriceCheckWindow window(folder_.path(), [] {});
    const auto* idle = window.findChild<QTimer*>(QStringLiteral("slaytbaslama"));
    const auto* slide = window.findChild<QTimer*>(QStringLiteral("slaytzamani"));
    QVERIFY(idle && slide);
    QCOMPARE(idle->parent()->objectName(), QStringLiteral("zolvekframe"));
    QCOMPARE(slide->parent()->objectName(), QStringLiteral("slaytframe"));
    // Intervals are in milliseconds: one second for the idle counter's timer, five for the slides.
    QCOMPARE(idle->interval(), 1000);
    QCOMPARE(slide->interval(), 5000);
    QVERIFY(idle->isActive());
    QVERIFY(slide->isActive());
}

// The portrait row is the one where the width gives the smaller ratio, 768 / 619 = 1.24 against
// 1024 / 386 = 2.65, so it catches fonts scaled by height alone.
void WindowLayoutTest::scaledLayout_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << designSize;
    QTest::newRow("1920 x 1080") << fullHd;
    QTest::newRow("1366 x 768") << QSize(1366, 768);
    QTest::newRow("portrait 768 x 1024") << QSize(768, 1024);
}

void WindowLayoutTest::scaledLayout() {
    QFETCH(QSize, size);
    WindowUnderTest w(folder_.path());
    // Shown at another size first: every later size change scales from the design again.
    QVERIFY(w.show(QSize(800, 600)));
    w.window().resize(size);
    // A window manager may apply the new size later, so the size is waited for before any geometry
    // is read.
    QTRY_COMPARE(w.window().size(), size);

    // Places stretch separately in each direction, so the layout fills the window even when the
    // proportions differ from the design's.
    const double rx = size.width() / 619.0;
    const double ry = size.height() / 386.0;
    const struct {
        const char* name;
        Design design;
        // Zero marks a control whose font is not checked.
        double points;
    } expected[] = {
        {"slaytframe", {0, 0, 9375, 5895}, 0},
        {"slaytresmi", {0, 0, 9240, 5955}, 0},
        {"say", {2400, 240, 855, 375}, 0},
        {"zolvekframe", {0, 0, 9375, 5895}, 11.25},
        {"zolvekbarkodu", {120, 1080, 8955, 645}, 24},
        {"basla", {8040, 0, 975, 375}, 8.25},
        {"zolvekurunadi", {120, 1800, 9015, 1695}, 26.25},
        {"zolvekfiyati", {1440, 3240, 5895, 2415}, 99.75},
        {"Label3", {240, 600, 8895, 375}, 18},
    };
    for (const auto& e : expected) {
        const auto* control = w.control<QWidget>(e.name);
        QCOMPARE(control->geometry(), scaled(e.design, rx, ry));
        // Fonts follow the smaller ratio so that text does not outgrow its box in the tighter
        // direction. At 1366 x 768 the ratios are 2.21 and 1.99, and the barcode's 32 pixels
        // become 64.
        if (e.points > 0)
            QCOMPARE(control->font().pixelSize(), int(std::lround(e.points * 4 / 3 * std::min(rx, ry))));
    }
    // The panels are 625 x 393 in a design window of 619 x 386, so they reach past its right and
    // lower edges and leave no gap when scaled.
    for (const char* panel : {"slaytframe", "zolvekframe"})
        QVERIFY(w.control<QWidget>(panel)->geometry().contains(w.window().rect()));
}

void WindowLayoutTest::titledFrame() {
    WindowUnderTest w(folder_.path());
    QVERIFY(w.show());
    auto* frame = w.control<zolvek::window::TitledFrame>("zolvekframe");
    QCOMPARE(frame->caption(), QStringLiteral("ZOLVEK"));
    // 550 twips are 36.67 pixels, rounded to 37.
    QCOMPARE(frame->titleRect(), QRect(0, 0, 625, 37)); // 550 of 5895 twips

    const QImage image = frame->grab().toImage();
    QCOMPARE(image.pixelColor(300, 20), QColor(0x40, 0x40, 0x40)); // band, between caption and counter
    QCOMPARE(image.pixelColor(300, 0), QColor(Qt::white));         // border
    QCOMPARE(image.pixelColor(0, 200), QColor(Qt::white));
    QCOMPARE(image.pixelColor(300, 200), frame->palette().color(QPalette::Window)); // surface below the band
    // The caption: white ink in the band's left part.
    int captionInk = 0;
    // The area stays inside the band and clear of the white border, which would otherwise count as
    // caption; the counter begins at x = 536, far to the right. Each comparison adds 0 or 1.
    for (int y = 2; y < 35; ++y)
        for (int x = 2; x < 150; ++x)
            captionInk += qGray(image.pixel(x, y)) > 200;
    QVERIFY(captionInk > 50);
    // The idle counter lies in the band, below the border, and the prompt just below the band.
    QVERIFY(frame->titleRect().contains(w.control<QWidget>("basla")->geometry().center()));
    QVERIFY(w.control<QWidget>("Label3")->y() >= frame->titleRect().bottom());
}

// Only the short price fits at the full font size; the longer ones have to be shrunk at both
// window sizes.
void WindowLayoutTest::priceNeverWrapsOrCuts_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("fitsInFullSize");

    for (const QSize& size : {designSize, fullHd}) {
        const QByteArray at = size == designSize ? " at design size" : " at 1920 x 1080";
        QTest::newRow(("0,00" + at).constData()) << size << QStringLiteral("0,00") << true;
        QTest::newRow(("1.234,50" + at).constData()) << size << QStringLiteral("1.234,50") << false;
        QTest::newRow(("12.345.678,90" + at).constData()) << size << QStringLiteral("12.345.678,90") << false;
    }
}

void WindowLayoutTest::priceNeverWrapsOrCuts() {
    QFETCH(QSize, size);
    QFETCH(QString, price);
    QFETCH(bool, fitsInFullSize);

    WindowUnderTest w(folder_.path());
    QVERIFY(w.show(size));
    auto* label = w.control<zolvek::window::PriceLabel>("zolvekfiyati");
    label->setText(price);

    const int full = int(std::lround(99.75 * 4 / 3 * std::min(size.width() / 619.0, size.height() / 386.0)));
    // The label's own font stays at the scaled design size, 133 pixels at the design size and 372
    // at 1920 x 1080. The shrinking shows only in fittedFont(), so a long price leaves no small
    // font behind for the next one.
    QCOMPARE(label->font().pixelSize(), full);
    const QFont fitted = label->fittedFont();
    // Measures the price in the fitted face at a given pixel size, so the full, the chosen and the
    // next larger size can be compared on the same terms.
    const auto width = [&](int pixels) {
        QFont f = fitted;
        f.setPixelSize(pixels);
        return QFontMetrics(f).horizontalAdvance(price);
    };
    // Checks the row's own assumption against the font in use; a face of other widths fails here
    // rather than sending the test down the wrong branch.
    QCOMPARE(width(full) <= label->width(), fitsInFullSize);
    if (fitsInFullSize) {
        QCOMPARE(fitted.pixelSize(), full);
    } else {
        QVERIFY(width(fitted.pixelSize()) <= label->width());
        QVERIFY(width(fitted.pixelSize() + 1) > label->width()); // the largest size that fits
    }

    // Drawn: one line, whole, with room on both sides.
    const QImage image = label->grab().toImage();
    const QRect ink = inkBounds(image);
    QVERIFY(!ink.isEmpty());
    QCOMPARE(inkLines(image), 1);
    // Ink in the first or last column would mean a digit cut at the label's edge.
    QVERIFY2(ink.left() > 0 && ink.right() < image.width() - 1, qPrintable(QString::number(ink.left())));
    QVERIFY(ink.bottom() < image.height() - 1);
    // Ink is a little narrower than the advance width because of the space beside the outer
    // digits. Less than 80 percent of it would mean that part of the price was not drawn.
    QVERIFY(ink.width() >= width(fitted.pixelSize()) * 8 / 10);
}

// The name keeps its font size, wraps and loses what does not fit, unlike the price, which shrinks
// to stay whole.
void WindowLayoutTest::longNameWrapsAndIsCut() {
    WindowUnderTest w(folder_.path());
    QVERIFY(w.show());
    auto* name = w.control<QLabel>("zolvekurunadi");
    name->setText(
        QStringLiteral("ÇOK UZUN BİR ÜRÜN ADI: ŞEKERSİZ ÇİKOLATALI GOFRET, DÖRT PAKETLİK AİLE BOYU, "
                       "YENİ AMBALAJDA İKİ ADET HEDİYELİ ÖZEL SERİ"));
    // Makes sure the text really is too long for the label in the font in use; otherwise the
    // checks below would show nothing about cutting.
    QVERIFY(name->heightForWidth(name->width()) > name->height()); // more lines than fit
    const QImage image = name->grab().toImage();
    QVERIFY(inkLines(image) >= 2);
    QCOMPARE(image.size(), name->size()); // what does not fit is cut at the label's edge
    // The text starts at the top, so ink within one line height of the lower edge shows that the
    // lines fill the label down to where they are cut.
    QVERIFY(inkBounds(image).bottom() >= image.height() - QFontMetrics(name->font()).height());
}

// Uses the window's own full-screen call in place of the helper's show(), since the size has to
// come from the screen and not from the test.
void WindowLayoutTest::coversTheScreen() {
    WindowUnderTest w(folder_.path());
    w.window().showOnWholeScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Full screen may be granted only after the window is exposed, so the geometry is polled; the
    // checks below rely on it having arrived.
    QTRY_COMPARE(w.window().geometry(), screen);
    QVERIFY(w.window().isFullScreen());
    QVERIFY(w.control<QWidget>("slaytframe")->geometry().contains(w.window().rect()));
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_windowlayout.moc"
