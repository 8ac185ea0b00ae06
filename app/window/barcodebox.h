#pragma once

// The barcode box: a one-line text box whose key-down handler sees every key, Tab included,
// before the key's character reaches the text.

#include <QLineEdit>
#include <functional>

namespace zolvek::window {

class BarcodeBox : public QLineEdit {
    Q_OBJECT
public:
    // Returns true when the key is used up and must not reach the text.
    using KeyDownHandler = std::function<bool(int key)>;

    explicit BarcodeBox(QWidget* parent = nullptr);
    void setKeyDownHandler(KeyDownHandler handler);

protected:
    bool event(QEvent* event) override;

private:
    KeyDownHandler keyDown_;
};

} // namespace zolvek::window
