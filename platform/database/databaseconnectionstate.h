#pragma once

// What a Connection holds; shared with the result sets opened on it.

#include "database.h"
#include "jet/database/database.h"
#include "serversource.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace platform {

struct Connection::Impl {
    explicit Impl(std::chrono::milliseconds lookupBudget) : budget(lookupBudget) {}

    bool fail(DbError kind, quint32 page = 0, bool wrongPassword = false) {
        error = kind;
        errorPage = page;
        passwordRefused = wrongPassword;
        return false;
    }
    bool succeed() {
        error = DbError::None;
        errorPage = 0;
        passwordRefused = false;
        return true;
    }

    // Every query completes the look-up begun by open() and shares its budget: a look-up that
    // tries a barcode's other forms after a miss still ends within the one budget. A query on a
    // connection that was never opened gets a budget of its own.
    Deadline takeQueryDeadline() {
        if (!lookupDeadline)
            lookupDeadline = std::chrono::steady_clock::now() + budget;
        return *lookupDeadline;
    }

    // After a query overran, its worker may still be reading: the reader serves one thread at
    // a time, so the connection lets go of it and counts as closed.
    void abandon(std::stop_source& running) {
        running.request_stop();
        database.reset();
        lookupDeadline.reset();
    }

    using Opener = std::function<jet::Result<jet::Database>(const std::string& path, const std::u16string& password,
                                                            std::stop_token stop)>;

    std::chrono::milliseconds budget;
    Opener openDatabase = &jet::Database::openFile; // tests put storage that hangs here
    std::optional<QHash<QString, QString>> attributes = QHash<QString, QString>{}; // nullopt: malformed
    std::optional<QString> passwordProperty;
    std::shared_ptr<jet::Database> database; // set while open on a file
    std::shared_ptr<ServerSource> server;    // set while open on a server (Data Source is a URL)
    std::optional<Deadline> lookupDeadline;
    DbError error = DbError::None;
    quint32 errorPage = 0;
    bool passwordRefused = false;
};

} // namespace platform
