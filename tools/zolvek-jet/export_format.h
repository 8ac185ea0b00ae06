#pragma once

// The text form of values in `zolvek-jet export`: one line a row, tab between fields, tab,
// newline and backslash in text escaped, null as \N, numbers in the C locale.

#include "jet/database/database.h"

#include <string>

namespace zolvekjet {

std::string escapeText(std::u16string_view text);
// column gives the stored type, which decides how a number is written (a Single as a float).
std::string formatField(const jet::Value& value, const jet::ColumnInfo& column);
std::string formatHeaderLine(const jet::TableInfo& table);
std::string formatRowLine(const jet::Row& row, const jet::TableInfo& table);

} // namespace zolvekjet
