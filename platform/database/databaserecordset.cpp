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
    jet::Error error;
    std::vector<std::u16string> columns;
    std::optional<jet::Row> row;
};

QueryAnswer findFirstRow(jet::Database& database, const std::u16string& table, const std::u16string& column,
                         const std::u16string& parameter, const std::stop_token& stop) {
    QueryAnswer answer;
    jet::Result<jet::TableInfo> info = database.table(table);
    if (const jet::Error* error = jet::failure(info)) {
        answer.error = *error;
        return answer;
    }
    for (const jet::ColumnInfo& c : std::get<jet::TableInfo>(info).columns)
        answer.columns.push_back(c.name);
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
    bool fail(DbError kind, const jet::Error& why = {}) {
        error = kind;
        errorPage = why.page;
        errorDetail = QString::fromStdString(why.detail);
        return false;
    }

    bool open = false;
    QStringList columns;
    // The first matching row; nullopt: at the end. An entry is nullopt where the value cannot be read.
    std::optional<std::vector<std::optional<FieldValue>>> row;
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

    const Deadline deadline = link.takeQueryDeadline();
    std::stop_source stop;
    std::optional<QueryAnswer> answer = runBefore<QueryAnswer>(
        deadline,
        [database = link.database, table = query.table.toStdU16String(),
         column = query.column.toStdU16String(), parameter = query.parameter.toStdU16String(),
         token = stop.get_token()] { return findFirstRow(*database, table, column, parameter, token); });
    if (!answer) {
        link.abandon(stop);
        return d->fail(DbError::TimedOut);
    }
    if (answer->error)
        return d->fail(toDbError(answer->error.kind), answer->error);

    d->columns.clear();
    for (const std::u16string& name : answer->columns)
        d->columns.append(QString::fromStdU16String(name));
    d->row.reset();
    if (answer->row) {
        d->row.emplace();
        for (const jet::Value& value : *answer->row)
            d->row->push_back(toFieldValue(value));
    }
    d->open = true;
    d->error = DbError::None;
    return true;
}

bool Recordset::openOnServer(const EqualsQuery& query, Connection::Impl& link) {
    ServerAnswer answer = link.server->findFirst(query, link.takeQueryDeadline());
    if (answer.error != DbError::None)
        return d->fail(answer.error);
    d->columns.clear();
    d->row.reset();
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
    return !d->row.has_value();
}

std::optional<FieldValue> Recordset::field(const QString& column) const {
    if (!d->open) {
        d->error = DbError::NotOpen;
        return std::nullopt;
    }
    if (!d->row) {
        d->error = DbError::NoCurrentRow;
        return std::nullopt;
    }
    for (qsizetype i = 0; i < d->columns.size() && static_cast<std::size_t>(i) < d->row->size(); ++i) {
        if (d->columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return (*d->row)[static_cast<std::size_t>(i)];
    }
    d->error = DbError::NoSuchColumn;
    return std::nullopt;
}

bool Recordset::close() {
    if (!d->open)
        return d->fail(DbError::NotOpen);
    d->open = false;
    d->columns.clear();
    d->row.reset();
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
