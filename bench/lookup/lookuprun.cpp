/*
 * Runs the window's look-up code without a window, by giving it a view that keeps the captions as
 * strings. The captions arrive through the setters, while found comes from the report afterwards.
 */
#include "lookuprun.h"

#include "lookup.h"
#include "lookupview.h"

namespace {

// The barcode box and the two labels as plain texts.
class TextView : public zolvek::lookup::LookupView {
public:
    explicit TextView(QString barcode) : barcode_(std::move(barcode)) {}

    QString barcodeText() const override { return barcode_; }
    void setBarcodeText(const QString& text) override { barcode_ = text; }
    void setNameCaption(const QString& text) override { answer.name = text; }
    void setPriceCaption(const QString& text) override { answer.price = text; }
    void focusBarcode() override {}

    LookupAnswer answer;

private:
    QString barcode_;
};

} // namespace

std::optional<LookupAnswer> runLookup(const QString& programFolder, const QString& barcode) {
    TextView view(barcode);
    const zolvek::lookup::LookupReport report = zolvek::lookup::runLookup(view, programFolder);
    // Only a failed step gives nullopt; a barcode that is not in the table is an answer with found
    // false.
    if (report.stage != zolvek::lookup::Stage::None)
        return std::nullopt;
    view.answer.found = report.found;
    return view.answer;
}
