#include "databasevalue.h"

namespace platform {

std::optional<FieldValue> toFieldValue(const jet::Value& value) {
    FieldValue out;
    switch (value.kind) {
    case jet::Value::Kind::Null:
        return out;
    case jet::Value::Kind::Text:
        out.kind = FieldValue::Kind::Text;
        out.text = QString::fromStdU16String(value.text);
        return out;
    case jet::Value::Kind::Double:
    case jet::Value::Kind::DateTime: // a date converts to its day number, as in Jet's own conversions
        out.kind = FieldValue::Kind::Double;
        out.number = value.number;
        return out;
    case jet::Value::Kind::Exact:
        out.kind = FieldValue::Kind::Exact;
        out.exact = QString::fromStdString(value.exact);
        return out;
    case jet::Value::Kind::Boolean: // Yes is -1 as a number in Jet
        out.kind = FieldValue::Kind::Exact;
        out.exact = value.boolean ? QStringLiteral("-1") : QStringLiteral("0");
        return out;
    case jet::Value::Kind::Binary:
    case jet::Value::Kind::ComplexKey:       // attachments, multi-value lists: no one value
    case jet::Value::Kind::DateTimeExtended: // no day number converts it exactly
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace platform
