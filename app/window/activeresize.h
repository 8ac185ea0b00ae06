#pragma once

// The resize layer: whenever the watched window changes size, every registered control's place
// and size are scaled from the design client area to the window's, each axis by its own ratio,
// and its font by the smaller ratio.

#include "twips.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace zolvek::window {

class ActiveResize : public QObject {
    Q_OBJECT
public:
    explicit ActiveResize(QObject* parent = nullptr);

    void watch(QWidget* window);
    // fontPoints: the control's design font size; nullopt leaves its font alone.
    void add(QWidget* control, const TwipsRect& design, std::optional<double> fontPoints = std::nullopt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QPointer<QWidget> widget;
        TwipsRect design;
        std::optional<double> fontPoints;
    };

    void apply(const QSize& clientSize);

    QPointer<QWidget> window_;
    QList<Control> controls_;
    double xRatio_ = 1.0;
    double yRatio_ = 1.0;
};

} // namespace zolvek::window
