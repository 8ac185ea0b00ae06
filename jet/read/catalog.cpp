/*
 * Turns the catalog table into a list of the tables in the database, then fills in what a table's
 * own definition does not hold: the result types of its calculated columns. The catalog is read as
 * an ordinary table, its definition first and then its rows, and each row kept becomes an entry
 * with a definition page number. The second step needs the columns of that definition already
 * read, and takes the property bytes the first step put in the entry.
 */
#include "catalog.h"

#include <map>

#include "name_match.h"
#include "table_definition.h"
#include "table_rows.h"
#include "value_decode.h"
#include "long_value.h"
#include "properties.h"

#include <algorithm>

#include <charconv>

namespace jet {

namespace {

// The whole text must parse, so "12" gives 12 while "12.5" stops at the point and gives nullopt.
// Nulls, empty text and numbers past 64 bits give nullopt too.
std::optional<std::int64_t> wholeNumber(const Value& v) {
    std::int64_t n = 0;
    if (v.kind != Value::Kind::Exact)
        return std::nullopt;
    const auto [end, ec] = std::from_chars(v.exact.data(), v.exact.data() + v.exact.size(), n);
    if (ec != std::errc() || end != v.exact.data() + v.exact.size())
        return std::nullopt;
    return n;
}

} // namespace

Result<std::vector<CatalogEntry>> readCatalogTables(PageReader& pages) {
    auto def = readTableDefinition(pages, kCatalogPage, u"MSysObjects");
    if (auto* e = std::get_if<Error>(&def))
        return *e;
    const auto& t = std::get<TableInfo>(def);
    const ColumnInfo* id = findColumn(t, u"Id");
    const ColumnInfo* name = findColumn(t, u"Name");
    const ColumnInfo* type = findColumn(t, u"Type");
    const ColumnInfo* flags = findColumn(t, u"Flags");
    if (!id || !name || !type || !flags)
        return damaged(kCatalogPage, "catalog lacks its columns");
    // Unlike the four columns above, this one may be absent: the entries then carry no property
    // bytes.
    const ColumnInfo* properties = pages.format().aceColumns ? findColumn(t, u"LvProp") : nullptr;

    std::vector<CatalogEntry> out;
    // The row callback can return no more than true or false, so a decoding error is kept here
    // until the scan has ended.
    Error failed;
    const Error e =
        forEachRow(pages, t,
                   [&](const RowView& row, std::uint32_t page) {
                       Value values[4];
                       const ColumnInfo* cols[4] = {id, name, type, flags};
                       for (int i = 0; i < 4; ++i) {
                           auto v = decodeValue(pages, *cols[i], row, page);
                           if (auto* err = std::get_if<Error>(&v)) {
                               failed = *err;
                               return false;
                           }
                           values[i] = std::move(std::get<Value>(v));
                       }
                       const auto objectType = wholeNumber(values[2]);
                       const auto objectId = wholeNumber(values[0]);
                       // The high bit of the type marks linked objects' variants; the low bits name the kind.
                       if (!objectType || !objectId || (*objectType & 0x7F) != catalog::kTypeTable ||
                           values[1].kind != Value::Kind::Text)
                           return true;
                       CatalogEntry entry;
                       entry.name = values[1].text;
                       entry.definitionPage = static_cast<std::uint32_t>(*objectId) & catalog::kIdPageMask;
                       // A null Flags value counts as 0, an ordinary table. The cast below keeps
                       // the bit pattern: a stored -2147483648 becomes 0x80000000, so the top bit
                       // can be tested as well.
                       const auto f = wholeNumber(values[3]).value_or(0);
                       entry.systemTable = (static_cast<std::uint32_t>(f) & catalog::kSystemFlags) != 0;
                       if (properties) {
                           // The entry copies the bytes, because the row view is gone once the
                           // scan moves on.
                           if (const auto stored = row.bytes(*properties)) {
                               entry.properties.assign(stored->begin(), stored->end());
                               entry.propertiesPage = page;
                           }
                       }
                       out.push_back(std::move(entry));
                       return true;
                   },
                   {});
    if (failed)
        return failed;
    if (e)
        return e;
    return out;
}

Error readResultTypes(PageReader& pages, const CatalogEntry& entry, TableInfo& table) {
    if (std::none_of(table.columns.begin(), table.columns.end(), [](const ColumnInfo& c) { return c.calculated; }))
        return {};
    std::map<std::u16string, ColumnType> types;
    // Missing or unreadable properties leave the map empty, and the loop below then reports damage
    // at the first calculated column.
    if (!entry.properties.empty()) {
        auto blob = readLongValue(pages, entry.properties, entry.propertiesPage);
        if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&blob))
            types = calculatedResultTypes(*bytes);
    }
    for (auto& c : table.columns) {
        if (!c.calculated)
            continue;
        // Names are compared one by one because a map look-up would be sensitive to letter case.
        for (const auto& [column, type] : types) {
            if (sameName(column, c.name))
                c.resultType = type;
        }
        // Access stores the result type of every calculated column it writes: a column flagged
        // calculated without one is a flag that changed (its value would be read unwrapped from
        // the wrong place).
        if (!c.resultType)
            return damaged(table.definitionPage, "a column flagged calculated has no result type in the table's "
                                                 "properties: the table definition is damaged");
    }
    return {};
}

} // namespace jet
