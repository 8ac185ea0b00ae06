#pragma once

// Table and column names match regardless of letter case, as in Jet.

#include "table_info.h"

#include <string_view>

namespace jet {

bool sameName(std::u16string_view a, std::u16string_view b);
const ColumnInfo* findColumn(const TableInfo& table, std::u16string_view name);

} // namespace jet
