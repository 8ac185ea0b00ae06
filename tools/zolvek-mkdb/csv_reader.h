#pragma once

// Separated values as spreadsheets write them: fields separated by ';' (or ','), '"' quotes a
// field, "" inside quotes is one quote, a quoted field may hold the separator and line breaks.
// Line ends may be LF or CRLF.

#include <QList>
#include <QString>

struct CsvField {
    QString text;
    bool quoted = false; // an unquoted empty field stands for null
};

struct CsvRecord {
    int line = 0; // where the record starts, from 1
    QList<CsvField> fields;
};

struct CsvParse {
    QList<CsvRecord> records; // empty lines are left out
    QString error;            // empty on success; names the line and the column
};

// columns name the fields in messages, in their order ("urun sütunu"); without them the first
// record, the header, names them; a field past them is named by its number ("4. sütun").
CsvParse parseCsv(const QString& text, QChar separator = u';', const QStringList& columns = {});

// The separator of a file whose header line names its columns: ';' or ',', whichever the first
// line holds (';' when it holds both, as a Turkish spreadsheet's header may hold a ',').
QChar detectSeparator(const QString& text);
