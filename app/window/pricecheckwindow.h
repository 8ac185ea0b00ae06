#pragma once

// The window zolvek: the price-check panel zolvekframe (prompt, barcode box, name and price
// labels, idle counter) and, in front of it, the slideshow panel slaytframe, both covering the
// window, scaled to its size by ActiveResize1. Every control carries its name as object name.

#include <QString>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QTimer;

namespace zolvek::slideshow {
class SlideLoader;
}

namespace zolvek::window {

class ActiveResize;
class BarcodeBox;
class PriceLabel;
class TitledFrame;

class PriceCheckWindow : public QWidget {
    Q_OBJECT
public:
    // endProgram runs for the Space key and for a close request; it normally never returns.
    explicit PriceCheckWindow(const QString& programFolder, std::function<void()> endProgram);

    // A whole barcode from the serial scanner: handled as the barcode typed into the box (over
    // what the box holds) and Enter.
    void scanLine(const QString& barcode);

    // Covers the screen it is on and takes the keyboard focus, with or without a window manager.
    void showOnWholeScreen();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createSlideshowPanel();
    void createPriceCheckPanel();
    void startTimers();
    void startSerialScanner();

    void loadHandler();
    void activationHandler();
    void changeHandler();
    bool keyDownHandler(int key);
    void idleReset();

    QString programFolder_;
    std::function<void()> endProgram_;
    bool loaded_ = false;
    bool activated_ = false;

    QFrame* slaytframe_ = nullptr;
    QTimer* slaytzamani_ = nullptr;
    QLabel* slaytresmi_ = nullptr;
    // Decodes the slides off the window's thread, so that no slide holds up a scan.
    slideshow::SlideLoader* slideLoader_ = nullptr;
    QLabel* say_ = nullptr;
    TitledFrame* zolvekframe_ = nullptr;
    QTimer* slaytbaslama_ = nullptr;
    ActiveResize* activeResize1_ = nullptr;
    BarcodeBox* zolvekbarkodu_ = nullptr;
    QLabel* basla_ = nullptr;
    QLabel* zolvekurunadi_ = nullptr;
    PriceLabel* zolvekfiyati_ = nullptr;
    QLabel* label3_ = nullptr;
};

} // namespace zolvek::window
