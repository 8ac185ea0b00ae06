#pragma once

// The floor a server look-up is measured beside: the same statement the source prepares, in a
// loop of the client library alone, prepared once, found and not found in turn.

#include <QByteArray>
#include <QString>
#include <optional>

// Median milliseconds of one execution (with its fetch); nullopt with a message on failure.
// barcode(i) is the i-th barcode to look up.
std::optional<double> postgreSqlFloor(const QByteArray& connectionInfo, const QByteArray& statement,
                                      QString (*barcode)(int));
std::optional<double> firebirdFloor(const QByteArray& database, const QByteArray& user, const QByteArray& password,
                                    const QByteArray& statement, QString (*barcode)(int));
