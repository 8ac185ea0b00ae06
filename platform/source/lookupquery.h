#pragma once

// The look-up every product source answers.

#include <QString>

namespace platform {

// SELECT * FROM table WHERE column = ? with one bound text parameter; on a server, the shop's
// own statement in its place when one is given.
struct EqualsQuery {
    QString table;
    QString column;
    QString parameter;
    // sorgu= as written: one SELECT with one '?' for the parameter (shopquery.h). Empty: the
    // equality above. A file refuses it (DbError::QueryNotForFiles).
    QString statement = {};
};

} // namespace platform
