#pragma once

// Making the source a URL names, and the one kept from scan to scan.

#include "serversource.h"
#include "serverurl.h"

#include <chrono>
#include <memory>

namespace platform {

// A new, unconnected source for the URL and password.
std::unique_ptr<ServerSource> makeServerSource(const ServerUrl& url, const QString& password);

// The source the look-up keeps between scans: the same one while the URL and the password stay
// the same, a new one when either changed. Used from one thread at a time.
std::shared_ptr<ServerSource> keptServerSource(const ServerUrl& url, const QString& password);
// Lets the kept source go (ip= names a file now): no idle connection stays open for nothing.
void forgetKeptServerSource();

// TCP keep-alive on a kept connection: the first probe after this long idle, then every
// interval, given up after this many unanswered.
inline constexpr int kKeepAliveIdleSeconds = 30;
inline constexpr int kKeepAliveIntervalSeconds = 10;
inline constexpr int kKeepAliveProbes = 3;

// The statement time-out set on the server side: a query the look-up gave up on ends there too.
inline constexpr std::chrono::milliseconds kServerStatementTimeout = kLookupBudget;

} // namespace platform
