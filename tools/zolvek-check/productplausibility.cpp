#include "productplausibility.h"

#include <cstdlib>
#include <string>

namespace zolvek::check {

namespace {

// The price a value holds, as the window reads it: a number, or text of a number.
double priceOf(const jet::Value& v) {
    switch (v.kind) {
    case jet::Value::Kind::Double:
        return v.number;
    case jet::Value::Kind::Exact:
        return std::strtod(v.exact.c_str(), nullptr);
    case jet::Value::Kind::Text: {
        std::string text;
        for (char16_t c : v.text)
            text.push_back(c == u',' ? '.' : c < 0x80 ? char(c) : '?');
        return std::strtod(text.c_str(), nullptr);
    }
    default:
        return 0;
    }
}

bool empty(const jet::Value& v) {
    return v.isNull() || (v.kind == jet::Value::Kind::Text && v.text.empty()) ||
           (v.kind == jet::Value::Kind::Exact && v.exact.empty());
}

} // namespace

void ProductTally::add(const jet::Value& barcode, const jet::Value& name, const jet::Value& price) {
    ++rows;
    noBarcode += empty(barcode);
    noName += name.kind != jet::Value::Kind::Text; // null, or a name read as no text at all
    const double p = priceOf(price);
    pricesShown += p >= kLeastPrice && p <= kPriceBeyondAny;
}

Implausible implausibleProducts(const ProductTally& tally) {
    if (tally.rows == 0)
        return Implausible::No;
    if (tally.noBarcode * 2 > tally.rows)
        return Implausible::Barcodes;
    if (tally.noName * 2 > tally.rows)
        return Implausible::Names;
    if (tally.pricesShown == 0)
        return Implausible::Prices;
    return Implausible::No;
}

} // namespace zolvek::check
