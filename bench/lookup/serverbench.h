#pragma once

// The look-up on a million indexed rows in PostgreSQL, MariaDB and Firebird servers started for
// the run, over loopback, with the connection kept between look-ups as the window keeps it; the
// shop's own query on a million items in three tables in PostgreSQL; beside each (not MariaDB)
// the same statement in a loop of the client library alone, prepared once, measured in turns
// with it, and the parts of the window's look-up (the settings files, our source); and
// PostgreSQL's rate with ten concurrent look-up loops, each on its own connection, beside one
// loop's rate measured the same way; PostgreSQL's look-up also through its ODBC driver.

#include <QString>
#include <optional>

// "pg_1m=… pg_floor_1m=… odbc_pg_1m=… odbc_pg_floor_1m=… query_pg_1m=… query_pg_floor_1m=… pg_1m_x1=… pg_1m_x10=… maria_1m=…
// fb_1m=… fb_floor_1m=…" (median milliseconds; look-ups per second), the
// lines before it printed as it goes; nullopt with a message when anything failed or answered wrong.
std::optional<QString> serverLookupFigures();
