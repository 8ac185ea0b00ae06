/*
 * Keeps the settings of a database link and opens it either as a Jet file or on a server.
 * setConnectionString() and setProperty() store settings while the link is closed; open() checks
 * the provider, then the form of Data Source decides between the two. At most one of database and
 * server is set, and either one being set counts as open.
 */
#include "database.h"
#include "databaseconnectionstate.h"
#include "databaseerror.h"
#include "keptsource.h"
#include "serverconnection.h"

#include <QFile>
#include <string>
#include <variant>

namespace platform {

namespace {

const QString kProviderKey = QStringLiteral("provider");
const QString kDataSourceKey = QStringLiteral("data source");
const QString kPasswordKey = QStringLiteral("jet oledb:database password");
const QString kJetProvider = QStringLiteral("microsoft.jet.oledb.4.0");

using OpenResult = jet::Result<jet::Database>;

} // namespace

Connection::Connection() : Connection(kLookupBudget) {}

Connection::Connection(std::chrono::milliseconds budget) : d(std::make_unique<Impl>(budget)) {}

Connection::~Connection() = default;

bool Connection::setConnectionString(const QString& text) {
    if (d->database || d->server)
        return d->fail(DbError::AlreadyOpen);
    // Malformed text replaces earlier good settings with nullopt, so open() fails until valid text
    // is set.
    d->attributes = parseConnectionString(text);
    return d->attributes ? d->succeed() : d->fail(DbError::BadConnectionString);
}

bool Connection::setProperty(const QString& name, const QString& value) {
    if (name.trimmed().compare(kPasswordKey, Qt::CaseInsensitive) != 0)
        return d->fail(DbError::BadConnectionString);
    if (d->database || d->server)
        return d->fail(DbError::AlreadyOpen);
    d->passwordProperty = value;
    return d->succeed();
}

bool Connection::open() {
    if (d->database || d->server)
        return d->fail(DbError::AlreadyOpen);
    // A server URL needs the Jet provider name too. With no connection string set, the provider
    // reads as empty and this fails.
    if (!d->attributes || d->attributes->value(kProviderKey).compare(kJetProvider, Qt::CaseInsensitive) != 0)
        return d->fail(DbError::BadConnectionString);
    const QString location = d->attributes->value(kDataSourceKey);
    if (location.isEmpty())
        return d->fail(DbError::FileNotFound);

    const Deadline deadline = std::chrono::steady_clock::now() + d->budget;
    if (isServerUrl(location)) {
        DbError error = DbError::None;
        // A password property that was set wins even when it is empty.
        d->server = openServer(location, d->passwordProperty.value_or(d->attributes->value(kPasswordKey)),
                               deadline, error);
        if (!d->server)
            return d->fail(error);
        d->firstQueryDeadline = deadline;
        return d->succeed();
    }
    forgetKeptServerSource();
    const std::string path = QFile::encodeName(location).toStdString();
    const std::u16string password =
        d->passwordProperty.value_or(d->attributes->value(kPasswordKey)).toStdU16String();
    // The work holds its own copies of path and password, since it may still be running after this
    // function has returned.
    std::optional<OpenResult> opened = runBefore<OpenResult>(
        deadline, [open = d->openDatabase, path, password] { return open(path, password); });
    if (!opened)
        return d->fail(DbError::TimedOut);
    if (const jet::Error* error = jet::failure(*opened))
        return d->fail(toDbError(error->kind), error->page, error->kind == jet::ErrorKind::WrongPassword);
    // Shared ownership lets a query's worker keep the reader alive after the connection has let go
    // of it.
    d->database = std::make_shared<jet::Database>(std::move(std::get<jet::Database>(*opened)));
    d->firstQueryDeadline = deadline;
    return d->succeed();
}

// Attributes and password stay, so open() can follow without setting them again.
bool Connection::close() {
    if (!d->database && !d->server)
        return d->fail(DbError::NotOpen);
    d->database.reset();
    d->server.reset(); // the server's connection itself is kept for the next scan
    d->firstQueryDeadline.reset();
    return d->succeed();
}

bool Connection::isOpen() const {
    return d->database != nullptr || d->server != nullptr;
}

DbError Connection::lastError() const {
    return d->error;
}

quint32 Connection::errorPage() const {
    return d->errorPage;
}

bool Connection::passwordRefused() const {
    return d->passwordRefused;
}

} // namespace platform
