#pragma once

// The failure kinds every product source reports, a file or a server alike.

namespace platform {

// Why the last operation on a connection or result set failed. The window ignores it; the
// installation check reports it.
enum class DbError {
    None,
    NotOpen,      // the object is not open (closing or reading what is not open)
    AlreadyOpen,  // opening, or changing the connection string of, what is open
    NoCurrentRow, // reading a field of a result set at its end
    BadConnectionString,
    FileNotFound, // also: a wrong password looks like this to the caller of open() (see passwordRefused())
    NotAFile,     // a folder, a device
    AccessDenied,
    NotJet4,             // not a Jet database at all
    UnsupportedVersion,  // a later Access format
    Damaged,             // page given by errorPage()
    WrongPassword,       // not from open(), which reports FileNotFound; for the installation check
    PasswordFileRefused, // QEL.key that group or others may read or write
    NoSuchTable,
    NoSuchColumn,
    TimedOut, // the storage did not answer within the budget
    Io,
    // A database server named by a URL (serverurl.h):
    ServerUnreachable, // no connection: refused, no route, gone away, not a server of that kind
    TlsRefused,        // TLS asked for by the URL and not offered, or the certificate not accepted
    NoSuchDatabase,    // the server has no database of the URL's name
    ServerFull,        // the server takes no more connections (max_connections reached)
    // The shop's own query (sorgu=):
    QueryRefused,     // not one reading SELECT with one '?', or no urun or satis in its result
    QueryNotForFiles, // given for an Access file, whose reader runs no SQL
    // An ODBC source (ip=odbc:...):
    DriverMissing, // the DSN is not configured or its driver is not installed
};

} // namespace platform
