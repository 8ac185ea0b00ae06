#pragma once

// A panel with a coloured title band across its top that carries a caption, and a border. Its
// children lie on its whole surface, measured from its top-left corner with the band included.
// The band keeps its share of the panel's height when the panel is scaled.

#include <QColor>
#include <QString>
#include <QWidget>

namespace zolvek::window {

class TitledFrame : public QWidget {
    Q_OBJECT
public:
    // designHeight and titleHeight in twips: the band is titleHeight/designHeight of the height.
    TitledFrame(int designHeight, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setTitleColors(const QColor& first, const QColor& second);
    void setTitleHeight(int twips);
    void setBorderColor(const QColor& colour);

    // The band as drawn at the panel's present size.
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int designHeight_;
    int titleHeight_ = 0;
    QString caption_;
    QColor titleColor1_;
    QColor titleColor2_;
    QColor borderColor_;
};

} // namespace zolvek::window
