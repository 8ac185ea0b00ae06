#include "ayarlarkayit.h"

#include <QWidget>
#include <QWindow>

namespace ayarlarkayit {

namespace {

// The stay-on-top state is set on the platform window, which Qt passes on to the window system
// without moving, resizing or hiding the window (QWidget::setWindowFlag would hide a shown one).
// The widget's own flags follow, so that the state survives the platform window being made anew.
void setStaysOnTop(QWidget* window, bool on) {
    if (window == nullptr || !window->isWindow())
        return;      // only windows have a place in the stacking order
    window->winId(); // the platform window exists from here on, shown or not
    window->overrideWindowFlags(window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
    window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, on);
}

} // namespace

void MakeTopMost(QWidget* window) {
    setStaysOnTop(window, true);
}

void MakeNotTopMost(QWidget* window) {
    setStaysOnTop(window, false);
}

} // namespace ayarlarkayit
