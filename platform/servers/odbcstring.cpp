/*
 * Reads an ODBC connection string into key and value pairs, and answers from those pairs what the
 * rest of the program asks about it. parseOdbcString is the one reader: odbcStringAsksForTls and
 * parseOdbcLocation run it first, then look keys up through odbcAttribute. Nothing here opens a
 * connection. The string itself is carried on as text rather than rebuilt from the pairs, and the
 * password joins it last, through odbcStringWithPassword.
 */
#include "odbcstring.h"

#include "serverurl.h"

namespace platform {

namespace {

const QLatin1String kPrefix("odbc:");

bool keyIs(QStringView key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

OdbcStringParse refuse(const QString& why) {
    return {std::nullopt, why};
}

} // namespace

// Each turn starts with i at the beginning of a part and looks ahead for the next '=' and ';'. In
// "Driver={A;B};Server=kasa" the first ';' found is the one inside the braces, so the braced
// branch ignores that position and walks to its own end.
OdbcStringParse parseOdbcString(QStringView text) {
    std::vector<OdbcAttribute> attributes;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
        // A ';' ahead of the next '=' ends a part that has no '=': blank, it is skipped; with text
        // in it, the whole string is refused.
        if (semicolon >= 0 && (equals < 0 || semicolon < equals)) {
            if (!text.mid(i, semicolon - i).trimmed().isEmpty())
                return refuse(QStringLiteral("ANAHTAR=DEĞER biçiminde olmayan bölüm: ") +
                              text.mid(i, semicolon - i).trimmed().toString());
            i = semicolon + 1; // an empty part (";;", a ';' at the end)
            continue;
        }
        // No ';' is left either at this point, so the rest of the text is one last part.
        if (equals < 0) {
            if (!text.mid(i).trimmed().isEmpty())
                return refuse(QStringLiteral("ANAHTAR=DEĞER biçiminde olmayan bölüm: ") +
                              text.mid(i).trimmed().toString());
            break;
        }
        OdbcAttribute attribute;
        attribute.key = text.mid(i, equals - i).trimmed().toString();
        if (attribute.key.isEmpty())
            return refuse(QStringLiteral("anahtarı olmayan değer"));
        if (attribute.key.contains(QLatin1Char('{')) || attribute.key.contains(QLatin1Char('}')))
            return refuse(QStringLiteral("anahtarda süslü ayraç olamaz: ") + attribute.key);
        i = equals + 1;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        if (i < n && text[i] == QLatin1Char('{')) {
            // Braced: up to the '}' that is not doubled; then only blanks before ';' or the end.
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == QLatin1Char('}')) {
                    // A doubled '}' is one '}' of the value: {a}}b} reads as a}b. A single one
                    // closes the value.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('}')) {
                        attribute.value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                attribute.value += text[i++];
            }
            if (!closed)
                return refuse(QStringLiteral("%1 değerinin { ayracı kapanmıyor").arg(attribute.key));
            while (i < n && text[i] == QLatin1Char(' '))
                ++i;
            // i is left on the ';' here, as in the plain branch below; the next turn takes it as
            // the end of an empty part and skips it.
            if (i < n && text[i] != QLatin1Char(';'))
                return refuse(QStringLiteral("%1 değerinin } ayracından sonra ; gelmeli").arg(attribute.key));
        } else {
            // The ';' found at the top of the turn lies after the '=', so it ends this value.
            // Blanks around a plain value are dropped; inside braces they are kept.
            const qsizetype end = semicolon < 0 ? n : semicolon;
            const QStringView value = text.mid(i, end - i).trimmed();
            if (value.contains(QLatin1Char('{')) || value.contains(QLatin1Char('}')))
                return refuse(QStringLiteral("%1 değerinde ayraç var: değerin tamamını {…} içine alın")
                                  .arg(attribute.key));
            attribute.value = value.toString();
            i = end;
        }
        // Checked after the value is read, so a braced and a plain password are refused alike, in
        // any letter case of the key.
        if (keyIs(attribute.key, "PWD") || keyIs(attribute.key, "Password"))
            return refuse(
                QStringLiteral("bağlantı metninde parola var; parola yalnızca QEL.key dosyasına yazılır"));
        if (keyIs(attribute.key, "SaveFile"))
            return refuse(QStringLiteral("SaveFile= sürücü yöneticisine dosya yazdırır; kullanılmaz"));
        attributes.push_back(std::move(attribute));
    }
    if (!odbcAttribute(attributes, u"DSN") && !odbcAttribute(attributes, u"Driver") &&
        !odbcAttribute(attributes, u"FileDSN"))
        return refuse(QStringLiteral("DSN= ya da Driver= yok"));
    return {std::move(attributes), QString()};
}

