#pragma once

// Waiting on a client library's socket until a deadline, and resolving a host name within one.

#include "boundedwork.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

enum class SocketWait { Ready, TimedOut, Failed };

// poll() on fd for events (POLLIN, POLLOUT) until it is ready or the deadline has passed.
SocketWait waitForSocket(int fd, short events, Deadline deadline);

// The numeric addresses of host, at most four, resolved on a worker so that a resolver that
// does not answer cannot hold the caller past its deadline. A numeric host comes back as it is.
// nullopt: the name does not resolve, or not in time.
std::optional<QStringList> resolveHost(const QString& host, Deadline deadline);

} // namespace platform
