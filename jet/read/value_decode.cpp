/*
 * Turns the stored bytes of one field into a Value, whose kind says which member holds the result.
 * decodeValue is the entry: it sends calculated columns to decodeCalculated or, when they are kept
 * as long values, to decodeLongCalculated, and decodes plain columns itself by column type. A
 * missing value comes back as Kind::Null and not as an error, while bytes too short for their type
 * become a damaged() error that carries the page number. Currency and Numeric are formatted as
 * decimal digits with integer arithmetic, so no digit is lost to a double.
 */
#include "value_decode.h"

#include "long_value.h"
#include "jet/file/text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace jet {

// Splits the count of ten-thousandths into whole part and fraction: 10050 gives 1 and 50, printed
// as "1.0050".
std::string formatCurrency(std::int64_t tenThousandths) {
    const bool negative = tenThousandths < 0;
    // Negated as unsigned, because the lowest int64 has no positive counterpart and negating it as
    // signed would overflow.
    const std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                     : static_cast<std::uint64_t>(tenThousandths);
    std::string frac = std::to_string(m % 10000);
    // Without the leading zeros, 50 ten-thousandths would read as ".50" instead of ".0050".
    frac.insert(0, 4 - frac.size(), '0');
    return (negative ? "-" : "") + std::to_string(m / 10000) + "." + frac;
}

std::string formatNumeric(Bytes stored, unsigned scale) {
    // Four 32-bit words, most significant first; repeated division by ten gives the digits.
    std::array<std::uint32_t, 4> words{};
    // A word missing from a short value counts as 0, so callers check the size first or pass a
    // full array.
    for (std::size_t i = 0; i < 4; ++i)
        words[i] = readLE<std::uint32_t>(stored, numeric::kMagnitude + 4 * i).value_or(0);
    std::string digits;
    // Each pass divides the whole 128-bit number by ten and yields its lowest digit, so digits
    // come out last one first. A magnitude of zero yields none; the padding below supplies its
    // "0".
    while (std::any_of(words.begin(), words.end(), [](std::uint32_t w) { return w != 0; })) {
        std::uint64_t rest = 0;
        for (auto& w : words) {
            // The remainder of the higher word is carried down into the next one. As rest is below
            // 10, cur / 10 always fits in 32 bits.
            const std::uint64_t cur = rest << 32 | w;
            w = static_cast<std::uint32_t>(cur / 10);
            rest = cur % 10;
        }
        digits.push_back(static_cast<char>('0' + rest));
    }
    // The cap keeps a damaged scale from asking for a long run of zeros.
    scale = std::min(scale, 38u);
    // Ensures one digit before the point. With magnitude 5 and scale 2, "5" is padded to "500",
    // reversed to "005" and pointed as "0.05".
    if (digits.size() < scale + 1)
        digits.append(scale + 1 - digits.size(), '0');
    std::reverse(digits.begin(), digits.end());
    if (scale > 0)
        digits.insert(digits.size() - scale, 1, '.');
    const bool negative = !stored.empty() && (stored[numeric::kSign] & numeric::kNegative) != 0;
    return negative ? "-" + digits : digits;
}

