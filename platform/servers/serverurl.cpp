/*
 * Takes a server address apart into a ServerUrl, or refuses it with a reason for the installer,
 * and writes one back as text. Parsing cuts the raw text at its separators first and decodes %XX
 * only in the pieces, so an escaped separator is data. ODBC locations go to their own parser
 * before anything else is looked at. Option names are held to a list per server and TLS modes to
 * the rules in servertls, which in turn asks here whether a host is this PC.
 */
#include "serverurl.h"

#include "odbcstring.h"
#include "servertls.h"

#include <QStringDecoder>
#include <QUrl>
#include <arpa/inet.h>

namespace platform {

namespace {

struct Scheme {
    const char* prefix;
    ServerUrl::Kind kind;
};
// No prefix is the start of another, so the order doesn't matter. MariaDB has two spellings for
// one kind.
const Scheme kSchemes[] = {
    {"postgresql://", ServerUrl::Kind::PostgreSql},
    {"mysql://", ServerUrl::Kind::MariaDb},
    {"mariadb://", ServerUrl::Kind::MariaDb},
    {"firebird://", ServerUrl::Kind::Firebird},
};

const Scheme* schemeOf(const QString& text) {
    for (const Scheme& scheme : kSchemes)
        if (text.startsWith(QLatin1String(scheme.prefix), Qt::CaseInsensitive))
            return &scheme;
    return nullptr;
}

// decode needs this strict test because toInt also takes a sign: %+5 would otherwise read as 5.
bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// %XX decoded as UTF-8; nullopt on a broken escape (anything but two hex digits after %), on a
// NUL (the libraries take C strings: what follows it would be cut off unseen) and on bytes that
// are not UTF-8.
std::optional<QString> decode(QStringView text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar(u'\0'))
            return std::nullopt;
        if (text[i] != QLatin1Char('%')) {
            bytes += QString(text[i]).toUtf8();
            continue;
        }
        // The size test comes first, so the two digits are read only when they exist: a trailing %
        // or %4 is refused here.
        if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
            return std::nullopt;
        const int value = text.mid(i + 1, 2).toInt(nullptr, 16);
        if (value == 0)
            return std::nullopt;
        bytes += char(value);
        i += 2;
    }
    // Escapes are gathered as bytes and decoded together, because one letter may take several:
    // %C5%9F is ş. Stateless makes a sequence cut off at the end an error instead of a remainder
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

// Serves both USER:PASSWORD@ and a password= option. The text is fixed and quotes nothing of the
// address, so the password isn't repeated in a message.
ServerUrlParse refusePassword() {
    ServerUrlParse parse;
    parse.error = QStringLiteral("adreste parola var; parola yalnızca QEL.key dosyasına yazılır");
    parse.holdsPassword = true;
    return parse;
}

ServerUrlParse refuse(const QString& why) {
    return {std::nullopt, why};
}

} // namespace

// Nullopt means the option is absent; an empty string means it was written with no value. Names
// match in exact case.
std::optional<QString> ServerUrl::option(const QString& name) const {
    std::optional<QString> value;
    for (const auto& [key, given] : options)
        if (key == name)
            value = given;
    return value;
}

// 0 can stand for no port because the URL parser refuses a written 0.
int ServerUrl::effectivePort() const {
    if (port != 0)
        return port;
    if (kind == Kind::Odbc)
        return 0; // the driver's or the DSN's own
    return kind == Kind::PostgreSql ? 5432 : kind == Kind::Firebird ? 3050 : 3306;
}

QString ServerUrl::displayText() const {
    if (kind == Kind::Odbc)
        return QStringLiteral("odbc:") + odbc;
    QString text = kind == Kind::PostgreSql ? QStringLiteral("postgresql://")
                   : kind == Kind::Firebird ? QStringLiteral("firebird://")
                                            : QStringLiteral("mysql://");
    text += QString::fromUtf8(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
    text += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port != 0)
        text += QLatin1Char(':') + QString::number(port);
    text += QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(database, kind == Kind::Firebird ? "/:" : ""));
    for (qsizetype i = 0; i < options.size(); ++i)
        text += (i == 0 ? QLatin1Char('?') : QLatin1Char('&')) + options[i].first + QLatin1Char('=') +
                QString::fromUtf8(QUrl::toPercentEncoding(options[i].second, "/"));
    return text;
}

