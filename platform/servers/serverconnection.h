#pragma once

// How a Connection and a Recordset reach a server when Data Source holds a URL.

#include "dberror.h"
#include "serversource.h"

#include <QString>
#include <memory>

namespace platform {

// The kept source for location, connected by deadline; error set when it fails.
std::shared_ptr<ServerSource> openServer(const QString& location, const QString& password, Deadline deadline,
                                         DbError& error);

} // namespace platform