namespace {

// A calculated Decimal's own layout (calculated::kNumeric*) as the 17 bytes of a stored one.
// Checked on calcFieldTestV2010 (WeeklySalary, DecimalTest, BigNumTest, the last to 30 digits).
std::optional<std::array<std::uint8_t, numeric::kSize>> calculatedNumeric(Bytes b) {
    const auto length = readLE<std::uint16_t>(b, 0);
    if (!length || b.size() < calculated::kNumericMagnitude)
        return std::nullopt;
    // A length of 0: the magnitude runs to the end of the value.
    const std::size_t following = *length != 0 ? *length : b.size() - 2;
    // The length also counts two bytes that are not magnitude, hence the 2 taken off; a length
    // below 2 must not wrap around. The second bound keeps the copy inside the value whatever the
    // length claims.
    std::size_t n = std::min<std::size_t>(following >= 2 ? following - 2 : 0, b.size() - calculated::kNumericMagnitude);
    // Whole 32-bit words only, and at most the 16 bytes that big holds: a length of 14 leaves 12
    // bytes.
    n = std::min<std::size_t>(n / 4 * 4, 16);
    std::array<std::uint8_t, 16> big{};
    std::copy_n(b.begin() + calculated::kNumericMagnitude, n, big.begin());
    std::size_t at = 0;
    // The magnitude is made of little-endian groups of 8 bytes, the most significant first, with a
    // leading group of 4 when n is no multiple of 8. For n = 12, bytes 0 to 3 are reversed, then
    // bytes 4 to 11.
    if (n % 8 != 0) {
        std::reverse(big.begin(), big.begin() + 4);
        at = 4;
    }
    for (; at + 8 <= n; at += 8)
        std::reverse(big.begin() + at, big.begin() + at + 8);
    // Big endian, n bytes, into four little-endian words, most significant first.
    std::array<std::uint8_t, 16> magnitude{};
    // Right-aligned, so that a shorter magnitude keeps its value: 12 bytes go to positions 4 to 15
    // behind four zeros.
    std::copy_n(big.begin(), n, magnitude.begin() + (16 - n));
    std::array<std::uint8_t, numeric::kSize> out{};
    out[numeric::kSign] = b[calculated::kNumericSign] != 0 ? numeric::kNegative : 0;
    for (std::size_t w = 0; w < 4; ++w)
        for (std::size_t i = 0; i < 4; ++i)
            out[numeric::kMagnitude + 4 * w + i] = magnitude[4 * w + 3 - i];
    return out;
}

// A calculated Memo: the long value holds the wrapped text.
Result<Value> decodeLongCalculated(PageReader& pages, const ColumnInfo& column, const RowView& row,
                                   std::uint32_t page) {
    Value v;
    const auto stored = row.bytes(column);
    // A null field stays Kind::Null, and no long value is read.
    if (!stored)
        return v;
    auto data = readLongValue(pages, *stored, page);
    if (auto* e = std::get_if<Error>(&data))
        return *e;
    v.kind = Value::Kind::Text;
    // The wrapping is taken off only after the long value has been read in full, as it surrounds
    // the whole text and not the bytes in the row.
    v.text = decodeText(unwrapCalculated(std::get<std::vector<std::uint8_t>>(data)), pages.text());
    return v;
}

// The types a calculated column's result may have, each as that type stores it; the
// descriptor's own type says nothing when the properties name another.
Result<Value> decodeCalculated(PageReader& pages, const ColumnInfo& column, ColumnType result, Bytes b,
                               std::uint32_t page) {
    Value v;
    const auto exact = [&](auto n) {
        v.kind = Value::Kind::Exact;
        v.exact = std::to_string(n);
    };
    const auto number = [&](auto n, Value::Kind kind) {
        v.kind = kind;
        v.number = static_cast<double>(n);
    };
    const auto fits = [&](std::size_t size) { return b.size() >= size; };
    // A Text descriptor is let through without a result type and is decoded as text.
    if (!column.resultType && column.type != ColumnType::Text) {
        // Without the properties the bytes may hold another type than the descriptor's (a
        // Currency result in a Double column): bytes, never a wrong number.
        v.kind = Value::Kind::Binary;
        v.binary.assign(b.begin(), b.end());
        return v;
    }
    switch (result) {
    case ColumnType::Text:
        v.kind = Value::Kind::Text;
        v.text = decodeText(b, pages.text());
        return v;
    case ColumnType::Boolean:
        // b[0] needs at least one byte here and for Byte; decodeValue returns Null for an empty
        // value before it calls this.
        v.kind = Value::Kind::Boolean;
        v.boolean = b[0] != 0;
        return v;
    case ColumnType::Byte:
        exact(b[0]);
        return v;
    case ColumnType::Integer:
        // A value that is too short breaks out of the switch to the shared error at the end. In
        // the return, the comma operator fills v before v is returned.
        if (fits(2))
            return exact(*readLE<std::int16_t>(b, 0)), v;
        break;
    case ColumnType::Long:
        if (fits(4))
            return exact(*readLE<std::int32_t>(b, 0)), v;
        break;
    case ColumnType::BigInt:
        if (fits(8))
            return exact(*readLE<std::int64_t>(b, 0)), v;
        break;
    case ColumnType::Currency:
        if (fits(8)) {
            v.kind = Value::Kind::Exact;
            v.exact = formatCurrency(*readLE<std::int64_t>(b, 0));
            return v;
        }
        break;
    case ColumnType::Single:
        if (fits(4))
            return number(*readLE<float>(b, 0), Value::Kind::Double), v;
        break;
    case ColumnType::Double:
    case ColumnType::DateTime:
        // The kind follows result and not column.type, since the two may differ.
        if (fits(8))
            return number(*readLE<double>(b, 0),
                          result == ColumnType::Double ? Value::Kind::Double : Value::Kind::DateTime),
                   v;
        break;
    case ColumnType::Numeric:
        if (const auto n = calculatedNumeric(b)) {
            v.kind = Value::Kind::Exact;
            v.exact = formatNumeric(*n, b[calculated::kNumericScale]);
            return v;
        }
        break;
    default:
        v.kind = Value::Kind::Binary;
        v.binary.assign(b.begin(), b.end());
        return v;
    }
    return damaged(page, "calculated value shorter than its type");
}

} // namespace

