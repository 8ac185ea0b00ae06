/*
 * Runs one equality query and keeps its first matching row for eof() and field(). open() sends a
 * file query to a worker that must answer before the connection's deadline, and passes a server
 * query to openOnServer(). Each path fills its own pair of column names and row, and fromFile
 * tells the readers which pair counts. The result set keeps no link to the connection, only the
 * answer.
 */
#include "database.h"
#include "databaseconnectionstate.h"
#include "databaseerror.h"
#include "databasevalue.h"

#include <QStringList>
#include <string>
#include <vector>

namespace platform {

namespace {

// What a query brings back from its worker: the column names and the first matching row.
struct QueryAnswer {
    // Tests false when the query went through; an empty row is then a miss, not a failure.
    jet::Error error;
    std::vector<std::u16string> columns;
    std::optional<jet::Row> row;
};

// The column names come first because findFirst() is told which columns to return, and field()
// later pairs names and values by position. The stop token reaches only the row search, not the
// reading of the names.
QueryAnswer findFirstRow(jet::Database& database, const std::u16string& table, const std::u16string& column,
                         const std::u16string& parameter, const std::stop_token& stop) {
    QueryAnswer answer;
    jet::Result<std::vector<std::u16string>> names = database.columnNames(table);
    if (const jet::Error* error = jet::failure(names)) {
        answer.error = *error;
        return answer;
    }
    answer.columns = std::move(std::get<std::vector<std::u16string>>(names));
    jet::Result<std::optional<jet::Row>> found =
        database.findFirst(table, column, parameter, answer.columns, stop);
    if (const jet::Error* error = jet::failure(found))
        answer.error = *error;
    else
        answer.row = std::move(std::get<std::optional<jet::Row>>(found));
    return answer;
}

} // namespace

struct Recordset::Impl {
    // Leaves open and the stored row alone, so a second open() on an open result set fails without
    // losing the current row.
    bool fail(DbError kind, const jet::Error& why = {}) {
        error = kind;
        errorPage = why.page;
        errorDetail = QString::fromStdString(why.detail);
        return false;
    }

    void clearRow() {
        columns.clear();
        row.reset();
        fileColumns.clear();
        fileRow.reset();
    }

    bool open = false;
    // A server's answer: the first matching row; nullopt: at the end. An entry is nullopt where
    // the value cannot be read.
    QStringList columns;
    std::optional<std::vector<std::optional<FieldValue>>> row;
    // A file's answer, kept as the reader gave it: a field is converted when it is asked for.
    std::vector<std::u16string> fileColumns;
    std::optional<jet::Row> fileRow;
    // Set by each successful open; it selects the pair of members that eof() and field() read.
    bool fromFile = false;
    DbError error = DbError::None;
    quint32 errorPage = 0;
    QString errorDetail;
};

Recordset::Recordset() : d(std::make_unique<Impl>()) {}

Recordset::~Recordset() = default;

bool Recordset::open(const EqualsQuery& query, Connection& connection) {
    if (d->open)
        return d->fail(DbError::AlreadyOpen);
    Connection::Impl& link = *connection.impl();
    if (link.server)
        return openOnServer(query, link);
    if (!link.database)
        return d->fail(DbError::NotOpen);
    if (!query.statement.isEmpty())
        return d->fail(DbError::QueryNotForFiles);

    const Deadline deadline = link.takeQueryDeadline();
    std::stop_source stop;
    // The worker owns a share of the database and copies of the query texts, because after a
    // timeout it may go on reading when this call and its arguments are gone.
    std::optional<QueryAnswer> answer = runBefore<QueryAnswer>(
        deadline,
        [database = link.database, table = query.table.toStdU16String(),
         column = query.column.toStdU16String(), parameter = query.parameter.toStdU16String(),
         token = stop.get_token()] { return findFirstRow(*database, table, column, parameter, token); });
    if (!answer) {
        // This also closes the connection: a further query on it fails with NotOpen until
        // Connection::open() succeeds again.
        link.abandon(stop);
        return d->fail(DbError::TimedOut);
    }
    if (answer->error)
        return d->fail(toDbError(answer->error.kind), answer->error);

    d->clearRow();
    d->fromFile = true;
    d->fileColumns = std::move(answer->columns);
    d->fileRow = std::move(answer->row);
    d->open = true;
    d->error = DbError::None;
    return true;
}

bool Recordset::openOnServer(const EqualsQuery& query, Connection::Impl& link) {
    ServerAnswer answer = link.server->findFirst(query, link.takeQueryDeadline());
    // Only the kind of error is passed on, so errorPage becomes 0 and errorDetail empty for a
    // server failure.
    if (answer.error != DbError::None)
        return d->fail(answer.error);
    d->clearRow();
    d->fromFile = false;
    // A miss still opens the result set: row stays nullopt and eof() returns true.
    if (answer.row) {
        for (const QString& name : answer.row->columns)
            d->columns.append(name);
        d->row = std::move(answer.row->values);
    }
    d->open = true;
    d->error = DbError::None;
    return true;
}

std::optional<bool> Recordset::eof() const {
    if (!d->open) {
        d->error = DbError::NotOpen;
        return std::nullopt;
    }
    return d->fromFile ? !d->fileRow.has_value() : !d->row.has_value();
}

std::optional<FieldValue> Recordset::field(const QString& column) const {
    if (!d->open) {
        d->error = DbError::NotOpen;
        return std::nullopt;
    }
    if (d->fromFile ? !d->fileRow : !d->row) {
        d->error = DbError::NoCurrentRow;
        return std::nullopt;
    }
    if (d->fromFile) {
        // Stops at the shorter of names and values: with three names and two values, the third
        // column reports NoSuchColumn. A found value that cannot be converted gives nullopt but
        // leaves lastError() unchanged.
        for (std::size_t i = 0; i < d->fileColumns.size() && i < d->fileRow->size(); ++i) {
            if (QStringView(d->fileColumns[i]).compare(column, Qt::CaseInsensitive) == 0)
                return toFieldValue((*d->fileRow)[i]);
        }
        d->error = DbError::NoSuchColumn;
        return std::nullopt;
    }
    for (qsizetype i = 0; i < d->columns.size() && static_cast<std::size_t>(i) < d->row->size(); ++i) {
        if (d->columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return (*d->row)[static_cast<std::size_t>(i)];
    }
    d->error = DbError::NoSuchColumn;
    return std::nullopt;
}

// Needed before the result set can be opened again, even when the query matched nothing.
bool Recordset::close() {
    if (!d->open)
        return d->fail(DbError::NotOpen);
    d->open = false;
    d->clearRow();
    d->error = DbError::None;
    return true;
}

bool Recordset::isOpen() const {
    return d->open;
}

DbError Recordset::lastError() const {
    return d->error;
}

quint32 Recordset::errorPage() const {
    return d->errorPage;
}

QString Recordset::errorDetail() const {
    return d->errorDetail;
}

} // namespace platform
