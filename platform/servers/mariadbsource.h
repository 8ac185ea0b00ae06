#pragma once

// A MariaDB or MySQL server through MariaDB Connector/C. The library's calls block, so each
// runs on a bounded worker (boundedwork.h) and the caller waits no longer than its deadline;
// the library's own connect, read and write time-outs end a worker left behind by a server that
// stopped answering, and the connection it held is dropped, not used again.

#include "serversource.h"
#include "serverurl.h"

#include <memory>

namespace platform {

std::unique_ptr<ServerSource> makeMariaDbSource(const ServerUrl& url, const QString& password);

} // namespace platform
