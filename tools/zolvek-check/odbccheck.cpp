/*
 * Turns the outcome of an ODBC connection attempt into report lines in Turkish, each problem with
 * a fix. The connection text is parsed again wherever its Driver or DSN is needed, and those two
 * attributes steer the wording: which package to install, how to name the server, whether FreeTDS
 * advice applies. A failed attempt goes to reportOdbcConnectFailure, which makes one failure entry
 * by error kind; its stage matters because the first failure reported sets the exit status. A
 * successful one goes to reportOdbcFacts, which ends with a verdict on encryption.
 */
#include "odbccheck.h"

#include "odbcstring.h"
#include "programfolder.h"

namespace zolvek::check {

namespace {

using platform::DbError;

struct KnownDriver {
    const char* name; // as the packages register it in /etc/odbcinst.ini, or a part of the file name
    const char* package;
};
// The first three drivers have two rows, one for the registered name and one for the library file,
// because Driver= may hold either: FreeTDS and a path ending in libtdsodbc.so both give tdsodbc.
const KnownDriver kKnownDrivers[] = {
    {"FreeTDS", "tdsodbc"},          {"libtdsodbc", "tdsodbc"},    {"PostgreSQL", "odbc-postgresql"},
    {"psqlodbc", "odbc-postgresql"}, {"MariaDB", "odbc-mariadb"},  {"libmaodbc", "odbc-mariadb"},
    {"MDBTools", "odbc-mdbtools"},   {"SQLite3", "libsqliteodbc"},
};

// A text that does not parse gives an empty list, so callers see it as one without DSN or Driver
// instead of handling an error.
std::vector<platform::OdbcAttribute> attributesOf(const platform::ServerUrl& url) {
    return platform::parseOdbcString(url.odbc).attributes.value_or(std::vector<platform::OdbcAttribute>{});
}

// A DSN takes the place of the host, since the server's address then sits in the data source's own
// settings. Otherwise the result is host and port, such as SUNUCU:1433; a port of 0 is left out.
QString where(const platform::ServerUrl& url) {
    const std::vector<platform::OdbcAttribute> attributes = attributesOf(url);
    if (const std::optional<QString> dsn = platform::odbcAttribute(attributes, u"DSN"))
        return QStringLiteral("DSN=%1").arg(*dsn);
    QString text = url.host.isEmpty() ? QStringLiteral("sürücünün varsayılan sunucusu") : url.host;
    if (url.port != 0)
        text += QLatin1Char(':') + QString::number(url.port);
    return text;
}

// Looks for TDS in Driver= only, in upper or lower case, so FreeTDS and libtdsodbc.so match. A
// text that names just a DSN counts as not FreeTDS and gets the general advice.
bool isFreeTds(const platform::ServerUrl& url) {
    return platform::odbcAttribute(attributesOf(url), u"Driver")
        .value_or(QString())
        .contains(QLatin1String("TDS"), Qt::CaseInsensitive);
}

QString encryptionFix(const platform::ServerUrl& url) {
    return isFreeTds(url)
               ? QStringLiteral("FreeTDS ile bağlantı metnine Encryption=require ekleyin; sunucu \"strict\" "
                                "şifreleme istiyorsa (SQL Server 2022) Microsoft'un ODBC sürücüsünü kurun ve "
                                "Driver={ODBC Driver 18 for SQL Server};Encrypt=strict yazın (README).")
               : QStringLiteral("sürücünün şifreleme anahtarını bağlantı metnine ekleyin (PostgreSQL: "
                                "SSLmode=verify-full, MariaDB: FORCETLS=1, Microsoft: Encrypt=yes).");
}

} // namespace

QString odbcLocationForm() {
    return QStringLiteral(
        "ip=odbc:DSN=satis ya da ip=odbc:Driver=FreeTDS;Server=SUNUCU;Port=1433;Database=VERITABANI;"
        "UID=KULLANICI;TDS_Version=7.4 (parola yazılmaz, QEL.key'den gelir)");
}

QString odbcDriverPackage(const QString& driver) {
    if (driver.contains(QLatin1String("for SQL Server"), Qt::CaseInsensitive) ||
        driver.contains(QLatin1String("msodbcsql"), Qt::CaseInsensitive))
        return QStringLiteral(
            "Microsoft'un msodbcsql18 paketi (Debian'da yok; Microsoft'un paket deposundan)");
    // The row's text only has to occur inside the driver's, in upper or lower case; the first row
    // that fits wins.
    for (const KnownDriver& known : kKnownDrivers)
        if (driver.contains(QLatin1String(known.name), Qt::CaseInsensitive))
            return QString::fromLatin1(known.package);
    return QString();
}

void reportOdbcConnectFailure(Report& report, const CheckContext& context, const platform::ServerUrl& url,
                              DbError error, const QString& message) {
    // Where the cases below use the server's message, they join it on after arg() has run, so a %1
    // inside it is printed as it is and not taken for a placeholder.
    const QString detail = message.isEmpty() ? QString() : QStringLiteral(" (") + message + QLatin1Char(')');
    const std::vector<platform::OdbcAttribute> attributes = attributesOf(url);
    const std::optional<QString> driver = platform::odbcAttribute(attributes, u"Driver");
    const std::optional<QString> dsn = platform::odbcAttribute(attributes, u"DSN");
    switch (error) {
    case DbError::DriverMissing:
        // Driver= names the driver itself, so its package can be looked up. Without it the driver
        // is known only through the DSN, and the advice turns to /etc/odbc.ini.
        if (driver) {
            // Empty for a driver the table does not know; the fix then asks for the driver's
            // package in general words.
            const QString package = odbcDriverPackage(*driver);
            report.failure(
                Stage::Database,
                QStringLiteral("ODBC sürücüsü \"%1\" kurulu değil ya da yüklenemiyor").arg(*driver) + detail +
                    QLatin1Char('.'),
                (package.isEmpty() ? QStringLiteral("sürücünün paketini kurun")
                                   : QStringLiteral("sürücüyü kurun: apt install ") + package) +
                    QStringLiteral("; kurulu sürücülerin adları: odbcinst -q -d (Driver= bunlardan biri "
                                   "olmalı)."));
        } else {
            report.failure(
                Stage::Database,
                QStringLiteral("ODBC veri kaynağı %1 tanımlı değil ya da sürücüsü kurulu değil")
                        .arg(dsn.value_or(QString())) +
                    detail + QLatin1Char('.'),
                QStringLiteral("tanımlı kaynaklar: odbcinst -q -s; kaynağı /etc/odbc.ini dosyasına ekleyin "
                               "(README: \"Microsoft SQL Server and other ODBC sources\")."));
        }
        return;
    case DbError::TimedOut:
        report.failure(Stage::Database,
                       QStringLiteral("Sunucu %1 5 saniye içinde yanıt vermedi; pencere o zaman vazgeçer.")
                           .arg(where(url)),
                       isFreeTds(url)
                           ? QStringLiteral("sunucu çalışıyor mu, port (SQL Server: 1433) doğru mu, güvenlik "
                                            "duvarı izin veriyor mu, TDS_Version sunucuya uygun mu (7.4), "
                                            "denetleyin.")
                           : QStringLiteral("sunucu çalışıyor mu, ağ ve güvenlik duvarı bu porta izin "
                                            "veriyor mu, denetleyin."));
        return;
    case DbError::TlsRefused:
        report.failure(Stage::Database,
                       QStringLiteral("Şifreli bağlantı kurulamadı") + detail + QLatin1Char('.'),
                       encryptionFix(url));
        return;
    case DbError::NoSuchDatabase:
        report.failure(Stage::Database,
                       QStringLiteral("Sunucuda %1 adlı veritabanı yok").arg(url.database) + detail +
                           QLatin1Char('.'),
                       QStringLiteral("bağlantı metnindeki Database= değerini düzeltin."));
        return;
    case DbError::WrongPassword:
        // The one case reported under Stage::Password, so it can end as exit status 3; the others
        // use Stage::Database, which is 2.
        report.failure(
            Stage::Password,
            QStringLiteral("Sunucu %1 kullanıcısını ya da QEL.key'deki parolayı geri çevirdi")
                    .arg(url.user.isEmpty() ? QStringLiteral("(UID= yok)") : url.user) +
                detail + QLatin1Char('.'),
            QStringLiteral("%1 dosyasının ilk satırına kullanıcının parolasını yazın; bağlantı metninde "
                           "UID= olsun ve kullanıcının ürünleri okuma izni olsun.")
                .arg(programPath(context.programFolder, QStringLiteral("\\QEL.key"))));
        return;
    default:
        // Any other error kind ends here, with the address that was tried and advice on reaching
        // it.
        report.failure(
            Stage::Database,
            QStringLiteral("Sunucuya bağlanılamadı: %1").arg(where(url)) + detail + QLatin1Char('.'),
            isFreeTds(url)
                ? QStringLiteral("Server= ve Port= değerlerini denetleyin; SQL Server'da TCP/IP açık mı "
                                 "(SQL Server Configuration Manager), adlı bir örnek (SUNUCU\\SQLEXPRESS) "
                                 "için SQL Server Browser çalışıyor mu ya da port sabit mi?")
                : QStringLiteral("bağlantı metnindeki sunucu adını ve portu denetleyin; sunucu bu "
                                 "bilgisayardan gelen bağlantıları dinliyor mu?"));
        return;
    }
}

void reportOdbcFacts(Report& report, const platform::ServerUrl& url, const platform::ServerFacts& facts,
                     qint64 connectMs) {
    report.ok(QStringLiteral("ODBC sürücüsü: %1.").arg(facts.driver.trimmed()));
    report.ok(
        QStringLiteral("Sunucu: %1 %2; bağlantı %3 ms sürdü, Fiyat gör ekranı onu okutmalar arasında açık tutar.")
            .arg(facts.product, facts.version)
            .arg(connectMs));
    // An empty host is not taken as this PC: the driver's default server could be elsewhere.
    const bool thisPc = !url.host.isEmpty() && platform::isThisPc(url.host);
    // Asked first because encrypted tells nothing while encryptionKnown is false. An unencrypted
    // link passes as ok only when the server is on this PC; otherwise it becomes a warning, which
    // leaves the exit status alone.
    if (!facts.encryptionKnown)
        report.warning(QStringLiteral("Bağlantının şifreli olup olmadığını ne sürücü ne sunucu söylüyor."),
                       encryptionFix(url));
    else if (facts.encrypted)
        report.ok(QStringLiteral("Bağlantı şifreli (%1).").arg(facts.cipher));
    else if (thisPc)
        report.ok(QStringLiteral("Bağlantı şifrelenmemiş; sunucu bu bilgisayarda."));
    else
        report.warning(QStringLiteral("Bağlantı şifrelenmemiş: ürünler ve kullanıcı adı ağda açık gider."),
                       encryptionFix(url));
}

} // namespace zolvek::check
