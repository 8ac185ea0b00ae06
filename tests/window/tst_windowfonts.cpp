// The window's texts as drawn: bold ink where the layout asks for bold type, and digits of the
// height that the asked pixel size gives, at the design size and scaled to real screens.

#include "titledframe.h"
#include "windowundertest.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

const QSize laptop(1366, 768);
const QSize fullHd(1920, 1080);

QByteArray sizeName(const QSize& size) {
    return size == designSize ? "design size"
                              : QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
}

// The ink of a crop: the pixels far from its most common colour, which is its background.
struct Ink {
    int pixels = 0;
    QRect bounds;
};

Ink inkOf(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), background = it.key();
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 80) {
                ++ink.pixels;
                ink.bounds |= QRect(x, y, 1, 1);
            }
    return ink;
}

// The window shown at a size with the price-check panel uncovered and the control showing the
// text; the control's area as drawn in the window, inside the panel's border (for the titled
// frame: the left part of its title band, where the caption is).
class ShownText {
public:
    ShownText(const QString& folder, const QSize& size, const char* name, const QString& text)
        : window_(folder), size_(size) {
        shown_ = window_.show(size);
        QTest::keyClick(window_.control<QWidget>("zolvekbarkodu"), Qt::Key_Shift); // hides the slideshow
        control_ = window_.control<QWidget>(name);
        if (auto* label = qobject_cast<QLabel*>(control_))
            label->setText(text);
        else if (auto* box = qobject_cast<QLineEdit*>(control_))
            box->setText(text);
        window_.control<QWidget>("zolvekbarkodu")->clearFocus(); // no text cursor in the box's ink
    }

    bool isShown() { return shown_ && control_ && window_.window().size() == size_; }
    QWidget* control() const { return control_; }

    QImage drawn() {
        const QImage image = window_.window().grab().toImage();
        QRect area(control_->mapTo(&window_.window(), QPoint(0, 0)), control_->size());
        if (auto* frame = qobject_cast<zolvek::window::TitledFrame*>(control_)) {
            const QRect band = frame->titleRect();
            area = QRect(0, 0, band.width() * 8 / 10, band.height());
        } else if (qobject_cast<QLineEdit*>(control_)) {
            area.adjust(4, 4, -4, -4); // inside the box's own frame
        }
        return image.copy(area.intersected(window_.window().rect().adjusted(1, 1, -1, -1)));
    }

private:
    WindowUnderTest window_;
    QSize size_;
    bool shown_ = false;
    QWidget* control_ = nullptr;
};

} // namespace

class WindowFontsTest : public QObject {
    Q_OBJECT
private slots:
    void boldInk_data();
    void boldInk();
    void digitHeight_data();
    void digitHeight();

private:
    QTemporaryDir folder_;
};

void WindowFontsTest::boldInk_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const struct {
        const char* name;
        const char* text;
    } controls[] = {
        {"zolvekframe", "ZOLVEK"},     {"zolvekbarkodu", "8690504012345"}, {"basla", "10"},
        {"zolvekurunadi", "STOK ADI"}, {"zolvekfiyati", "0,00"},           {"Label3", "ÜRÜN BARKODU OKUTUN"},
    };
    for (const QSize& size : {designSize, laptop}) {
        for (const auto& c : controls)
            QTest::addRow("%s at %s", c.name, sizeName(size).constData())
                << size << QString::fromLatin1(c.name) << QString::fromUtf8(c.text);
    }
}

// Bold type draws clearly more ink than the regular weight of the same face and size.
void WindowFontsTest::boldInk() {
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QFETCH(QString, text);
    ShownText shown(folder_.path(), size, qPrintable(name), text);
    QVERIFY(shown.isShown());
    const Ink bold = inkOf(shown.drawn());

    QFont regular = shown.control()->font();
    regular.setWeight(QFont::Normal);
    shown.control()->setFont(regular);
    const Ink plain = inkOf(shown.drawn());

    QVERIFY(plain.pixels > 0);
    QVERIFY2(bold.pixels * 100 > plain.pixels * 115,
             qPrintable(QStringLiteral("bold ink %1, regular ink %2").arg(bold.pixels).arg(plain.pixels)));
}

void WindowFontsTest::digitHeight_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");
    for (const QSize& size : {designSize, laptop, fullHd}) {
        const QByteArray at = " at " + sizeName(size);
        QTest::newRow(("idle counter" + at).constData()) << size << "basla"
                                                         << "10" << 8.25;
        QTest::newRow(("barcode" + at).constData()) << size << "zolvekbarkodu"
                                                    << "8690504012345" << 24.0;
        QTest::newRow(("title" + at).constData()) << size << "zolvekframe"
                                                  << "ZOLVEK" << 11.25;
    }
}

// Digits and capitals of the sans faces stand about 0.7 of the pixel size tall; a face that
// draws another size than the one asked for misses that by far.
void WindowFontsTest::digitHeight() {
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(double, points);
    ShownText shown(folder_.path(), size, qPrintable(name), text);
    QVERIFY(shown.isShown());

    const double ratio = std::min(size.width() / 619.0, size.height() / 386.0);
    const auto asked = static_cast<double>(std::lround(points * 4 / 3 * ratio));
    const int height = inkOf(shown.drawn()).bounds.height();
    QVERIFY2(height >= 0.6 * asked && height <= 0.9 * asked,
             qPrintable(QStringLiteral("%1 px tall, asked for %2 px").arg(height).arg(asked)));
}

QTEST_MAIN(WindowFontsTest)
#include "tst_windowfonts.moc"
