#pragma once

// The look-up every product source answers.

#include <QString>

namespace platform {

// SELECT * FROM table WHERE column = ? with one bound text parameter.
struct EqualsQuery {
    QString table;
    QString column;
    QString parameter;
};

} // namespace platform
