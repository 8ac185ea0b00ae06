#include "keptsource.h"

#include "firebirdsource.h"
#include "mariadbsource.h"
#include "odbcsource.h"
#include "pgsource.h"

#include <mutex>

namespace platform {

std::unique_ptr<ServerSource> makeServerSource(const ServerUrl& url, const QString& password) {
    switch (url.kind) {
    case ServerUrl::Kind::PostgreSql:
        return makePostgreSqlSource(url, password);
    case ServerUrl::Kind::Firebird:
        return makeFirebirdSource(url, password);
    case ServerUrl::Kind::Odbc:
        return makeOdbcSource(url, password);
    case ServerUrl::Kind::MariaDb:
        break;
    }
    return makeMariaDbSource(url, password);
}

namespace {

struct Kept {
    std::mutex mutex;
    QString url;
    QString password;
    std::shared_ptr<ServerSource> source;
};

// A source let go closes its connection the way its own disconnect() does (Firebird's on a
// worker, as closing it waits for the server), not in its destructor on this thread.
void letGo(std::shared_ptr<ServerSource>& source) {
    if (source)
        source->disconnect();
    source.reset();
}

Kept& kept() {
    static Kept one;
    return one;
}

} // namespace

void forgetKeptServerSource() {
    Kept& k = kept();
    const std::lock_guard lock(k.mutex);
    letGo(k.source);
    k.password.clear();
}

std::shared_ptr<ServerSource> keptServerSource(const ServerUrl& url, const QString& password) {
    Kept& slot = kept();
    const std::lock_guard lock(slot.mutex);
    const QString key = url.displayText();
    if (!slot.source || slot.url != key || slot.password != password) {
        letGo(slot.source);
        slot.source = makeServerSource(url, password);
        slot.url = key;
        slot.password = password;
    }
    return slot.source;
}

} // namespace platform