// Looks at the start only, so a malformed URL is still a server here and is refused later by
// parseServerUrl.
bool isServerUrl(const QString& location) {
    return schemeOf(location.trimmed()) != nullptr || isOdbcLocation(location);
}

const QList<QString>& postgreSqlOptionNames() {
    static const QList<QString> names{
        QStringLiteral("sslmode"),  QStringLiteral("sslrootcert"), QStringLiteral("sslcert"),
        QStringLiteral("sslkey"),   QStringLiteral("sslcrl"),      QStringLiteral("sslsni"),
        QStringLiteral("application_name"),
    };
    return names;
}

const QList<QString>& firebirdOptionNames() {
    static const QList<QString> names{QStringLiteral("charset")};
    return names;
}

const QList<QString>& mariaDbOptionNames() {
    static const QList<QString> names{
        QStringLiteral("ssl-mode"), QStringLiteral("ssl-ca"),  QStringLiteral("ssl-cert"),
        QStringLiteral("ssl-key"),  QStringLiteral("ssl-crl"),
    };
    return names;
}

ServerUrlParse parseServerUrl(const QString& given) {
    if (isOdbcLocation(given))
        return parseOdbcLocation(given);
    const QString text = given.trimmed();
    // The host is never run through decode, and inet_pton stops at a NUL, so bracketed text after
    // one would go unnoticed.
    if (text.contains(QChar(u'\0')))
        return refuse(QStringLiteral("adreste NUL karakteri var"));
    const Scheme* scheme = schemeOf(text);
    if (!scheme)
        return refuse(QStringLiteral("postgresql://, mysql://, mariadb:// ya da firebird:// ile başlamıyor"));
    ServerUrl url;
    url.kind = scheme->kind;
    QStringView rest = QStringView(text).mid(qsizetype(qstrlen(scheme->prefix)));

    QStringView query;
    // The options come off first, so a '/', '@' or '#' in a value such as sslrootcert=/etc/ca.crt
    // can't be taken for part of the address.
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    if (rest.contains(QLatin1Char('#')))
        return refuse(QStringLiteral("adreste # olamaz"));
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return refuse(QStringLiteral("veritabanının adı yok (…/VERITABANI)"));
    QStringView authority = rest.left(slash);
    const std::optional<QString> database = decode(rest.mid(slash + 1));
    // Firebird names a database by alias or by the server's own path, which holds '/'.
    if (!database || database->isEmpty() || (database->contains(QLatin1Char('/')) && url.kind != ServerUrl::Kind::Firebird))
        return refuse(QStringLiteral("veritabanının adı yok ya da bozuk (…/VERITABANI)"));
    url.database = *database;

    // The last '@' separates, so a@b@srv is user a@b on host srv.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return refuse(QStringLiteral("kullanıcı adı yok (KULLANICI@SUNUCU)"));
    const QStringView userInfo = authority.left(at);
    // Tested before decoding: a colon belonging to the name can be written %3A, while even an
    // empty password, as in u:@srv, is refused.
    if (userInfo.contains(QLatin1Char(':')))
        return refusePassword();
    const std::optional<QString> user = decode(userInfo);
    if (!user || user->isEmpty())
        return refuse(QStringLiteral("kullanıcı adı yok (KULLANICI@SUNUCU)"));
    url.user = *user;

    QStringView hostPort = authority.mid(at + 1);
    QStringView portText;
    if (hostPort.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPort.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refuse(QStringLiteral("IPv6 adresinin ] işareti yok"));
        url.host = hostPort.mid(1, close - 1).toString();
        in6_addr v6{};
        if (::inet_pton(AF_INET6, url.host.toLatin1().constData(), &v6) != 1)
            return refuse(QStringLiteral("köşeli ayraç içinde bir IPv6 adresi yok"));
        const QStringView after = hostPort.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            return refuse(QStringLiteral("sunucu adından sonra beklenmeyen metin"));
        // A null portText means no port was written; an empty one means a colon with nothing after
        // it, which the port check refuses.
        portText = after.mid(1);
        if (after.isEmpty())
            portText = {};
    } else {
        // An IPv6 address without brackets is cut at its first colon: fe80::1 leaves ":1" as the
        // port and is refused there.
        const qsizetype colon = hostPort.indexOf(QLatin1Char(':'));
        url.host = (colon < 0 ? hostPort : hostPort.left(colon)).toString();
        if (colon >= 0)
            portText = hostPort.mid(colon + 1);
        for (const QChar c : url.host)
            if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                  c == QLatin1Char('_')))
                return refuse(QStringLiteral("sunucu adında geçersiz karakter: ") + c);
    }
    // Without a host, Firebird's client would open the file itself, not through a server.
    if (url.host.isEmpty() && url.kind == ServerUrl::Kind::Firebird)
        return refuse(QStringLiteral("Firebird için sunucu adı gerekli (bu bilgisayardaki sunucu: 127.0.0.1)"));
    if (!portText.isNull()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        // toInt accepts a leading '+', so +5432 needs its own test; a negative number already
        // fails the range.
        if (!ok || port < 1 || port > 65535 || portText.startsWith(QLatin1Char('+')))
            return refuse(QStringLiteral("port numarası 1 ile 65535 arasında olmalı"));
        url.port = port;
    }

    const QList<QString>& allowed = url.kind == ServerUrl::Kind::PostgreSql ? postgreSqlOptionNames()
                                    : url.kind == ServerUrl::Kind::Firebird ? firebirdOptionNames()
                                                                            : mariaDbOptionNames();
    if (!query.isEmpty()) {
        for (const QStringView part : query.split(QLatin1Char('&'))) {
            if (part.isEmpty())
                continue;
            // Only the first '=' separates, so a value may hold more of them.
            const qsizetype eq = part.indexOf(QLatin1Char('='));
            const std::optional<QString> name = decode(eq < 0 ? part : part.left(eq));
            const std::optional<QString> value = decode(eq < 0 ? QStringView() : part.mid(eq + 1));
            if (!name || !value || eq < 0)
                return refuse(QStringLiteral("seçenek ADI=DEĞER biçiminde değil: ") + part.toString());
            // Has to precede the list check, which would report an unknown option and leave
            // holdsPassword false.
            if (name->compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
                return refusePassword();
            if (!allowed.contains(*name))
                return refuse(QStringLiteral("bilinmeyen seçenek %1 (geçerli olanlar: %2)")
                                  .arg(*name, QStringList(allowed).join(QStringLiteral(", "))));
            // A second value would silently win over the first one read.
            if (url.option(*name))
                return refuse(QStringLiteral("%1 seçeneği iki kez yazılmış").arg(*name));
            if (const QString why = checkTlsModeValue(url.kind, *name, *value); !why.isEmpty())
                return refuse(why);
            url.options.append({*name, *value});
        }
    }
    // Only Firebird's list lets charset through, so other kinds skip this. The option keeps its
    // written case: charset=utf8 passes and stays utf8.
    if (const auto charset = url.option(QStringLiteral("charset"));
        charset && !firebirdTextCodePages().contains(charset->toUpper()))
        return refuse(QStringLiteral("bilinmeyen charset %1 (geçerli olanlar: %2)")
                          .arg(*charset, firebirdTextCodePages().join(QStringLiteral(", "))));
    return {std::move(url), QString()};
}

// Entries must be in capitals, because the parser raises the given name before looking it up.
const QStringList& firebirdTextCodePages() {
    static const QStringList names{QStringLiteral("WIN1254"), QStringLiteral("UTF8")};
    return names;
}

// Nothing is resolved: this PC's own network name or LAN address gives false. tlsSetting and
// tlsRisk rely on the answer, so a wrong true would relax the default mode and silence the
// warning.
bool isThisPc(const QString& host) {
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')) ||
        host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    // An IPv4 loopback address written as IPv6 (::ffff:127.x.y.z) is this PC too.
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

} // namespace platform
