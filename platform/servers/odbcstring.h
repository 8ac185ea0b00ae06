#pragma once

// An ODBC connection string, as ip=odbc:STRING names it: KEY=VALUE pairs separated by ';', a
// value in braces ({...}, a '}' inside written '}}') kept whole with its ';' and '='. The string
// is handed to the driver manager as written; the password is added from QEL.key only.

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace platform {

struct ServerUrl;

struct OdbcAttribute {
    QString key;   // as written, blanks around it trimmed
    QString value; // a braced value without its braces, '}}' read as '}'
};

struct OdbcStringParse {
    std::optional<std::vector<OdbcAttribute>> attributes;
    QString error; // in Turkish, for the installer
};

// Refuses a string that does not parse, names neither DSN= nor Driver= (nor FileDSN=), holds a
// password (PWD=, Password=) or asks the driver manager to write a file (SaveFile=).
OdbcStringParse parseOdbcString(QStringView text);

// The value of key (compared without letter case), the last one given; nullopt when absent.
std::optional<QString> odbcAttribute(const std::vector<OdbcAttribute>& attributes, QStringView key);

// Whether the string asks the driver for an encrypted link, by the keys of the common drivers:
// Encrypt=yes|strict|mandatory (Microsoft's), Encryption=require|strict (FreeTDS),
// SSLmode=require|verify-ca|verify-full (PostgreSQL's), FORCETLS=1 (MariaDB's).
bool odbcStringAsksForTls(const QString& connection);

// Whether the string asks the driver for an encrypted link, by the keys of the common drivers:
// Encrypt=yes|strict|mandatory (Microsoft's), Encryption=require|strict (FreeTDS),
// SSLmode=require|verify-ca|verify-full (PostgreSQL's), FORCETLS=1 (MariaDB's).
bool odbcStringAsksForTls(const QString& connection);

// value in braces, each '}' doubled: a password holding ';', '=', '{' or '}' stays one value.
QString bracedOdbcValue(const QString& value);

// connection with PWD={password} added at its end.
QString odbcStringWithPassword(const QString& connection, const QString& password);

// ip=odbc:STRING read into a ServerUrl of kind Odbc: the string kept as written, and what it
// says of user, host, port and database for the installer's messages.
bool isOdbcLocation(QStringView location);
struct ServerUrlParse;
ServerUrlParse parseOdbcLocation(const QString& location);

} // namespace platform
