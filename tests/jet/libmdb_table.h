#pragma once

// What libmdb (mdbtools) reads from a Jet file: the independent reader our own is checked against.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace jettest {

struct LibmdbColumn {
    QString name;
    int type = 0;
};

struct LibmdbIndex {
    QString name;
    bool primaryKey = false;
    bool unique = false;
    bool foreignKey = false;
    QStringList columns; // names of the indexed columns
};

struct LibmdbTable {
    std::vector<LibmdbColumn> columns;
    std::vector<LibmdbIndex> indexes;
    // Bound values as libmdb gives them (UTF-8 text); libmdb reports null and "" alike, as empty.
    std::vector<QStringList> rows;
};

struct LibmdbFile {
    bool opened = false;
    QStringList userTables;
};

// Dates come back as "YYYY-MM-DDTHH:MM:SS", numbers in the C locale.
LibmdbFile libmdbTables(const QString& path);
std::optional<LibmdbTable> libmdbReadTable(const QString& path, const QString& table);

} // namespace jettest
