/*
 * Serves table names, definitions, rows and index entries from an open database. Requests by table
 * name pass through one resolver, which reads the catalog, matches the name and keeps the last
 * definition read in the shared state. Name-based look-ups retry once when the file changed during
 * the read, while a row scan reports its error without starting over. Failures come back as Error
 * values, including for a database that is not open.
 */
#include "database.h"
#include "state.h"

#include "jet/file/case_fold.h"
#include "jet/read/catalog.h"
#include "jet/index/index.h"
#include "jet/index/index_lookup.h"
#include "jet/read/name_match.h"
#include "jet/file/page_reader.h"
#include "jet/read/table_definition.h"
#include "jet/read/table_rows.h"
#include "jet/file/text.h"
#include "jet/read/usage_map.h"
#include "jet/read/value_decode.h"

namespace jet {

Result<std::vector<std::u16string>> Database::tableNames() {
    if (!d)
        return notFound();
    auto entries = d->tables();
    if (auto* e = std::get_if<Error>(&entries))
        return *e;
    std::vector<std::u16string> names;
    for (const auto& entry : *std::get<const std::vector<CatalogEntry>*>(entries)) {
        // System tables are left out of this list only; tableOnce still finds one when asked for
        // it by name.
        if (!entry.systemTable)
            names.push_back(entry.name);
    }
    return names;
}

Result<TableInfo> Database::table(std::u16string_view name) {
    auto found = tableRef(name);
    if (auto* e = std::get_if<Error>(&found))
        return *e;
    // Returns a copy, because the pointer refers to lastTable, which the next read of a different
    // table overwrites.
    return *std::get<const TableInfo*>(found);
}

Result<std::vector<std::u16string>> Database::columnNames(std::u16string_view name) {
    auto found = tableRef(name);
    if (auto* e = std::get_if<Error>(&found))
        return *e;
    std::vector<std::u16string> names;
    const TableInfo& info = *std::get<const TableInfo*>(found);
    names.reserve(info.columns.size());
    for (const ColumnInfo& c : info.columns)
        names.push_back(c.name);
    return names;
}

// The second attempt runs only if reopenIfChanged answers true, and there is no third. If it fails
// too, its detail gets the kChangedWhileRead text unless that is already there. The pointer
// returned on success belongs to the database state, not to the caller.
Result<const TableInfo*> Database::tableRef(std::u16string_view name) {
    auto found = tableOnce(name);
    if (auto* e = std::get_if<Error>(&found); e && reopenIfChanged(*e)) {
        found = tableOnce(name);
        if (auto* again = std::get_if<Error>(&found); again && again->detail.find(kChangedWhileRead) == std::string::npos)
            again->detail += kChangedWhileRead;
    }
    return found;
}

Result<const TableInfo*> Database::tableOnce(std::u16string_view name) {
    if (!d)
        return notFound();
    auto entries = d->tables();
    if (auto* e = std::get_if<Error>(&entries))
        return *e;
    for (const auto& entry : *std::get<const std::vector<CatalogEntry>*>(entries)) {
        if (sameName(entry.name, name)) {
            // A look-up asks for its table twice; the definition is read once and kept.
            if (d->lastTable && d->lastTable->definitionPage == entry.definitionPage)
                return &*d->lastTable;
            auto t = readTableDefinition(d->pages, entry.definitionPage, entry.name);
            if (auto* e = std::get_if<Error>(&t))
                return *e;
            TableInfo& info = std::get<TableInfo>(t);
            // Either source is enough to mark the table as a system table.
            info.systemTable = info.systemTable || entry.systemTable;
            if (Error e = readResultTypes(d->pages, entry, info))
                return e;
            // Stored only after both reads succeed, so a failure leaves the previously kept
            // definition in place.
            d->lastTable = std::move(info);
            return &*d->lastTable;
        }
    }
    return Error{ErrorKind::NoSuchTable, 0, "no such table"};
}

Error Database::scan(const TableInfo& table, const std::function<bool(const Row&)>& visit,
                     std::stop_token stop) {
    if (!d)
        return notFound();
    // One Row is reused for the whole scan: each row overwrites the last, so a visitor that wants
    // to keep values must copy them.
    Row values(table.columns.size());
    Error failed;
    const Error e = forEachRow(
        d->pages, table,
        [&](const RowView& row, std::uint32_t page) {
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                auto v = decodeValue(d->pages, table.columns[i], row, page);
                if (auto* err = std::get_if<Error>(&v)) {
                    // The callback can only say stop or go on, so the decode error is carried out
                    // in failed, which takes precedence over the result of forEachRow. The visitor
                    // never sees a partly decoded row.
                    failed = *err;
                    return false;
                }
                values[i] = std::move(std::get<Value>(v));
            }
            return visit(values);
        },
        stop);
    // Rows already visited cannot be taken back: a file that changed says so and is read
    // afresh from the next call on.
    Error result = failed ? failed : e;
    reopenIfChanged(result);
    return result;
}

Error Database::forEachIndexEntry(
    const TableInfo& table, std::u16string_view index,
    const std::function<bool(std::span<const std::uint8_t>, std::uint32_t, std::uint8_t)>& visit) {
    if (!d)
        return notFound();
    for (const IndexInfo& i : table.indexes) {
        if (!sameName(i.name, index))
            continue;
        if (!i.backed)
            return damaged(table.definitionPage, "the index names no real index");
        // The jet:: qualifier is needed: unqualified, the name would find this member function
        // instead of the free one.
        return jet::forEachIndexEntry(d->pages, table, i,
                                      [&](const IndexEntryView& e) { return visit(e.key, e.page, e.row); });
    }
    return Error{ErrorKind::NoSuchColumn, 0, "no such index"};
}

// Success also proves that d is set, since tableOnce refuses a closed database; findFirstOnce and
// lookupPlan rely on this, and on findColumn then finding the column.
Result<const TableInfo*> Database::tableWithColumn(std::u16string_view tableName, std::u16string_view column) {
    auto t = tableRef(tableName);
    if (auto* info = std::get_if<const TableInfo*>(&t); info && !findColumn(**info, column))
        return Error{ErrorKind::NoSuchColumn, 0, "no such column"};
    return t;
}

} // namespace jet
