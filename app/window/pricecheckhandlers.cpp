// The window's four handlers and the idle reset, in the order the user meets them.

#include "barcodebox.h"
#include "lookup.h"
#include "pricecheckwindow.h"
#include "pricelabel.h"
#include "programfolder.h"
#include "scanlog.h"
#include "slideshow.h"

#include <QFrame>
#include <QLabel>

namespace zolvek::window {

namespace {

// The look-up works on the controls through this.
class ControlsLookupView : public lookup::LookupView {
public:
    ControlsLookupView(BarcodeBox* box, QLabel* name, QLabel* price)
        : box_(box), name_(name), price_(price) {}

    QString barcodeText() const override { return box_->text(); }
    // A text that differs from the present one emits textChanged, so changeHandler also runs
    // during a look-up.
    void setBarcodeText(const QString& text) override { box_->setText(text); }
    void setNameCaption(const QString& text) override { name_->setText(text); }
    void setPriceCaption(const QString& text) override { price_->setText(text); }
    void focusBarcode() override { box_->setFocus(); }

private:
    BarcodeBox* box_;
    QLabel* name_;
    QLabel* price_;
};

} // namespace

void PriceCheckWindow::loadHandler() {
    // The slideshow panel is up from the start; 11 is past the idle limit of 10, so the counter
    // agrees with that.
    basla_->setText(QStringLiteral("11"));
    slideshow::loadSlide(slaytresmi_, programPath(programFolder_, QStringLiteral("\\slayt\\1.jpg")));
}

void PriceCheckWindow::activationHandler() {
    // Each move sets one coordinate and keeps the other; the pair brings the control to (0, 0) of
    // its parent.
    slaytframe_->move(slaytframe_->x(), 0);
    slaytframe_->move(0, slaytframe_->y());
    slaytresmi_->move(slaytresmi_->x(), 0);
    slaytresmi_->move(0, slaytresmi_->y());
    zolvekbarkodu_->setFocus();
}

void PriceCheckWindow::changeHandler() {
    idleReset();
}

// False lets the key go on to the text box; true uses it up.
bool PriceCheckWindow::keyDownHandler(int key) {
    if (key == Qt::Key_Space) {
        endProgram_();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ControlsLookupView view(zolvekbarkodu_, zolvekurunadi_, zolvekfiyati_);
        // A look-up that did not run skips the idle reset, leaving the panel and counter as they
        // are.
        if (!lookup::runLoggedLookup(view, programFolder_).ran)
            return false;
    }
    idleReset();
    return false;
}

void PriceCheckWindow::scanLine(const QString& barcode) {
    zolvekbarkodu_->setText(barcode);
    keyDownHandler(Qt::Key_Return);
}

void PriceCheckWindow::idleReset() {
    slaytframe_->hide();
    // Counting from 1, about ten one-second ticks pass before the count is above 10 and the
    // slideshow returns.
    basla_->setText(QStringLiteral("1"));
}

} // namespace zolvek::window
