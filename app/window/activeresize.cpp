/*
 * Turns each resize of the watched window into two ratios and applies them to the registered
 * controls. Sizes are computed afresh from the stored design values, so rounding does not build up
 * over repeated resizes.
 */
#include "activeresize.h"

#include <QEvent>
#include <algorithm>

namespace zolvek::window {

ActiveResize::ActiveResize(QObject* parent) : QObject(parent) {}

void ActiveResize::watch(QWidget* window) {
    window_ = window;
    window->installEventFilter(this);
}

void ActiveResize::add(QWidget* control, const TwipsRect& design, std::optional<double> fontPoints) {
    controls_.append({control, design, fontPoints});
    // Placed at once with the latest ratios; the font is not scaled until the next resize.
    control->setGeometry(scaledRect(design, xRatio_, yRatio_));
}

bool ActiveResize::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize)
        apply(window_->size());
    return QObject::eventFilter(watched, event);
}

void ActiveResize::apply(const QSize& clientSize) {
    // A zero side would give a zero ratio, so the previous ratios stay in force.
    if (clientSize.isEmpty())
        return;
    xRatio_ = clientSize.width() * twipsPerPixel / designClientWidth;
    yRatio_ = clientSize.height() * twipsPerPixel / designClientHeight;
    const double fontRatio = std::min(xRatio_, yRatio_);
    for (const Control& control : std::as_const(controls_)) {
        // The QPointer is null once the control has been destroyed.
        if (!control.widget)
            continue;
        control.widget->setGeometry(scaledRect(control.design, xRatio_, yRatio_));
        if (control.fontPoints) {
            QFont font = control.widget->font();
            font.setPixelSize(scaledFontPixels(*control.fontPoints, fontRatio));
            control.widget->setFont(font);
        }
    }
}

} // namespace zolvek::window
