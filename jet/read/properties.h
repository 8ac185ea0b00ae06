#pragma once

// The property blob Access keeps for an object in the LvProp column of its catalog row: a
// mark ("MR2\0"), then blocks of a 32-bit length and a 16-bit type. Type 0x80 lists the
// property names (16-bit byte length, UTF-16LE); every other block is one map (the table's,
// or a column's named at its start: 32-bit length, then the name) of values: 16-bit length,
// flag, data type, 16-bit index into the names, 16-bit data length, the data.

#include "jet/file/bytes.h"
#include "jet/file/format.h"

#include <map>
#include <string>

namespace jet {

// For each column map that holds "ResultType" (a calculated column's), the type it names.
// Whatever does not parse is left out.
std::map<std::u16string, ColumnType> calculatedResultTypes(Bytes blob);

} // namespace jet
