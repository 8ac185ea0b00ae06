/*
 * Reads one table of a database file through libmdb into plain Qt values, so tests can compare
 * what was written with what another reader finds. The file is opened and its catalog listed, then
 * the table's definition, columns and indices are read, then its rows. Each row is read twice: the
 * fetch converts it to text in bound buffers, and a second pass over the same page bytes gives
 * null flags and stored bytes. A failure ends the read with the error text set and keeps what was
 * gathered so far.
 */
#include "libmdbtable.h"

#include <QFile>

// mdbtools.h wraps <glib.h> in extern "C", which C++ does not accept; glib first avoids that.
#include <glib.h>
#include <mdbtools.h>
#include <memory>
#include <vector>

namespace {

// Room for the longest Memo the tests write, in UTF-8.
constexpr size_t kBindSize = 1 << 22;

// The table is declared after the handle in readWithLibmdb(), so it is freed first, while the
// handle it was read through is still open.
struct HandleCloser {
    void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

} // namespace

LibmdbTable readWithLibmdb(const QString& path, const QString& tableName) {
    LibmdbTable result;
    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb) {
        result.error = QStringLiteral("mdb_open failed");
        return result;
    }
    // Tells libmdb how much it may write to a bound buffer, so it must match the size of the
    // buffers made below.
    mdb_set_bind_size(mdb.get(), kBindSize);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        result.error = QStringLiteral("mdb_read_catalog failed");
        return result;
    }
    // Gathered before the table is looked up, so the names are there even when the result is "no
    // table".
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(entry))
            result.userTables << QString::fromUtf8(entry->object_name);
    }

    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb.get(), tableName.toUtf8().constData());
    if (!entry) {
        result.error = QStringLiteral("no table ") + tableName;
        return result;
    }
    std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
    if (!table) {
        result.error = QStringLiteral("mdb_read_table failed");
        return result;
    }
    mdb_read_columns(table.get());
    mdb_read_indices(table.get());
    result.definitionRowCount = table->num_rows;
    if (table->usage_map && table->map_sz > 0)
        result.usageMapType = table->usage_map[0];

    const auto columnCount = table->num_cols;
    // All buffers get their final size here, 4 MiB for each column, because libmdb keeps pointers
    // into them during the whole fetch loop.
    std::vector<std::vector<char>> bound(columnCount, std::vector<char>(kBindSize));
    for (unsigned i = 0; i < columnCount; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        result.columns.append({QString::fromUtf8(column->name), column->col_type, column->col_size});
        // libmdb counts bound columns from 1, the array from 0.
        mdb_bind_column(table.get(), static_cast<int>(i + 1), bound[i].data(), nullptr);
    }

    mdb_rewind_table(table.get());
    std::vector<MdbField> fields(columnCount);
    while (mdb_fetch_row(table.get())) {
        // The row just fetched is still on the page buffer; crack it again for the null flags.
        int start = 0;
        size_t length = 0;
        // The fetch has already moved cur_row on to the next row, hence the minus one.
        if (mdb_find_row(mdb.get(), static_cast<int>(table->cur_row) - 1, &start, &length) != 0) {
            result.error = QStringLiteral("mdb_find_row failed");
            return result;
        }
        // The low 13 bits are the row's offset in the page and the bits above are flags: 0x4ABC
        // gives 0x0ABC.
        mdb_crack_row(table.get(), start & 0x1FFF, length, fields.data());
        QList<LibmdbField> row;
        for (unsigned i = 0; i < columnCount; ++i) {
            LibmdbField field;
            field.null = fields[i].is_null != 0;
            field.text = QString::fromUtf8(bound[i].data());
            // The value points into the page buffer, which a later fetch can overwrite, so the
            // bytes are copied. A null field keeps stored empty.
            if (!field.null)
                field.stored = QByteArray(reinterpret_cast<const char*>(fields[i].value), fields[i].siz);
            row.append(field);
        }
        result.rows.append(row);
    }
    return result;
}
