#pragma once

// The database access layer: a connection and a forward-only, read-only result set over the
// Jet 4.0 reader in jet/. Every operation reports failure through its return value and never
// throws; callers that pass over a failing step simply go on with the next one.

#include <QString>

#include <memory>
#include <optional>

namespace platform {

// Why the last operation on a connection or result set failed. The window ignores it; the
// installation check reports it.
enum class DbError {
    None,
    NotOpen,         // the object is not open (closing or reading what is not open)
    BadConnectionString,
    FileNotFound,    // also: a wrong password looks exactly like this to the caller of open()
    NotAFile,        // a folder, a device
    AccessDenied,
    NotJet4,         // not a Jet database at all
    UnsupportedVersion, // Jet 3, or a later Access format
    Damaged,         // page given by errorPage()
    WrongPassword,   // open() reports a wrong password as FileNotFound; jet/ tells them apart for the installation check
    PasswordFileRefused, // QEL.key readable by group or others
    NoSuchTable,
    NoSuchColumn,
    TimedOut,        // the storage did not answer within the budget
    Io,
};

// A field's value as the look-up receives it.
struct FieldValue {
    enum class Kind { Null, Text, Double, Exact };
    Kind kind = Kind::Null;
    QString text;   // Kind::Text: the stored text, unchanged
    double number = 0; // Kind::Double: Double and Single as the double they hold
    QString exact;  // Kind::Exact: Currency, Decimal and whole numbers, in C-locale digits ("-12.5000")
};

// Quotes a value for a connection string the OLE DB way: wrapped in double quotes, inner
// double quotes doubled, so that no ';' or '=' inside it can start another attribute.
QString quoteConnectionValue(const QString& value);

// The database password setting supplied with the installation: the first line of the file at
// path (UTF-8, line end not included). Refused when group or others may read the file.
struct PasswordSetting {
    enum class State { Ok, Missing, Refused, Unreadable };
    State state = State::Missing;
    QString password; // only for State::Ok; never log or show it
};
PasswordSetting readPasswordSetting(const QString& path);

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "Provider=...; Data Source=...; Jet OLEDB:Database Password=..." parsed as OLE DB does.
    bool setConnectionString(const QString& text);
    // Provider properties; "Jet OLEDB:Database Password" is the password that counts.
    bool setProperty(const QString& name, const QString& value);
    bool open();
    bool close();
    bool isOpen() const;

    DbError lastError() const;
    quint32 errorPage() const; // for DbError::Damaged

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// SELECT * FROM table WHERE column = ? with one bound text parameter.
struct EqualsQuery {
    QString table;
    QString column;
    QString parameter;
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens on the first matching row, or at the end when none matches.
    bool open(const EqualsQuery& query, Connection& connection);
    // nullopt: the test fails (the result set is not open).
    std::optional<bool> eof() const;
    // nullopt: no current row, no such column, or not open.
    std::optional<FieldValue> field(const QString& column) const;
    bool close();
    bool isOpen() const;

    DbError lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
