#include "serverfixture.h"

namespace zolvek::testsupport {

namespace {

struct PriceType {
    const char* postgresql;
    const char* mariadb;
    const char* value;
};
// Name in the database name, type per server, the value stored.
const std::pair<const char*, PriceType> kPriceTypes[] = {
    {"numeric", {"numeric(12,2)", "DECIMAL(12,2)", "12000.50"}},
    {"double", {"double precision", "DOUBLE", "12000.5"}},
    {"real", {"real", "FLOAT", "0.5"}},
    {"integer", {"integer", "INT", "12000"}},
    {"bigint", {"bigint", "BIGINT", "-7"}},
    {"smallint", {"smallint", "SMALLINT", "12"}},
    {"money", {"money", nullptr, "12000.50"}},
    {"text", {"text", "TEXT", "'12,5'"}},
    {"varchar", {"varchar(20)", "VARCHAR(20)", "'12,5'"}},
};

QString productRows() {
    return QStringLiteral(
        "('8690504000016', 'Çay Şekerli ğüşiöçı ĞÜŞİÖÇ', 12000.50),"
        "('DUP1', NULL, 9.00), ('DUP1', 'B kaydı', 2.50), ('DUP1', 'A kaydı', 1.25),"
        "('NULLSATIS', 'Fiyatsız ürün', NULL), ('NULLURUN', NULL, 4.75),"
        "('O''REILLY', 'Tek tırnaklı barkod', 7.50), ('EKSI', 'Eksi fiyat', -12.34),"
        "('C1', 'Düz C', 1.00), ('Ç3', 'Çentikli Ç', 3.00)");
}

bool seedPostgreSql(TestServer& s) {
    QString sql = QStringLiteral("CREATE ROLE kiosk LOGIN PASSWORD 'Gizli;şifre''1';"
                                 "CREATE DATABASE magaza; CREATE DATABASE sayibarkod; CREATE DATABASE bos;"
                                 "CREATE DATABASE eksik; CREATE DATABASE kucuk;");
    for (const auto& [name, type] : kPriceTypes)
        sql += QStringLiteral("CREATE DATABASE fiyat_%1;").arg(QLatin1String(name));
    if (!s.run(sql))
        return false;
    // A few rows with an index and fresh statistics: the planner reads such a table whole.
    if (!s.run(QStringLiteral("CREATE TABLE stok (kod varchar(32), ad varchar(100), fiyat numeric(12,2));"
                              "CREATE INDEX stok_kod ON stok (kod);"
                              "INSERT INTO stok VALUES ") +
                   productRows() +
                   QStringLiteral(";ANALYZE stok;"
                                  "CREATE VIEW urunler (barkod, urun, satis) AS SELECT kod, ad, fiyat FROM stok;"
                                  "GRANT SELECT ON urunler TO kiosk;"),
               QStringLiteral("kucuk")))
        return false;
    if (!s.run(QStringLiteral("CREATE TABLE stok (id serial PRIMARY KEY, kod varchar(32), ad varchar(100), "
                              "fiyat numeric(12,2));"
                              "CREATE INDEX stok_kod ON stok (kod);"
                              "INSERT INTO stok (kod, ad, fiyat) VALUES ") +
                   productRows() +
                   QStringLiteral(";CREATE VIEW urunler (barkod, urun, satis) AS SELECT kod, ad, fiyat FROM stok;"
                                  "GRANT SELECT ON urunler TO kiosk;"),
               QStringLiteral("magaza")))
        return false;
    for (const auto& [name, type] : kPriceTypes)
        if (!s.run(QStringLiteral("CREATE TABLE urunler (barkod text, urun text, satis %1);"
                                  "INSERT INTO urunler VALUES ('1', 'Ürün', %2);"
                                  "GRANT SELECT ON urunler TO kiosk;")
                       .arg(QLatin1String(type.postgresql), QLatin1String(type.value)),
                   QStringLiteral("fiyat_%1").arg(QLatin1String(name))))
            return false;
    return s.run(QStringLiteral("CREATE TABLE urunler (barkod bigint, urun text, satis numeric(10,2));"
                                "INSERT INTO urunler VALUES (8690504000016, 'Sayı barkodlu', 3.5);"
                                "GRANT SELECT ON urunler TO kiosk;"),
                 QStringLiteral("sayibarkod")) &&
           s.run(QStringLiteral("CREATE TABLE urunler (barkod text, urun text); GRANT SELECT ON urunler TO kiosk;"),
                 QStringLiteral("eksik"));
}

bool seedMariaDb(TestServer& s) {
    QString sql = QStringLiteral("CREATE USER kiosk@'127.0.0.1' IDENTIFIED BY 'Gizli;şifre''1';"
                                 "CREATE USER kiosk@localhost IDENTIFIED BY 'Gizli;şifre''1';"
                                 "CREATE DATABASE magaza CHARACTER SET utf8mb4; CREATE DATABASE sayibarkod;"
                                 "CREATE DATABASE bos; CREATE DATABASE eksik;"
                                 "CREATE TABLE magaza.stok (id INT AUTO_INCREMENT PRIMARY KEY, kod VARCHAR(32), "
                                 "ad VARCHAR(100), fiyat DECIMAL(12,2), INDEX stok_kod (kod)) CHARACTER SET utf8mb4;"
                                 "INSERT INTO magaza.stok (kod, ad, fiyat) VALUES ") +
                  productRows() +
                  QStringLiteral(";CREATE VIEW magaza.urunler (barkod, urun, satis) AS SELECT kod, ad, fiyat FROM "
                                 "magaza.stok;"
                                 "CREATE TABLE sayibarkod.urunler (barkod BIGINT, urun VARCHAR(100), satis "
                                 "DECIMAL(10,2)) CHARACTER SET utf8mb4;"
                                 "INSERT INTO sayibarkod.urunler VALUES (8690504000016, 'Sayı barkodlu', 3.5);"
                                 "CREATE TABLE eksik.urunler (barkod VARCHAR(32), urun VARCHAR(100));");
    for (const char* host : {"'127.0.0.1'", "localhost"})
        for (const char* database : {"magaza", "sayibarkod", "eksik", "bos"})
            sql += QStringLiteral("GRANT SELECT ON %1.urunler TO kiosk@%2;")
                       .arg(QLatin1String(database), QLatin1String(host))
                       .replace(QStringLiteral("bos.urunler"), QStringLiteral("bos.*"));
    for (const auto& [name, type] : kPriceTypes) {
        if (!type.mariadb)
            continue;
        const QString database = QStringLiteral("fiyat_%1").arg(QLatin1String(name));
        sql += QStringLiteral("CREATE DATABASE %1; CREATE TABLE %1.urunler (barkod VARCHAR(32), urun VARCHAR(100), "
                              "satis %2) CHARACTER SET utf8mb4; INSERT INTO %1.urunler VALUES ('1', 'Ürün', %3);"
                              "GRANT SELECT ON %1.urunler TO kiosk@'127.0.0.1'; GRANT SELECT ON %1.urunler TO "
                              "kiosk@localhost;")
                   .arg(database, QLatin1String(type.mariadb), QLatin1String(type.value));
    }
    return s.run(sql);
}

} // namespace

QStringList fiyatTypes(TestServer::Kind kind) {
    QStringList names;
    for (const auto& [name, type] : kPriceTypes)
        if (kind == TestServer::Kind::PostgreSql || type.mariadb)
            names << QString::fromLatin1(name);
    return names;
}

bool seedProducts(TestServer& server) {
    return server.kind() == TestServer::Kind::PostgreSql ? seedPostgreSql(server) : seedMariaDb(server);
}

} // namespace zolvek::testsupport
