/*
 * Paints the label's text by hand instead of leaving it to QLabel. Each paint asks fittedFont()
 * for a font measured against the present contents rectangle, so no fitted size is stored that
 * could go stale when the text, font or width changes.
 */
#include "pricelabel.h"

#include <QPainter>
#include <algorithm>

namespace zolvek::window {

namespace {

int inkWidth(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
}

} // namespace

PriceLabel::PriceLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(false);
}

QFont PriceLabel::fittedFont() const {
    QFont font = this->font();
    const int available = contentsRect().width();
    if (inkWidth(font, text()) <= available)
        return font;
    // Largest pixel size below the label's own that fits; text width grows with the size.
    int low = 1;
    int high = std::max(1, font.pixelSize() - 1);
    while (low < high) {
        // Rounded up so that the search ends: with low 4 and high 5, rounding down would try 4
        // again and again.
        const int middle = (low + high + 1) / 2;
        font.setPixelSize(middle);
        if (inkWidth(font, text()) <= available)
            low = middle;
        else
            high = middle - 1;
    }
    // Set again because the last size tried may have been too wide; 1 is returned even if it does
    // not fit.
    font.setPixelSize(low);
    return font;
}

void PriceLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(fittedFont());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
}

} // namespace zolvek::window
