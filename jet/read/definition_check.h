#pragma once

// What no table definition Jet writes holds, checked before any row is read through it: one
// changed byte in a definition page otherwise reads every row wrongly while each row still
// reads (every price through the wrong type or from the wrong place, every name null).

#include "jet/file/format.h"
#include "table_info.h"

namespace jet {

// The counts as the definition stores them, beside the columns read from it.
struct StoredCounts {
    std::uint16_t maxColumns = 0; // columns a row may hold, deleted ones too
    std::uint16_t variableColumns = 0;
};

// Damaged(definitionPage) naming the first thing that cannot be: a column of a type Jet does
// not have, a fixed-size column whose stored length is not its type's, fixed columns that
// overlap or lie past the largest row, a column number at or past the stored room for columns
// or used twice, a variable column's slot at or past the stored count of variable columns or
// used twice. (The counts themselves may exceed the columns: a deleted column keeps its room.)
Error checkDefinition(const TableInfo& table, const StoredCounts& counts, const Format& format);

} // namespace jet
