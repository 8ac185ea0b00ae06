#pragma once

// The floor a server look-up is measured beside: the same statement the source prepares, run by
// the client library alone, prepared once. One look-up a call, so that the floor can be measured
// in turns with the window's look-up.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class ClientLoop {
public:
    virtual ~ClientLoop() = default;
    // Milliseconds of one execution with its fetch; nullopt when it failed.
    virtual std::optional<double> lookUp(const QString& barcode) = 0;
};

// nullopt (with a message on standard error) when the connection or the prepare failed.
std::unique_ptr<ClientLoop> postgreSqlLoop(const QByteArray& connectionInfo, const QByteArray& statement);
std::unique_ptr<ClientLoop> firebirdLoop(const QByteArray& database, const QByteArray& user,
                                         const QByteArray& password, const QByteArray& statement);
