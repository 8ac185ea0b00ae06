/*
 * Reads a database through libmdb and copies the result into plain Qt structures, so nothing of
 * libmdb outlives a call. Both entry points open their own handle and load the catalog before they
 * look at any table. Reading a table then goes in a fixed order: definition, columns and indexes,
 * bound buffers, rewind, and a fetch loop that refills those buffers for each row.
 */
#include "libmdb_table.h"

// mdbtools.h wraps <glib.h> in extern "C", which C++ templates in glib refuse; include it first.
#include <glib.h>
#include <mdbtools.h>
#include <memory>

namespace jettest {

namespace {

constexpr std::size_t kBindSize = 256 * 1024;

// Lets unique_ptr close the handle on every return path, the early ones included; it isn't called
// for a null handle.
struct HandleCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

Handle openHandle(const QString& path) {
    Handle mdb(mdb_open(path.toLocal8Bit().constData(), MDB_NOFLAGS));
    if (mdb) {
        mdb_set_date_fmt(mdb.get(), "%Y-%m-%dT%H:%M:%S");
        // Room for multi-page memo values; libmdb cuts values at the bind size.
        mdb_set_bind_size(mdb.get(), kBindSize);
    }
    return mdb;
}

} // namespace

LibmdbFile libmdbTables(const QString& path) {
    LibmdbFile out;
    Handle mdb = openHandle(path);
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE))
        return out;
    out.opened = true;
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            out.userTables << QString::fromUtf8(entry->object_name);
    }
    return out;
}

// Gives nullopt when the file, its catalog, the named table or its definition can't be read; a
// table without rows gives a value with empty rows.
std::optional<LibmdbTable> libmdbReadTable(const QString& path, const QString& table) {
    Handle mdb = openHandle(path);
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE))
        return std::nullopt;
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb.get(), table.toUtf8().constData());
    if (!entry)
        return std::nullopt;
    MdbTableDef* t = mdb_read_table(entry);
    if (!t)
        return std::nullopt;
    mdb_read_columns(t);
    mdb_read_indices(t);

    LibmdbTable out;
    for (guint i = 0; i < t->num_idxs; ++i) {
        const auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, i));
        LibmdbIndex index{QString::fromUtf8(idx->name),
                          idx->index_type == 1,
                          (idx->flags & 0x01) != 0,
                          idx->index_type == 2,
                          {}};
        // libmdb gives the position in its column list, counted from 1.
        for (unsigned k = 0; k < idx->num_keys; ++k) {
            // Number 1 becomes 0, the first column; a number outside the list, such as 0, yields
            // "?" in place of a read past the array.
            const int at = idx->key_col_num[k] - 1;
            index.columns
                << (at >= 0 && guint(at) < t->num_cols
                        ? QString::fromUtf8(
                              static_cast<MdbColumn*>(g_ptr_array_index(t->columns, guint(at)))->name)
                        : QStringLiteral("?"));
        }
        out.indexes.push_back(index);
    }
    const guint count = t->num_cols;
    // libmdb keeps the addresses handed to mdb_bind_column, so buffers and lengths get their full
    // size here and must not be resized until the last fetch. Each column takes 262145 bytes.
    std::vector<std::vector<char>> buffers(count, std::vector<char>(mdb->bind_size + 1));
    std::vector<int> lengths(count);
    for (guint i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        out.columns.push_back({QString::fromUtf8(col->name), col->col_type});
        mdb_bind_column(t, static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
    }
    mdb_rewind_table(t);
    // Each fetch overwrites the bound buffers, so the values are copied into row before the next
    // one.
    while (mdb_fetch_row(t)) {
        QStringList row;
        for (guint i = 0; i < count; ++i)
            row << QString::fromUtf8(buffers[i].data(), lengths[i]);
        out.rows.push_back(row);
    }
    // The definition belongs to the open handle and is freed first; mdb closes when the function
    // returns.
    mdb_free_tabledef(t);
    return out;
}

} // namespace jettest
