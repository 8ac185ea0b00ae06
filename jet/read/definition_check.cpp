#include "definition_check.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace jet {

namespace {

bool knownType(ColumnType type) {
    switch (type) {
    case ColumnType::Boolean:
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Currency:
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::DateTime:
    case ColumnType::Binary:
    case ColumnType::Text:
    case ColumnType::Ole:
    case ColumnType::Memo:
    case ColumnType::Guid:
    case ColumnType::Numeric:
    case ColumnType::Complex:
    case ColumnType::BigInt:
    case ColumnType::DateTimeExtended:
        return true;
    }
    return false;
}

// The bytes a value of each fixed-size type takes in a row. Date/Time Extended is left out: its
// stored length was not seen to be one number.
struct FixedLength {
    ColumnType type;
    std::uint16_t bytes;
};
constexpr FixedLength kFixedLengths[] = {
    {ColumnType::Byte, 1},    {ColumnType::Integer, 2},  {ColumnType::Long, 4},     {ColumnType::Single, 4},
    {ColumnType::Complex, 4}, {ColumnType::Currency, 8}, {ColumnType::Double, 8},   {ColumnType::DateTime, 8},
    {ColumnType::BigInt, 8},  {ColumnType::Guid, 16},    {ColumnType::Numeric, 17},
};

std::optional<std::uint16_t> typeLength(ColumnType type) {
    for (const FixedLength& f : kFixedLengths)
        if (f.type == type)
            return f.bytes;
    return std::nullopt;
}

std::string named(const ColumnInfo& c, const char* what) {
    return "column " + std::to_string(c.number) + " " + what + ": the table definition is damaged";
}

} // namespace

Error checkDefinition(const TableInfo& table, const StoredCounts& counts, const Format& format) {
    const auto bad = [&](const std::string& what) { return damaged(table.definitionPage, what); };
    std::vector<bool> numbers(counts.maxColumns), slots(counts.variableColumns);
    std::vector<const ColumnInfo*> fixed;
    for (const ColumnInfo& c : table.columns) {
        if (!knownType(c.type))
            return bad(named(c, "is of a type Jet does not have"));
        if (c.number >= numbers.size() || numbers[c.number])
            return bad(named(c, "has a number past the row's columns or used twice"));
        numbers[c.number] = true;
        if (c.type == ColumnType::Boolean)
            continue; // in the null mask alone
        // A calculated column stores its value wrapped, longer than its type. A fixed-size type
        // among the variable columns (MSysCompactError's ErrorCode in Access 2007 files) still
        // has its type's length; only Decimal was seen there with another (calcFieldTestV2010).
        const auto length = typeLength(c.type);
        if (length && !c.calculated && c.length != *length && (c.fixed() || c.type != ColumnType::Numeric))
            return bad(named(c, "has a stored length its type cannot have"));
        if (c.fixed()) {
            fixed.push_back(&c);
            continue;
        }
        if (c.variableIndex >= slots.size() || slots[c.variableIndex])
            return bad(named(c, "has a variable slot past the row's or used twice"));
        slots[c.variableIndex] = true;
    }
    std::sort(fixed.begin(), fixed.end(),
              [](const ColumnInfo* x, const ColumnInfo* y) { return x->fixedOffset < y->fixedOffset; });
    std::size_t end = 0;
    for (const ColumnInfo* c : fixed) {
        if (c->fixedOffset < end)
            return bad(named(*c, "overlaps another fixed column"));
        end = std::size_t(c->fixedOffset) + c->length;
        if (end > format.pageSize)
            return bad(named(*c, "lies past the largest row"));
    }
    return {};
}

} // namespace jet
