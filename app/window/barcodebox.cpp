#include "barcodebox.h"

#include <QKeyEvent>

namespace zolvek::window {

BarcodeBox::BarcodeBox(QWidget* parent) : QLineEdit(parent) {}

void BarcodeBox::setKeyDownHandler(KeyDownHandler handler) {
    keyDown_ = std::move(handler);
}

bool BarcodeBox::event(QEvent* event) {
    // Caught here rather than in keyPressEvent, which never sees Tab and Backtab.
    if (event->type() == QEvent::KeyPress && keyDown_ && keyDown_(static_cast<QKeyEvent*>(event)->key())) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

} // namespace zolvek::window
