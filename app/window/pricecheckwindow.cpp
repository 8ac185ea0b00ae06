#include "pricecheckwindow.h"

#include "activeresize.h"
#include "ayarlarkayit.h"
#include "barcodebox.h"
#include "fonts.h"
#include "pricelabel.h"
#include "programfolder.h"
#include "scanlog.h"
#include "serialscanner.h"
#include "slideloader.h"
#include "slideshow.h"
#include "titledframe.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <initializer_list>
#include <limits>

namespace zolvek::window {

namespace {

// Shared by both panels, in twips, so the one in front covers the other exactly.
constexpr TwipsRect panelRect{0, 0, 9375, 5895};

// Labels keep their size, have no border and a transparent background; text starts at the top.
QLabel* makeLabel(QLabel* label, const QString& name, const QString& caption, Qt::Alignment alignment,
                  const QColor& colour) {
    label->setObjectName(name);
    label->setText(caption);
    // Keeps a caption that contains markup characters literal instead of rendering it as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(true);
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Children are created in any order; this puts them front to back as listed.
void stackFrontToBack(std::initializer_list<QWidget*> frontToBack) {
    // raise() puts a widget on top of its siblings, so going from last to first leaves the first
    // one in front: for {a, b}, b is raised, then a above it.
    for (auto it = std::rbegin(frontToBack); it != std::rend(frontToBack); ++it)
        (*it)->raise();
}

} // namespace

PriceCheckWindow::PriceCheckWindow(const QString& programFolder, std::function<void()> endProgram)
    : programFolder_(programFolder), endProgram_(std::move(endProgram)) {
    setObjectName(QStringLiteral("zolvek"));
    setWindowTitle(QStringLiteral("Form1"));
    // Borderless; a tool window gets no task-bar button.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    resize(designClientWidth / static_cast<int>(twipsPerPixel),
           designClientHeight / static_cast<int>(twipsPerPixel));

