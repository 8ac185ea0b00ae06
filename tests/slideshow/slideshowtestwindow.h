#pragma once

// A bare window with the controls the slideshow works on, under their names, stacked as the
// price checker stacks them: the slideshow panel in front of the price-check panel.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

class SlideshowTestWindow : public QWidget {
public:
    SlideshowTestWindow() {
        resize(320, 200);
        zolvekframe->setGeometry(rect());
        zolvekbarkodu->setGeometry(8, 60, 300, 30);
        somewhereElse->setGeometry(8, 100, 300, 30);
        basla->setGeometry(260, 0, 60, 20);
        basla->setText(QStringLiteral("11"));
        slaytframe->setGeometry(rect());
        slaytresmi->setGeometry(slaytframe->rect());
        slaytresmi->setScaledContents(true);
        say->setText(QStringLiteral("1"));
        say->hide();
        slaytframe->raise();
    }

    QFrame* zolvekframe = new QFrame(this);
    QLineEdit* zolvekbarkodu = new QLineEdit(zolvekframe);
    QLineEdit* somewhereElse = new QLineEdit(zolvekframe);
    QLabel* basla = new QLabel(zolvekframe);
    QFrame* slaytframe = new QFrame(this);
    QLabel* slaytresmi = new QLabel(slaytframe);
    QLabel* say = new QLabel(slaytframe);
};
