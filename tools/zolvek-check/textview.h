#pragma once

// The barcode box and the name and price labels as plain texts, for running the window's own
// look-up without a window.

#include "lookupview.h"

namespace zolvek::check {

class TextView : public lookup::LookupView {
public:
    explicit TextView(const QString& barcode) : barcode_(barcode) {}
    QString barcodeText() const override { return barcode_; }
    void setBarcodeText(const QString& text) override { barcode_ = text; }
    void setNameCaption(const QString& text) override { name = text; }
    void setPriceCaption(const QString& text) override { price = text; }
    void focusBarcode() override {}

    QString name;
    QString price;

private:
    QString barcode_;
};

} // namespace zolvek::check
