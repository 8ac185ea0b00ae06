#pragma once

// How a link to a database server is protected: the TLS mode the URL writes, or the one its host
// gets when the URL writes none, and what a mode short of verifying the server risks on a shop's
// network, where anyone between the price-check PC and the server can pose as the server.

#include "serverurl.h"

#include <QString>

namespace platform {

enum class TlsLevel {
    None,       // disable, DISABLED: no TLS
    IfOffered,  // PostgreSQL's allow and prefer: TLS only when whoever answers offers it
    Unverified, // require, REQUIRED: encrypted, with whoever answers
    Verified,   // verify-ca, verify-full, VERIFY_CA, VERIFY_IDENTITY: the server's certificate checked
};

struct TlsSetting {
    TlsLevel level = TlsLevel::None;
    QString mode;   // the value given to the library; empty: none given (MariaDB: no TLS)
    bool written = false; // the URL writes it; false: the default for the URL's host
    QString caFile; // the authorities a verified link trusts: the URL's file or the system's store
};

// The system's store of certificate authorities (Debian's ca-certificates).
inline constexpr const char* kSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";

// Empty when value suits the option (sslmode, ssl-mode: one of the modes below, other options:
// anything); otherwise why not, in Turkish, with the modes named. MariaDB's PREFERRED is refused:
// whoever answers in the server's place turns it into no TLS.
QString checkTlsModeValue(ServerUrl::Kind kind, const QString& name, const QString& value);

// A URL without a mode gets, for a host other than this PC, the safe one: the server verified
// against the URL's CA file or the system's store, its name included (verify-full,
// VERIFY_IDENTITY). On this PC, the library's default (PostgreSQL: prefer; MariaDB: no TLS).
TlsSetting tlsSetting(const ServerUrl& url);

// What the link risks against someone on the network between this PC and the server, in
// Turkish; empty when the server is verified or is this PC.
QString tlsRisk(const ServerUrl& url, const TlsSetting& setting);

// The option that accepts a link without TLS in so many words ("sslmode=disable",
// "ssl-mode=DISABLED").
QString noTlsOption(ServerUrl::Kind kind);

} // namespace platform
