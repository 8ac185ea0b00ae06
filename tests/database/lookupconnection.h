#pragma once

// Opens a connection the way the look-up does: the location and the password quoted into the
// connection string, the password set once more as the provider property.

#include "database.h"

inline QString lookupConnectionString(const QString& location, const QString& password) {
    return QStringLiteral("Provider = Microsoft.jet.oledb.4.0; Data Source = ") +
           platform::quoteConnectionValue(location) +
           QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") +
           platform::quoteConnectionValue(password);
}

inline bool openLikeLookup(platform::Connection& connection, const QString& location,
                           const QString& password) {
    return connection.setConnectionString(lookupConnectionString(location, password)) &&
           connection.setProperty(QStringLiteral("Jet OLEDB:Database Password"), password) &&
           connection.open();
}

// SELECT * FROM urunler WHERE barkod = ?
inline platform::EqualsQuery byBarcode(const QString& barcode) {
    return {QStringLiteral("urunler"), QStringLiteral("barkod"), barcode};
}