    createPriceCheckPanel();
    createSlideshowPanel();
    stackFrontToBack({slaytframe_, zolvekframe_});
    startTimers();
    startSerialScanner();
}

void PriceCheckWindow::createSlideshowPanel() {
    slaytframe_ = new QFrame(this);
    slaytframe_->setObjectName(QStringLiteral("slaytframe"));
    slaytframe_->setFrameShape(QFrame::NoFrame);
    slaytframe_->setAutoFillBackground(true);
    activeResize1_->add(slaytframe_, panelRect);

    slaytresmi_ = new QLabel(slaytframe_);
    slaytresmi_->setObjectName(QStringLiteral("slaytresmi"));
    slaytresmi_->setScaledContents(true);
    activeResize1_->add(slaytresmi_, {0, 0, 9240, 5955});
    // A child of the picture control: it goes with the control it fills.
    slideLoader_ = new slideshow::SlideLoader(slaytresmi_, slaytresmi_);

    say_ = makeLabel(new QLabel(slaytframe_), QStringLiteral("say"), QStringLiteral("1"), Qt::AlignLeft,
                     Qt::black);
    say_->hide();
    activeResize1_->add(say_, {2400, 240, 855, 375});

    stackFrontToBack({slaytresmi_, say_});
}

void PriceCheckWindow::createPriceCheckPanel() {
    zolvekframe_ = new TitledFrame(panelRect.height, this);
    zolvekframe_->setObjectName(QStringLiteral("zolvekframe"));
    zolvekframe_->setCaption(QStringLiteral("ZOLVEK"));
    zolvekframe_->setFont(designFont(QStringLiteral("Tahoma"), 11.25));
    zolvekframe_->setTitleColors(QColor(0x40, 0x40, 0x40), QColor(0x40, 0x40, 0x40));
    zolvekframe_->setTitleHeight(550);
    zolvekframe_->setBorderColor(Qt::white);

    activeResize1_ = new ActiveResize(zolvekframe_);
    activeResize1_->setObjectName(QStringLiteral("ActiveResize1"));
    activeResize1_->watch(this);
    // The 11.25 given here is what a resize scales, replacing the pixel size designFont set. The
    // two sizes must stay equal for this and the other controls, or the text changes proportion at
    // the first resize.
    activeResize1_->add(zolvekframe_, panelRect, 11.25);

    zolvekbarkodu_ = new BarcodeBox(zolvekframe_);
    zolvekbarkodu_->setObjectName(QStringLiteral("zolvekbarkodu"));
    zolvekbarkodu_->setAlignment(Qt::AlignCenter);
    // Lifts QLineEdit's default limit of 32767 characters.
    zolvekbarkodu_->setMaxLength(std::numeric_limits<int>::max());
    zolvekbarkodu_->setFont(designFont(QStringLiteral("Tahoma"), 24));
    QPalette boxPalette = zolvekbarkodu_->palette();
    boxPalette.setColor(QPalette::Base, Qt::white);
    boxPalette.setColor(QPalette::Text, Qt::black);
    zolvekbarkodu_->setPalette(boxPalette);
    activeResize1_->add(zolvekbarkodu_, {120, 1080, 8955, 645}, 24);

    basla_ = makeLabel(new QLabel(zolvekframe_), QStringLiteral("basla"), QStringLiteral("1"), Qt::AlignRight,
                       Qt::white);
    basla_->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    activeResize1_->add(basla_, {8040, 0, 975, 375}, 8.25);

    zolvekurunadi_ = makeLabel(new QLabel(zolvekframe_), QStringLiteral("zolvekurunadi"),
                               QStringLiteral("STOK ADI"), Qt::AlignHCenter, Qt::black);
    zolvekurunadi_->setFont(designFont(QStringLiteral("Arial"), 26.25));
    activeResize1_->add(zolvekurunadi_, {120, 1800, 9015, 1695}, 26.25);

    zolvekfiyati_ = new PriceLabel(zolvekframe_);
    // The result is ignored because it is a plain QLabel pointer, while zolvekfiyati_ keeps the
    // PriceLabel type.
    makeLabel(zolvekfiyati_, QStringLiteral("zolvekfiyati"), QStringLiteral("0,00"), Qt::AlignHCenter,
              Qt::black);
    // Undoes the wrapping makeLabel turned on, so a price is not broken over lines.
    zolvekfiyati_->setWordWrap(false);
    zolvekfiyati_->setFont(designFont(QStringLiteral("Arial"), 99.75));
    activeResize1_->add(zolvekfiyati_, {1440, 3240, 5895, 2415}, 99.75);

    label3_ = makeLabel(new QLabel(zolvekframe_), QStringLiteral("Label3"),
                        QStringLiteral("ÜRÜN BARKODU OKUTUN"), Qt::AlignHCenter, Qt::black);
    label3_->setFont(designFont(QStringLiteral("Calibri"), 18));
    activeResize1_->add(label3_, {240, 600, 8895, 375}, 18);

    // The order shows where boxes overlap: the name label ends at 1800 + 1695 = 3495 twips and the
    // price starts at 3240, so for 255 twips the name lies in front.
    stackFrontToBack({zolvekbarkodu_, basla_, zolvekurunadi_, zolvekfiyati_, label3_});

    zolvekbarkodu_->setKeyDownHandler([this](int key) { return keyDownHandler(key); });
    // changeHandler hides slaytframe_, which does not exist yet at this point, so the box's text
    // must not change before createSlideshowPanel has run.
    connect(zolvekbarkodu_, &QLineEdit::textChanged, this, [this] { changeHandler(); });
}

void PriceCheckWindow::startTimers() {
    slaytbaslama_ = new QTimer(zolvekframe_);
    slaytbaslama_->setObjectName(QStringLiteral("slaytbaslama"));
    slaytbaslama_->setInterval(1000);
    connect(slaytbaslama_, &QTimer::timeout, this, [this] { slideshow::idleTick(basla_, slaytframe_); });

    slaytzamani_ = new QTimer(slaytframe_);
    slaytzamani_->setObjectName(QStringLiteral("slaytzamani"));
    slaytzamani_->setInterval(5000);
    connect(slaytzamani_, &QTimer::timeout, this,
            [this] { slideshow::slideTick(say_, slaytresmi_, zolvekbarkodu_, programFolder_, slideLoader_); });

    slaytbaslama_->start();
    slaytzamani_->start();
}

void PriceCheckWindow::startSerialScanner() {
    // Read again at every opening, so that a scanner named anew is used from its next plugging in.
    const QString settingsFile = programPath(programFolder_, QStringLiteral("\\QEL.dll"));
    auto* scanner = new scanner::SerialScanner(
        [settingsFile] {
            return ayarlarkayit::ReadSetting(QStringLiteral("ayar"), QStringLiteral("tarayici"), settingsFile);
        },
        [](const QString& device, const QString& event, const QString& reason) {
            lookup::writeScanLogLine(lookup::scannerLogLine(device, event, reason));
        },
        std::chrono::seconds(1), this);
    scanner->setObjectName(QStringLiteral("tarayici"));
    connect(scanner, &scanner::SerialScanner::scanned, this, &PriceCheckWindow::scanLine);
    scanner->start();
}

void PriceCheckWindow::showOnWholeScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
    showFullScreen();
    raise();
    activateWindow();
}

void PriceCheckWindow::showEvent(QShowEvent* event) {
    // Runs before the window first appears, once the layout has its screen size, so the first
    // slide is decoded at the size it is shown at.
    if (!loaded_ && !event->spontaneous()) {
        // Later shows must not run loadHandler again: it would put slide 1 over the current
        // picture and set the idle count back to 11. Spontaneous show events come from the window
        // system, as when a minimised window is restored.
        loaded_ = true;
        loadHandler();
    }
    QWidget::showEvent(event);
}

void PriceCheckWindow::closeEvent(QCloseEvent* event) {
    // Alt+F4, WM_DELETE_WINDOW, a compositor closing its clients or close(): the window closes and
    // the program ends as after Space. Qt alone would only hide a tool window and keep running.
    event->accept();
    // The event is accepted first, so the window still closes if the callback returns.
    endProgram_();
}

bool PriceCheckWindow::event(QEvent* event) {
    // The base class deals with the activation first, so the focus set by activationHandler comes
    // after it. Only the first activation counts; later ones leave focus and positions alone.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        activationHandler();
    }
    return handled;
}

} // namespace zolvek::window
