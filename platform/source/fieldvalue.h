#pragma once

// A field's value as every product source hands it to the look-up.

#include <QString>

namespace platform {

struct FieldValue {
    enum class Kind { Null, Text, Double, Exact };
    Kind kind = Kind::Null;
    // Kind::Text: the stored text, unchanged.
    QString text;
    // Kind::Double: Double and Single as the double they hold; Date/Time as days since 1899-12-30.
    double number = 0;
    // Kind::Exact: Currency, Decimal, whole numbers and Yes/No (-1, 0), in C-locale digits ("-12.5000").
    QString exact;
};

} // namespace platform
