/*
 * Draws a panel from stored caption, colours and twips heights. The setters only store a value and
 * ask for a repaint; paintEvent() then takes the band from titleRect(), so drawing and callers
 * share one geometry.
 */
#include "titledframe.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace zolvek::window {

TitledFrame::TitledFrame(int designHeight, QWidget* parent) : QWidget(parent), designHeight_(designHeight) {
    setAutoFillBackground(true);
}

void TitledFrame::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TitledFrame::setTitleColors(const QColor& first, const QColor& second) {
    titleColor1_ = first;
    titleColor2_ = second;
    update();
}

void TitledFrame::setTitleHeight(int twips) {
    titleHeight_ = twips;
    update();
}

void TitledFrame::setBorderColor(const QColor& colour) {
    borderColor_ = colour;
    update();
}

QRect TitledFrame::titleRect() const {
    // Multiplied as doubles and rounded once: at 200 pixels high, a 600 twip title in a 3000 twip
    // design gives 40. designHeight_ must not be 0.
    const auto band =
        static_cast<int>(std::lround(static_cast<double>(height()) * titleHeight_ / designHeight_));
    return QRect(0, 0, width(), band);
}

void TitledFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect band = titleRect();
    QLinearGradient gradient(band.topLeft(), band.topRight());
    gradient.setColorAt(0, titleColor1_);
    gradient.setColorAt(1, titleColor2_);
    painter.fillRect(band, gradient);

    painter.setFont(font());
    painter.setPen(Qt::white);
    const int margin = QFontMetrics(font()).averageCharWidth();
    painter.drawText(band.adjusted(margin, 0, -margin, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);

    // Drawn last so that the border lies over the band's edges.
    painter.setPen(borderColor_);
    painter.setBrush(Qt::NoBrush);
    // One pixel less each way, because drawRect's outline reaches one pixel beyond the rectangle's
    // width and height and would be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace zolvek::window