Result<Value> decodeValue(PageReader& pages, const ColumnInfo& column, const RowView& row,
                          std::uint32_t page) {
    Value v;
    if (column.calculated) {
        const ColumnType result = column.resultType.value_or(column.type);
        // Either the descriptor or the properties can mark a long value, and so does a Text column
        // of length 0. This must be settled before the row's bytes are decoded as the value
        // itself.
        if (column.type == ColumnType::Memo || result == ColumnType::Memo ||
            (column.type == ColumnType::Text && column.length == 0))
            return decodeLongCalculated(pages, column, row, page);
        const auto stored = row.bytes(column);
        if (!stored || stored->empty())
            return v;
        return decodeCalculated(pages, column, result, *stored, page);
    }
    // A Boolean's value is its bit in the null mask, so it is taken before the null test below and
    // never comes back as Null.
    if (column.type == ColumnType::Boolean) {
        v.kind = Value::Kind::Boolean;
        v.boolean = row.maskBit(column.number);
        return v;
    }
    // Nulls are excluded first, so that a column without a value is not reported as damage.
    if (column.fixed() && !row.isNull(column) && row.fixedPastArea(column))
        return damaged(page, "a fixed column runs past the row's fixed area: the table definition is damaged");
    const auto stored = row.bytes(column);
    if (!stored)
        return v;
    const Bytes b = *stored;
    const auto tooShort = [&] { return damaged(page, "value shorter than its column"); };
    // Takes the optional that readLE returns: !n means too few bytes, not a zero, so a stored 0
    // still gives "0".
    const auto exact = [&](auto n) {
        if (!n)
            return false;
        v.kind = Value::Kind::Exact;
        v.exact = std::to_string(*n);
        return true;
    };

    switch (column.type) {
    case ColumnType::Byte:
        if (!exact(readLE<std::uint8_t>(b, 0)))
            return tooShort();
        return v;
    case ColumnType::Integer:
        if (!exact(readLE<std::int16_t>(b, 0)))
            return tooShort();
        return v;
    case ColumnType::Long:
        if (!exact(readLE<std::int32_t>(b, 0)))
            return tooShort();
        return v;
    case ColumnType::Currency: {
        const auto n = readLE<std::int64_t>(b, 0);
        if (!n)
            return tooShort();
        v.kind = Value::Kind::Exact;
        v.exact = formatCurrency(*n);
        return v;
    }
    case ColumnType::Single: {
        const auto n = readLE<float>(b, 0);
        if (!n)
            return tooShort();
        v.kind = Value::Kind::Double;
        v.number = static_cast<double>(*n);
        return v;
    }
    case ColumnType::Double:
    case ColumnType::DateTime: {
        const auto n = readLE<double>(b, 0);
        if (!n)
            return tooShort();
        v.kind = column.type == ColumnType::Double ? Value::Kind::Double : Value::Kind::DateTime;
        v.number = *n;
        return v;
    }
    case ColumnType::Numeric:
        // Checked here because formatNumeric would read missing words as zeros and print a wrong
        // number.
        if (b.size() < numeric::kSize)
            return tooShort();
        v.kind = Value::Kind::Exact;
        v.exact = formatNumeric(b, column.scale);
        return v;
    case ColumnType::BigInt:
        if (!exact(readLE<std::int64_t>(b, 0)))
            return tooShort();
        return v;
    case ColumnType::Complex: {
        const auto key = readLE<std::uint32_t>(b, 0);
        if (!key)
            return tooShort();
        v.kind = Value::Kind::ComplexKey;
        v.exact = std::to_string(*key);
        return v;
    }
    case ColumnType::DateTimeExtended:
        v.kind = Value::Kind::DateTimeExtended;
        v.exact = formatExtendedDateTime(b.data(), b.size());
        // An empty string is how the formatter reports malformed bytes.
        if (v.exact.empty())
            return damaged(page, "Date/Time Extended value that is not digits");
        return v;
    case ColumnType::Text:
        v.kind = Value::Kind::Text;
        v.text = decodeText(b, pages.text());
        return v;
    case ColumnType::Memo:
    case ColumnType::Ole: {
        // The field's own bytes are only what readLongValue starts from; its errors are passed on
        // unchanged.
        auto data = readLongValue(pages, b, page);
        if (auto* e = std::get_if<Error>(&data))
            return *e;
        auto& bytes = std::get<std::vector<std::uint8_t>>(data);
        if (column.type == ColumnType::Memo) {
            v.kind = Value::Kind::Text;
            v.text = decodeText(bytes, pages.text());
        } else {
            v.kind = Value::Kind::Binary;
            // bytes refers into the local data, so it can be moved out without copying a large
            // object.
            v.binary = std::move(bytes);
        }
        return v;
    }
    // Types without a case of their own keep their raw bytes and do not fail the row.
    default:
        v.kind = Value::Kind::Binary;
        v.binary.assign(b.begin(), b.end());
        return v;
    }
}

} // namespace jet
