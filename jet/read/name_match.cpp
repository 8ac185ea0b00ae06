/*
 * Compares names one UTF-16 unit at a time after case folding, and finds a table's first column
 * with a matching name.
 */
#include "name_match.h"

#include "jet/file/case_fold.h"

#include <algorithm>

namespace jet {

bool sameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return foldCase(x) == foldCase(y);
           });
}

// The pointer leads into table.columns and is valid only while that container stays unchanged.
const ColumnInfo* findColumn(const TableInfo& table, std::u16string_view name) {
    for (const auto& c : table.columns) {
        if (sameName(c.name, name))
            return &c;
    }
    return nullptr;
}

} // namespace jet
