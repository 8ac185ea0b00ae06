/*
 * Turns a location into a connected source: parse, take the kept source, connect. A refused URL
 * becomes BadConnectionString without the parser's text, and a failed connect returns null with
 * its error set.
 */
#include "serverconnection.h"

#include "keptsource.h"

namespace platform {

std::shared_ptr<ServerSource> openServer(const QString& location, const QString& password, Deadline deadline,
                                         DbError& error) {
    const ServerUrlParse parsed = parseServerUrl(location);
    if (!parsed.url) {
        error = DbError::BadConnectionString;
        return nullptr;
    }
    std::shared_ptr<ServerSource> source = keptServerSource(*parsed.url, password);
    error = source->connect(deadline);
    return error == DbError::None ? source : nullptr;
}

} // namespace platform
