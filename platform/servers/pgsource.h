#pragma once

// A PostgreSQL server through libpq, driven without blocking: every wait is a poll() on the
// connection's socket that ends by the deadline, so a server that stops answering (packets
// dropped, a query that hangs, a stopped process) costs the caller no more than its budget and
// leaves no thread behind. A host name is resolved on a bounded worker and handed to libpq as
// its address; the name itself stays the one TLS checks the certificate against.

#include "serversource.h"
#include "serverurl.h"

#include <memory>

namespace platform {

std::unique_ptr<ServerSource> makePostgreSqlSource(const ServerUrl& url, const QString& password);

} // namespace platform