std::optional<QString> odbcAttribute(const std::vector<OdbcAttribute>& attributes, QStringView key) {
    std::optional<QString> value;
    // The search runs on after a match: "Server=a;SERVER=b" gives b.
    for (const OdbcAttribute& attribute : attributes)
        if (attribute.key.compare(key, Qt::CaseInsensitive) == 0)
            value = attribute.value;
    return value;
}

bool odbcStringAsksForTls(const QString& connection) {
    // A string that does not parse counts as one that asks for no encryption.
    const OdbcStringParse parsed = parseOdbcString(connection);
    if (!parsed.attributes)
        return false;
    auto is = [&](QStringView key, std::initializer_list<const char*> values) {
        const std::optional<QString> value = odbcAttribute(*parsed.attributes, key);
        for (const char* wanted : values)
            if (value && value->compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    return is(u"Encrypt", {"yes", "true", "strict", "mandatory"}) ||
           is(u"Encryption", {"require", "strict"}) ||
           is(u"SSLmode", {"require", "verify-ca", "verify-full"}) || is(u"FORCETLS", {"1", "yes", "true"});
}

// Undone by the braced branch of parseOdbcString: a}b;c becomes {a}}b;c}. Only '}' needs doubling,
// since a '{' inside braces is read as it stands.
QString bracedOdbcValue(const QString& value) {
    QString doubled = value;
    doubled.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + doubled + QLatin1Char('}');
}

// "DSN=kasa" becomes "DSN=kasa;PWD={...}". The result is for the driver manager: parseOdbcString
// would refuse it for its PWD=.
QString odbcStringWithPassword(const QString& connection, const QString& password) {
    QString text = connection.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    return text + QStringLiteral("PWD=") + bracedOdbcValue(password);
}

bool isOdbcLocation(QStringView location) {
    return location.trimmed().startsWith(kPrefix, Qt::CaseInsensitive);
}

ServerUrlParse parseOdbcLocation(const QString& location) {
    const QString text = location.trimmed();
    if (!isOdbcLocation(text))
        return {std::nullopt, QStringLiteral("odbc: ile başlamıyor")};
    const QString connection = text.mid(kPrefix.size()).trimmed();
    OdbcStringParse parsed = parseOdbcString(connection);
    if (!parsed.attributes)
        return {std::nullopt, parsed.error};
    const std::vector<OdbcAttribute>& attributes = *parsed.attributes;
    ServerUrl url;
    url.kind = ServerUrl::Kind::Odbc;
    url.odbc = connection;
    // The first key of the list that is present wins, even with an empty value; an empty string
    // means that none is there.
    auto first = [&](std::initializer_list<const char16_t*> keys) {
        for (const char16_t* key : keys)
            if (std::optional<QString> value = odbcAttribute(attributes, key))
                return *value;
        return QString();
    };
    url.user = first({u"UID", u"User", u"Username", u"UserName"});
    url.host = first({u"Server", u"Servername", u"Host", u"Address"});
    // Without a database key the data source's name stands in its place.
    url.database = first({u"Database", u"DB", u"DSN"});
    bool ok = false;
    const int port = first({u"Port"}).toInt(&ok);
    // 0 stands for no usable port: Port=abc and Port=70000 both give it. A port written after a
    // comma in the server's name is not taken up here.
    url.port = ok && port > 0 && port < 65536 ? port : 0;
    // "kasa,1433" or "kasa\SQLEXPRESS": the host part alone, for telling whether it is this PC.
    url.host = url.host.section(QLatin1Char(','), 0, 0).section(QLatin1Char('\\'), 0, 0).trimmed();
    // "tcp:kasa,1433" has lost its port by now, and loses its "tcp:" here, leaving "kasa".
    if (url.host.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        url.host = url.host.mid(4);
    return {std::move(url), QString()};
}

} // namespace platform
