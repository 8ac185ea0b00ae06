#pragma once

// Any database with an ODBC driver, through the unixODBC driver manager: Microsoft SQL Server
// through FreeTDS (tdsodbc) or Microsoft's own driver, and every other engine that has one. The
// driver's calls block, so each runs on a bounded worker (boundedwork.h) and the caller waits no
// longer than its deadline; at the deadline SQLCancel goes, from another worker, to a statement
// still running, and the driver's login, connection and query time-outs end a worker left
// behind. A connection given up on is dropped, not used again.

#include "serversource.h"
#include "serverurl.h"

namespace platform {

std::unique_ptr<ServerSource> makeOdbcSource(const ServerUrl& url, const QString& password);

} // namespace platform
