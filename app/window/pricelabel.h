#pragma once

// The price label: its text always on one line and whole, centred at the top, in the label's
// font or, when that is too wide, in the largest smaller size that fits the label's width.
// (Wrapping would show "1.234,50" as "1.", a wrong price.)

#include <QLabel>

namespace zolvek::window {

class PriceLabel : public QLabel {
    Q_OBJECT
public:
    explicit PriceLabel(QWidget* parent = nullptr);

    // The font the text is drawn in at the label's present size and text.
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zolvek::window
