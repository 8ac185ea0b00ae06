#pragma once

// A Firebird server (2.5 and later) through its client library, libfbclient. The library's
// calls block, so each look-up runs on a bounded worker (boundedwork.h) and the caller waits no
// longer than its deadline; at the deadline the running call is cancelled on the server
// (fb_cancel_operation) and the attachment is dropped, not used again. The attachment speaks
// UTF8, so the server converts WIN1254 columns; columns of character set NONE come as their
// bytes and are decoded from the URL's charset= (WIN1254 by default).

#include "serversource.h"
#include "serverurl.h"

#include <memory>

namespace platform {

std::unique_ptr<ServerSource> makeFirebirdSource(const ServerUrl& url, const QString& password);

} // namespace platform
