/*
 * Checks values against a table's columns and turns each row into the bytes stored on a data page.
 * layoutRow fixes where values go: fixed-size columns get an offset, the others an index into the
 * table of offsets. checkRow tests a row against that layout and encodeRow builds its bytes. A row
 * must pass checkRow first, because encodeRow reads each value as its column's type without
 * testing it. Memo and OLE values pass through the LongValueStore, so encoding a row can also add
 * pages to the file.
 */
#include "row.h"

#include "jet/file/utf8.h"
#include "data_page.h"
#include "text.h"

#include <cmath>
#include <limits>

namespace jet {

namespace {

constexpr std::size_t kMaxColumns = 255;
// Access compresses long text only up to this many characters.
constexpr std::size_t kMaxCompressedMemo = 1024;

// A result of 0 means the type has no fixed size; layoutRow then treats the column as variable or
// rejects it.
std::uint16_t fixedSize(ColumnType type) {
    switch (type) {
    case ColumnType::Byte:
        return 1;
    case ColumnType::Integer:
        return 2;
    case ColumnType::Long:
    case ColumnType::Single:
        return 4;
    case ColumnType::Currency:
    case ColumnType::Double:
    case ColumnType::DateTime:
        return 8;
    case ColumnType::Numeric:
        return numeric::kSize;
    default:
        return 0;
    }
}

bool isLongValue(ColumnType type) {
    return type == ColumnType::Memo || type == ColumnType::Ole;
}

WriteError columnError(const ColumnSpec& column, const std::string& what) {
    return WriteError{"column " + toUtf8(column.name) + ": " + what};
}

// The range starts as that of Long and is narrowed for Byte and Integer, so that the casts in
// writeFixed lose nothing. For a Byte column 255 passes and 256 or -1 fails.
std::optional<WriteError> checkWhole(const ColumnSpec& column, std::int64_t value) {
    std::int64_t low = std::numeric_limits<std::int32_t>::min();
    std::int64_t high = std::numeric_limits<std::int32_t>::max();
    if (column.type == ColumnType::Byte) {
        low = 0;
        high = 255;
    } else if (column.type == ColumnType::Integer) {
        low = std::numeric_limits<std::int16_t>::min();
        high = std::numeric_limits<std::int16_t>::max();
    }
    if (value < low || value > high)
        return columnError(column, std::to_string(value) + " is out of range");
    return std::nullopt;
}

// Infinities and NaN are refused for DateTime as well as for Single and Double. The Single limit
// is tested here because writeFixed narrows the value to float, which is undefined for a double
// beyond float's range.
std::optional<WriteError> checkNumber(const ColumnSpec& column, double value) {
    if (!std::isfinite(value))
        return columnError(column, "not a finite number");
    if (column.type == ColumnType::Single && std::fabs(value) > double(std::numeric_limits<float>::max()))
        return columnError(column, "out of range for Single");
    return std::nullopt;
}

// Compares the digits without regard to the scale: with precision 5 the limit is 100000, so an
// unscaled 99999 passes and 100000 fails. The limit is built in 64 bits, which hold powers of ten
// up to 10^19.
std::optional<WriteError> checkDecimal(const ColumnSpec& column, Decimal value) {
    std::uint64_t limit = 1;
    for (unsigned i = 0; i < column.precision; ++i)
        limit *= 10;
    // Negating after the cast to unsigned also works for the lowest 64-bit value, whose magnitude
    // of 2^63 has no signed form.
    const auto magnitude = value.unscaled < 0 ? 0 - static_cast<std::uint64_t>(value.unscaled)
                                              : static_cast<std::uint64_t>(value.unscaled);
    if (magnitude >= limit)
        return columnError(column, "more digits than the precision of " + std::to_string(column.precision));
    return std::nullopt;
}

std::optional<WriteError> checkText(const ColumnSpec& column, const std::u16string& text,
                                    const TextStore& store) {
    // The limit counts UTF-16 units, not encoded bytes, so a character outside the basic plane
    // counts as two.
    const std::size_t limit = column.type == ColumnType::Memo ? kMaxMemoLength : column.maxLength;
    if (text.size() > limit)
        return columnError(column, "text of " + std::to_string(text.size()) +
                                       " characters is longer than the " + std::to_string(limit) +
                                       " the column holds");
    if (const auto at = store.unstorable(text))
        return columnError(column, "\"" + toUtf8(text.substr(*at, 1)) + "\" is not in code page " +
                                       std::to_string(store.codePageNumber()));
    return std::nullopt;
}

// Null passes for every column, whatever its type. Any other value must hold the exact alternative
// its column type calls for, with no conversion between them: a Double column refuses an int64_t.
// The std::get calls in writeFixed and variableBytes rely on this.
std::optional<WriteError> checkValue(const ColumnSpec& column, const WriteValue& value,
                                     const TextStore& store) {
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    switch (column.type) {
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
        if (const auto* whole = std::get_if<std::int64_t>(&value))
            return checkWhole(column, *whole);
        return columnError(column, "expects a whole number");
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::DateTime:
        if (const auto* number = std::get_if<double>(&value))
            return checkNumber(column, *number);
        return columnError(column, "expects a number");
    case ColumnType::Currency:
        // No range test is needed, as the amount is already the 64-bit count of ten-thousandths
        // that writeFixed stores.
        if (std::holds_alternative<Currency>(value))
            return std::nullopt;
        return columnError(column, "expects a currency amount");
    case ColumnType::Numeric:
        if (const auto* decimal = std::get_if<Decimal>(&value))
            return checkDecimal(column, *decimal);
        return columnError(column, "expects a decimal");
    case ColumnType::Text:
    case ColumnType::Memo:
        if (const auto* text = std::get_if<std::u16string>(&value))
            return checkText(column, *text, store);
        return columnError(column, "expects text");
    case ColumnType::Ole:
        if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) {
            if (bytes->size() > kMaxLongValue)
                return columnError(column, "value too long");
            return std::nullopt;
        }
        return columnError(column, "expects bytes");
    default:
        return columnError(column, "type not supported");
    }
}

// Expects a non-null value that passed checkValue, and room at out for fixedSize bytes already set
// to zero.
void writeFixed(std::uint8_t* out, const ColumnLayout& column, const WriteValue& value) {
    switch (column.spec.type) {
    case ColumnType::Byte:
        *out = static_cast<std::uint8_t>(std::get<std::int64_t>(value));
        break;
    case ColumnType::Integer:
        writeLE<std::int16_t>(out, static_cast<std::int16_t>(std::get<std::int64_t>(value)));
        break;
    case ColumnType::Long:
        writeLE<std::int32_t>(out, static_cast<std::int32_t>(std::get<std::int64_t>(value)));
        break;
    case ColumnType::Single:
        writeLE<float>(out, static_cast<float>(std::get<double>(value)));
        break;
    case ColumnType::Double:
    case ColumnType::DateTime:
        writeLE<double>(out, std::get<double>(value));
        break;
    case ColumnType::Currency:
        writeLE<std::int64_t>(out, std::get<Currency>(value).tenThousandths);
        break;
    case ColumnType::Numeric: {
        // Sign byte, then the magnitude as four 32-bit words, the most significant first.
        const auto unscaled = std::get<Decimal>(value).unscaled;
        const auto magnitude =
            unscaled < 0 ? 0 - static_cast<std::uint64_t>(unscaled) : std::uint64_t(unscaled);
        out[numeric::kSign] = unscaled < 0 ? numeric::kNegative : std::uint8_t(0);
        // The magnitude fits in 64 bits, so only the two low words are written and the two high
        // ones stay zero from encodeRow's resize. An unscaled -5 gives the negative sign byte,
        // three zero words and a last word of 5.
        writeLE<std::uint32_t>(&out[numeric::kMagnitude + 8], static_cast<std::uint32_t>(magnitude >> 32));
        writeLE<std::uint32_t>(&out[numeric::kMagnitude + 12], static_cast<std::uint32_t>(magnitude));
        break;
    }
    default:
        break;
    }
}

// Gives the bytes that go into the row itself, which for a long value may be just its pointer.
// nullopt comes from the LongValueStore and means the file has no room left.
std::optional<std::vector<std::uint8_t>> variableBytes(const ColumnLayout& column, const WriteValue& value,
                                                       const TextStore& store, LongValueStore& longValues) {
    switch (column.spec.type) {
    case ColumnType::Text:
        return store.encode(std::get<std::u16string>(value));
    case ColumnType::Memo: {
        const auto& text = std::get<std::u16string>(value);
        return longValues.store(store.encode(text, text.size() <= kMaxCompressedMemo));
    }
    case ColumnType::Ole:
        return longValues.store(std::get<std::vector<std::uint8_t>>(value));
    default:
        return std::vector<std::uint8_t>{};
    }
}

// Writes the low bytes first and drops whatever does not fit in size: 0x0134 with a size of 1
// leaves 0x34. For row offsets the jump table makes up for the lost part.
void appendUnsigned(std::vector<std::uint8_t>& out, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Jet 3 rows keep one byte of each offset; the jump table holds, for each further 256 bytes,
// the first entry (the end of data counting as the last) at or past that point. It has as many
// entries as the whole row's length asks for ((length - 1) / 256), so where the end of data
// falls short of the last boundary, the last entry is a 0xFF filler.
std::size_t jumpTableSize(std::size_t rowSizeWithoutJumps) {
    std::size_t jumps = 0;
    // Each jump byte lengthens the row and may itself call for another, hence the loop. 257 bytes
    // need one jump; 512 bytes need two, because the first brings the row to 513. The size passed
    // in must be at least 1, or the subtraction wraps.
    while ((rowSizeWithoutJumps + jumps - 1) / 256 > jumps)
        ++jumps;
    return jumps;
}

// The part of a row after its variable data: the end of data, the offsets from the last
// variable column back to the first, [the jump table,] the variable column count.
void appendVariableTable(std::vector<std::uint8_t>& out, const std::vector<std::uint16_t>& offsets,
                         const Format& format, std::size_t nullMaskSize) {
    const std::size_t offsetSize = format.row.offsetSize;
    // Taken before anything is appended, so it marks where the last variable value stops.
    const auto end = static_cast<std::uint16_t>(out.size());
    const std::size_t count = offsets.size();
    std::size_t jumps = 0;
    // Counts the whole row except the jumps: count + 2 stands for the offsets, the end of data and
    // the column count, and the null mask is included although encodeRow appends it later.
    if (format.row.jumpTable)
        jumps = jumpTableSize(out.size() + (count + 2) * offsetSize + nullMaskSize);
    appendUnsigned(out, end, offsetSize);
    for (auto offset = offsets.rbegin(); offset != offsets.rend(); ++offset)
        appendUnsigned(out, *offset, offsetSize);
    // The highest boundary is written first. With offsets 10, 200 and 300, an end of 600 and two
    // jumps, boundary 512 gives 3, the end's own index, and boundary 256 gives 2, so the bytes are
    // 3, 2.
    for (std::size_t k = jumps; k-- > 0;) {
        const std::size_t boundary = 256 * (k + 1);
        std::uint8_t first = 0xFF;
        if (end >= boundary) {
            first = static_cast<std::uint8_t>(count);
            for (std::size_t i = 0; i < count; ++i) {
                if (offsets[i] >= boundary) {
                    first = static_cast<std::uint8_t>(i);
                    break;
                }
            }
        }
        out.push_back(first);
    }
    appendUnsigned(out, static_cast<std::uint32_t>(count), offsetSize);
}

} // namespace

// Adds up the largest row the columns allow while placing them, and refuses the table if that row
// would not fit on an empty page. Rows that pass checkRow therefore need no size test of their own
// in encodeRow.
std::variant<RowLayout, WriteError> layoutRow(const std::vector<ColumnSpec>& columns, const Format& format,
                                              const TextStore& text) {
    if (columns.empty() || columns.size() > kMaxColumns)
        return WriteError{"a table needs 1 to " + std::to_string(kMaxColumns) + " columns"};
    RowLayout layout;
    // Only the address is kept, so the format must outlive the layout.
    layout.format = &format;
    layout.text = text;
    const std::size_t offsetSize = format.row.offsetSize;
    const std::size_t bytesPerCharacter = text.singleByte() ? 1 : 2;
    std::size_t largestRow = format.row.fixedStart;
    for (const auto& spec : columns) {
        if (spec.name.empty() || spec.name.size() > 64)
            return WriteError{"a column name needs 1 to 64 characters"};
        ColumnLayout column{spec};
        if (spec.type == ColumnType::Numeric && !format.decimalColumns)
            return columnError(spec, std::string(format.label) + " files have no Decimal columns");
        if (spec.type == ColumnType::Numeric &&
            (spec.precision < 1 || spec.precision > kMaxDecimalPrecision || spec.scale > spec.precision))
            return columnError(spec, "a decimal column holds 1 to " + std::to_string(kMaxDecimalPrecision) +
                                         " digits, its scale at most as many");
        const auto size = fixedSize(spec.type);
        if (size > 0) {
            column.fixed = true;
            column.length = size;
            column.fixedOffset = layout.fixedSize;
            layout.fixedSize = static_cast<std::uint16_t>(layout.fixedSize + size);
            largestRow += size;
        } else if (spec.type == ColumnType::Text) {
            if (spec.maxLength < 1 || spec.maxLength > kMaxTextLength)
                return columnError(spec, "a text column holds 1 to " + std::to_string(kMaxTextLength) +
                                             " characters");
            // Reserves for the longest text at full width: 50 characters count as 100 bytes unless
            // the text form is single-byte.
            column.length = static_cast<std::uint16_t>(spec.maxLength * bytesPerCharacter);
            // Variable columns are numbered in column order, the same order in which encodeRow
            // appends their values, so the offsets never decrease.
            column.variableIndex = layout.variableCount++;
            largestRow += column.length + offsetSize;
        } else if (isLongValue(spec.type)) {
            column.variableIndex = layout.variableCount++;
            // The inline form is the largest a long value takes in the row, 12 + 64 = 76 bytes; a
            // longer value leaves only its pointer there.
            largestRow += long_value::kPointerSize + kMaxInlineLongValue + offsetSize;
        } else {
            return columnError(spec, "type not supported by the writer");
        }
        layout.columns.push_back(column);
    }
    // Two offset-sized fields hold the end of data and the variable column count. The null mask
    // takes a bit per column, so nine columns need two bytes.
    largestRow += 2 * offsetSize + (columns.size() + 7) / 8;
    // Comes last because the number of jumps depends on all the other bytes of the row.
    if (format.row.jumpTable)
        largestRow += jumpTableSize(largestRow);
    if (largestRow > maxRowSize(format))
        return WriteError{"the columns' largest row (" + std::to_string(largestRow) +
                          " bytes) does not fit on a page"};
    return layout;
}

// Stops at the first value that fails. The count is compared first, since the loop indexes the
// layout's columns by position in the row.
std::optional<WriteError> checkRow(const RowLayout& layout, const WriteRow& row) {
    if (row.size() != layout.columns.size())
        return WriteError{std::to_string(row.size()) + " values for " +
                          std::to_string(layout.columns.size()) + " columns"};
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (auto error = checkValue(layout.columns[i].spec, row[i], layout.text))
            return error;
    }
    return std::nullopt;
}

