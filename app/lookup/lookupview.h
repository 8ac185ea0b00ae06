#pragma once

// The controls the look-up reads and sets: the barcode box and the name and price labels.
// The window implements it over its widgets; the installation check over plain texts.

#include <QString>

namespace zolvek::lookup {

class LookupView {
public:
    virtual ~LookupView() = default;

    virtual QString barcodeText() const = 0;
    // Runs the barcode box's change handler at once when the text changes.
    virtual void setBarcodeText(const QString& text) = 0;
    virtual void setNameCaption(const QString& text) = 0;
    virtual void setPriceCaption(const QString& text) = 0;
    virtual void focusBarcode() = 0;
};

} // namespace zolvek::lookup
