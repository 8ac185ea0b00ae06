/*
 * Turns table headers and rows into tab-separated lines that can be split into their fields again.
 * A row's values are paired with the table's columns by position, and each value's kind picks its
 * text form. Column names and text values share one escaping step, so a tab or newline inside them
 * cannot end a field or a line. No state is kept between calls; each gives back a finished string.
 */
#include "export_format.h"

#include "jet/file/utf8.h"

#include <charconv>

namespace zolvekjet {

namespace {

// Without a precision, std::to_chars writes the fewest digits that read back as the same T. That
// is why T matters: a float 0.1 gives 0.1, but widened to double it would give
// 0.10000000149011612.
template <typename T> std::string shortest(T number) {
    char out[64];
    const auto [end, ec] = std::to_chars(out, out + sizeof out, number);
    return ec == std::errc() ? std::string(out, end) : std::string();
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const auto b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

} // namespace

// Going byte by byte is sound because in UTF-8 each byte of a multi-byte character is 0x80 or
// above, so none can be taken for a tab, newline or backslash. A carriage return passes through
// unescaped.
std::string escapeText(std::u16string_view text) {
    const std::string utf8 = jet::toUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        // Doubling the backslash keeps a text made of a backslash and N, written \\N, apart from
        // the \N that stands for null.
        case '\\':
            out += "\\\\";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string formatField(const jet::Value& value, const jet::ColumnInfo& column) {
    using Kind = jet::Value::Kind;
    switch (value.kind) {
    case Kind::Null:
        return "\\N";
    case Kind::Text:
        return escapeText(value.text);
    case Kind::Double:
        if (column.type == jet::ColumnType::Single)
            return shortest(static_cast<float>(value.number));
        return shortest(value.number);
    case Kind::Exact:
        return value.exact;
    case Kind::Boolean:
        return value.boolean ? "1" : "0";
    case Kind::DateTime:
        return jet::formatDateTime(value.number);
    case Kind::Binary:
        return hex(value.binary);
    case Kind::ComplexKey: // the key of the row's entries in the column's hidden table
    case Kind::DateTimeExtended:
        return value.exact;
    }
    return {};
}

std::string formatHeaderLine(const jet::TableInfo& table) {
    std::string line;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i > 0)
            line.push_back('\t');
        line += escapeText(table.columns[i].name);
    }
    line.push_back('\n');
    return line;
}

std::string formatRowLine(const jet::Row& row, const jet::TableInfo& table) {
    std::string line;
    // Stops at the shorter of the two, so a row with fewer values than the table has columns gives
    // a line with fewer fields.
    for (std::size_t i = 0; i < row.size() && i < table.columns.size(); ++i) {
        if (i > 0)
            line.push_back('\t');
        line += formatField(row[i], table.columns[i]);
    }
    line.push_back('\n');
    return line;
}

} // namespace zolvekjet