// Builds the row front to back: column count, fixed values, variable values, their offset table,
// null mask. Offsets are counted from the start of the row, so nothing may be inserted in front
// once a variable value has been placed.
std::optional<std::vector<std::uint8_t>> encodeRow(const RowLayout& layout, const WriteRow& row,
                                                   LongValueStore& longValues) {
    const auto& rowFormat = layout.format->row;
    const std::size_t columnCount = layout.columns.size();
    std::vector<std::uint8_t> out;
    appendUnsigned(out, static_cast<std::uint32_t>(columnCount), rowFormat.columnCountSize);
    // The zero fill gives null fixed columns defined bytes and supplies the parts of a Numeric
    // that writeFixed leaves alone.
    out.resize(rowFormat.fixedStart + layout.fixedSize, 0);
    std::vector<std::uint8_t> nullMask((columnCount + 7) / 8, 0);
    std::vector<std::uint16_t> variableOffsets(layout.variableCount, 0);

    // A set bit means the column has a value. Column 9, counted from 0, is bit 1 of the second
    // byte.
    for (std::size_t i = 0; i < columnCount; ++i) {
        if (!std::holds_alternative<std::monostate>(row[i]))
            nullMask[i / 8] = static_cast<std::uint8_t>(nullMask[i / 8] | 1u << (i % 8));
    }
    // Fixed values first (their space is kept even when null), then the variable ones in order.
    for (std::size_t i = 0; i < columnCount; ++i) {
        const auto& column = layout.columns[i];
        if (column.fixed && !std::holds_alternative<std::monostate>(row[i]))
            writeFixed(&out[rowFormat.fixedStart + column.fixedOffset], column, row[i]);
    }
    for (std::size_t i = 0; i < columnCount; ++i) {
        const auto& column = layout.columns[i];
        if (column.fixed)
            continue;
        // Recorded for nulls too: a null column's offset equals the start of the next one, or the
        // end of data, so its length reads as zero. Only the null mask tells it from an empty
        // value.
        variableOffsets[column.variableIndex] = static_cast<std::uint16_t>(out.size());
        if (std::holds_alternative<std::monostate>(row[i]))
            continue;
        const auto bytes = variableBytes(column, row[i], layout.text, longValues);
        if (!bytes)
            return std::nullopt;
        out.insert(out.end(), bytes->begin(), bytes->end());
    }

    // Without variable columns the row has no end of data, offsets or count, and the null mask
    // directly follows the fixed values.
    if (layout.variableCount > 0)
        appendVariableTable(out, variableOffsets, *layout.format, nullMask.size());
    out.insert(out.end(), nullMask.begin(), nullMask.end());
    return out;
}

} // namespace jet
