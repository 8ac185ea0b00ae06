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

// The bytes a value of the type takes in a row; nullopt for types whose length varies.
std::optional<std::uint16_t> typeLength(ColumnType type) {
    switch (type) {
    case ColumnType::Byte:
        return 1;
    case ColumnType::Integer:
        return 2;
    case ColumnType::Long:
    case ColumnType::Single:
    case ColumnType::Complex:
        return 4;
    case ColumnType::Currency:
    case ColumnType::Double:
    case ColumnType::DateTime:
    case ColumnType::BigInt:
        return 8;
    case ColumnType::Guid:
        return 16;
    case ColumnType::Numeric:
        return 17;
    default: // Date/Time Extended too: its stored length was not seen to be one number

        return std::nullopt;
    }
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
        if (c.fixed()) {
            const auto length = typeLength(c.type);
            // A calculated column stores its value wrapped, longer than its type.
            if (length && !c.calculated && c.length != *length)
                return bad(named(c, "has a stored length its type cannot have"));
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
