#pragma once

// Small helpers for opening databases in reader tests.

#include "jet/database/database.h"

#include <QString>
#include <vector>

namespace jettest {

jet::Result<jet::Database> openPath(const QString& path, const QString& password = {});
QByteArray readWholeFile(const QString& path);
std::vector<std::uint8_t> toBytes(const QByteArray& data);

// Every row of a table through scan(); an error ends the list and is stored in error.
std::vector<jet::Row> allRows(jet::Database& db, const QString& table, jet::Error* error = nullptr);

QString text(const jet::Value& v);
// A row's values as text joined by '|', "<none>" for no row.
QString rowText(const std::optional<jet::Row>& row);

} // namespace jettest
