/*
 * Decides how strictly a database link is encrypted and its server checked, and words the danger
 * of anything weaker. The URL parser passes each option through the mode check first, so a mode
 * read later from a parsed PostgreSQL or MariaDB URL is a listed one. That mode, or a default
 * picked by whether the host is this PC, is mapped to a level, and the level drives both the CA
 * file and the warning text.
 */
#include "servertls.h"

#include <QStringList>

namespace platform {

namespace {

const QStringList& postgreSqlModes() {
    static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"),
                                   QStringLiteral("prefer"),  QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

const QStringList& mariaDbModes() {
    static const QStringList modes{QStringLiteral("DISABLED"), QStringLiteral("REQUIRED"),
                                   QStringLiteral("VERIFY_CA"), QStringLiteral("VERIFY_IDENTITY")};
    return modes;
}

// Expects the listed spelling, since the comparisons are case-sensitive; tlsSetting has already
// put MariaDB's modes in capitals. The last return of each half takes what is left: allow and
// prefer for PostgreSQL, DISABLED and the empty mode for MariaDB.
TlsLevel levelOf(ServerUrl::Kind kind, const QString& mode) {
    if (kind == ServerUrl::Kind::PostgreSql) {
        if (mode == QLatin1String("disable"))
            return TlsLevel::None;
        if (mode == QLatin1String("require"))
            return TlsLevel::Unverified;
        if (mode.startsWith(QLatin1String("verify-")))
            return TlsLevel::Verified;
        return TlsLevel::IfOffered;
    }
    if (mode == QLatin1String("REQUIRED"))
        return TlsLevel::Unverified;
    if (mode.startsWith(QLatin1String("VERIFY_")))
        return TlsLevel::Verified;
    return TlsLevel::None;
}

} // namespace

QString checkTlsModeValue(ServerUrl::Kind kind, const QString& name, const QString& value) {
    const bool pg = kind == ServerUrl::Kind::PostgreSql;
    if (name != QLatin1String(pg ? "sslmode" : "ssl-mode"))
        return QString();
    const QStringList& modes = pg ? postgreSqlModes() : mariaDbModes();
    // MySQL's own clients take ssl-mode in any letter case; libpq takes sslmode as written.
    if (modes.contains(pg ? value : value.toUpper()))
        return QString();
    // The three-argument arg() fills the places in one pass, so a %3 inside the refused value is
    // shown as typed, not replaced by the list.
    QString why = QStringLiteral("%1=%2 geçerli değil (geçerli olanlar: %3)")
                      .arg(name, value, modes.join(QStringLiteral(", ")));
    if (!pg && value.compare(QLatin1String("PREFERRED"), Qt::CaseInsensitive) == 0)
        why += QStringLiteral("; PREFERRED, sunucunun yerine geçen biri TLS sunmayınca şifresiz bağlanır");
    return why;
}

TlsSetting tlsSetting(const ServerUrl& url) {
    const bool pg = url.kind == ServerUrl::Kind::PostgreSql;
    TlsSetting setting;
    const std::optional<QString> written = url.option(QLatin1String(pg ? "sslmode" : "ssl-mode"));
    setting.written = written.has_value();
    if (written)
        setting.mode = pg ? *written : written->toUpper();
    else if (!isThisPc(url.host))
        setting.mode = QLatin1String(pg ? "verify-full" : "VERIFY_IDENTITY");
    else
        setting.mode = pg ? QStringLiteral("prefer") : QString();
    setting.level = levelOf(url.kind, setting.mode);
    if (setting.level == TlsLevel::Verified) {
        // An option with an empty value counts as not written. Below Verified, caFile stays empty
        // even when the URL names a file.
        setting.caFile = url.option(QLatin1String(pg ? "sslrootcert" : "ssl-ca")).value_or(QString());
        // Any certificate from a public authority passes a check without the server's name:
        // verify-ca trusts only a file the URL names.
        if (setting.caFile.isEmpty() && setting.mode != QLatin1String("verify-ca"))
            setting.caFile = QString::fromLatin1(kSystemCaFile);
    }
    return setting;
}

QString tlsRisk(const ServerUrl& url, const TlsSetting& setting) {
    if (isThisPc(url.host))
        return QString();
    // MariaDB's link gives no password in clear (see the restricted authentication); libpq
    // answers a request for the password in clear.
    const QString password = url.kind == ServerUrl::Kind::PostgreSql
                                 ? QStringLiteral("parolayı düz metin olarak isteyip alabilir")
                                 : QStringLiteral("parolanın özetini alıp deneme yoluyla çözmeye çalışabilir");
    // Each text but the Verified case ends with the password clause chosen above, so its wording
    // must fit after all three.
    switch (setting.level) {
    case TlsLevel::None:
        return QStringLiteral("bağlantı şifrelenmiyor: ağdaki biri ürünleri ve kullanıcı adını görür, sunucunun "
                              "yerine geçip fiyatları değiştirebilir ve ") +
               password;
    case TlsLevel::IfOffered:
        return QStringLiteral("TLS yalnızca sunulursa kullanılıyor: sunucunun yerine geçen biri TLS sunmaz, "
                              "fiyatları değiştirebilir ve ") +
               password;
    case TlsLevel::Unverified:
        return QStringLiteral("bağlantı şifreli ama sunucunun sertifikası denetlenmiyor: sunucunun yerine geçen "
                              "biri kendi sertifikasıyla bağlantıyı alır, fiyatları değiştirebilir ve ") +
               password;
    case TlsLevel::Verified:
        break;
    }
    return QString();
}

// Must stay a name and value that checkTlsModeValue accepts for the same kind.
QString noTlsOption(ServerUrl::Kind kind) {
    return kind == ServerUrl::Kind::PostgreSql ? QStringLiteral("sslmode=disable") : QStringLiteral("ssl-mode=DISABLED");
}

} // namespace platform
