#pragma once

// The look-up on a million indexed rows in a PostgreSQL and a MariaDB server started for the
// run, over loopback, with the connection kept between look-ups as the window keeps it; and
// PostgreSQL's rate with ten concurrent look-up loops, each on its own connection, beside one
// loop's rate measured the same way; PostgreSQL's look-up also through its ODBC driver.

#include <QString>
#include <optional>

// "pg_1m=… odbc_pg_1m=… maria_1m=… pg_1m_x1=… pg_1m_x10=…" (median milliseconds; look-ups per second), the
// lines before it printed as it goes; nullopt with a message when anything failed or answered wrong.
std::optional<QString> serverLookupFigures();
