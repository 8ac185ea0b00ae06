#pragma once

// What the installation check says of an ODBC source (ip=odbc:...): its failures in the
// installer's words, the driver and whether the link is encrypted.

#include "checkcontext.h"
#include "report.h"
#include "serversource.h"
#include "serverurl.h"

#include <QString>

namespace zolvek::check {

// The form ip= takes for an ODBC source, for the fix of a string that does not parse.
QString odbcLocationForm();

// The Debian package that installs the driver a string names (Driver=FreeTDS: tdsodbc), or
// where none does, how to get it; empty for a driver we know nothing of.
QString odbcDriverPackage(const QString& driver);

void reportOdbcConnectFailure(Report& report, const CheckContext& context, const platform::ServerUrl& url,
                              platform::DbError error, const QString& message);

// The driver and its version, the server's name and version, and the encryption of the link.
void reportOdbcFacts(Report& report, const platform::ServerUrl& url, const platform::ServerFacts& facts,
                     qint64 connectMs);

} // namespace zolvek::check
