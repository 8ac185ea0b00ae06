#pragma once

// A table as libmdb (mdbtools) reads it: the independent reader the written files must satisfy.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct LibmdbField {
    bool null = true;  // from libmdb's own reading of the row's null mask
    QString text;      // the value as libmdb converts it to text
    QByteArray stored; // the bytes the row holds for it (a long-value pointer for Memo and OLE)
};

struct LibmdbColumn {
    QString name;
    int type = 0;
    int size = 0;
};

struct LibmdbTable {
    QString error; // empty when the file and the table could be read
    QStringList userTables;
    QList<LibmdbColumn> columns;
    unsigned definitionRowCount = 0; // what the table definition says
    int usageMapType = -1;           // first byte of the table's usage map
    QList<QList<LibmdbField>> rows;
};

LibmdbTable readWithLibmdb(const QString& path, const QString& table);
