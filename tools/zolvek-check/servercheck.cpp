/*
 * Takes the server address from ip= through everything a look-up needs: a readable address, a
 * usable password, a connection, then either the shop's own query or the table urunler, and last a
 * timed look-up on that same connection. Every step needs the one before it, so a failure is
 * reported with its stage and ends the run with nullopt, while warnings let it go on. Connection
 * errors from each step go through one reporter, which turns the error code into a cause and a
 * remedy. Passwords written into an address are masked before it is printed.
 */
#include "servercheck.h"

#include "columnnames.h"
#include "programfolder.h"
#include "serversource.h"
#include "servertls.h"
#include "keptsource.h"
#include "odbccheck.h"
#include "odbcstring.h"
#include "shopquerysetting.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QUrl>

namespace zolvek::check {

namespace {

using platform::DbError;

// Offered when the address can't be parsed; an ODBC location gets its own form instead.
const QString kUrlForm = QStringLiteral(
    "ip=postgresql://KULLANICI@SUNUCU:PORT/VERITABANI?sslmode=verify-full&sslrootcert=/etc/zolvek/ca.pem ya da "
    "ip=mysql://KULLANICI@SUNUCU:PORT/VERITABANI?ssl-mode=VERIFY_IDENTITY&ssl-ca=/etc/zolvek/ca.pem ya da "
    "ip=firebird://KULLANICI@SUNUCU:PORT/VERITABANI?charset=WIN1254 (:PORT ve ?… seçenekleri isteğe bağlı; "
    "Firebird'de VERITABANI bir takma ad, /var/lib/firebird/dukkan.fdb ya da C:/SATIS/DUKKAN.FDB)");

// Gives a new deadline at each call, so connecting, reading the facts and the look-up each have
// the whole budget. One slow step does not shorten the next; the run as a whole may take several
// budgets.
platform::Deadline budget() {
    return std::chrono::steady_clock::now() + platform::kLookupBudget;
}

// Chooses the remedy by server kind, because TLS is demanded in different places: for Firebird in
// the server's own configuration, for PostgreSQL and MariaDB by options in the address. Both the
// risk warning and a refused TLS connection use it.
QString tlsFix(const platform::ServerUrl& url) {
    if (url.kind == platform::ServerUrl::Kind::Firebird)
        return QStringLiteral("Firebird 3 ve sonrasında sunucunun firebird.conf dosyasına WireCrypt = Required yazın; "
                              "2.5 sunucusu şifreleyemez: bağlantıyı bir VPN ya da SSH tüneli üzerinden kurun.");
    return url.kind == platform::ServerUrl::Kind::PostgreSql
               ? QStringLiteral("adrese ?sslmode=verify-full&sslrootcert=/etc/zolvek/ca.pem ekleyin (sunucuda ssl=on).")
               : QStringLiteral("adrese ?ssl-mode=VERIFY_IDENTITY&ssl-ca=/etc/zolvek/ca.pem ekleyin (sunucuda ssl-cert, "
                                "ssl-key).");
}

// A failed connection in the installer's words, with the stage it gives as exit status.
void reportConnectFailureLine(Report& report, const CheckContext& context, const platform::ServerUrl& url,
                              DbError error, const QString& message) {
    // An address without a host is shown as a local socket, still with its port, so the installer
    // sees which endpoint was tried even when the port was left out of the address.
    const QString where = QStringLiteral("%1:%2").arg(url.host.isEmpty() ? QStringLiteral("yerel soket") : url.host)
                              .arg(url.effectivePort());
    // Empty when the library gave no message, so that the sentences that append it don't end in an
    // empty pair of brackets.
    const QString detail = message.isEmpty() ? QString() : QStringLiteral(" (") + message + QLatin1Char(')');
    switch (error) {
    case DbError::TimedOut:
        report.failure(Stage::Database,
                       QStringLiteral("Sunucu %1 5 saniye içinde yanıt vermedi; pencere o zaman vazgeçer.").arg(where),
                       QStringLiteral("sunucu çalışıyor mu, ağ ve güvenlik duvarı bu porta izin veriyor mu, "
                                      "denetleyin."));
        return;
    // The advice ends with the option that gives up TLS only when tlsRisk has a risk to name for a
    // default TlsSetting. That way the option is not offered without the text saying what it
    // exposes.
    case DbError::TlsRefused: {
        // A server without TLS at all: given one, or the risk taken in so many words.
        platform::TlsSetting clear;
        const QString risk = platform::tlsRisk(url, clear);
        const QString accept = risk.isEmpty() ? QString()
                                              : QStringLiteral(" Sunucuya TLS verilemiyorsa riski bilerek adrese ?%1 "
                                                               "yazın (%2).")
                                                    .arg(platform::noTlsOption(url.kind), risk);
        report.failure(Stage::Database, QStringLiteral("TLS bağlantısı kurulamadı") + detail + QLatin1Char('.'),
                       QStringLiteral("sunucuda TLS açık mı ve sertifika adresteki sunucu adına, CA dosyasındaki "
                                      "yetkiliye ait mi, denetleyin; ") +
                           tlsFix(url) + accept);
        return;
    }
    case DbError::NoSuchDatabase:
        report.failure(Stage::Database,
                       QStringLiteral("Sunucuda %1 adlı veritabanı yok.").arg(url.database),
                       QStringLiteral("adresin sonundaki veritabanı adını düzeltin."));
        return;
    // The one case here that reports Stage::Password instead of Stage::Database: the server was
    // reached and answered, so what needs correcting is QEL.key or the user's rights, not the
    // address.
    case DbError::WrongPassword:
        report.failure(Stage::Password,
                       QStringLiteral("Sunucu %1 kullanıcısını ya da QEL.key'deki parolayı geri çevirdi").arg(url.user) +
                           detail + QLatin1Char('.'),
                       QStringLiteral("%1 dosyasının ilk satırına %2 kullanıcısının parolasını yazın; kullanıcının "
                                      "%3 veritabanına bağlanma ve urunler'i okuma izni olsun (README: \"A product "
                                      "list in a database server\").")
                           .arg(programPath(context.programFolder, QStringLiteral("\\QEL.key")), url.user,
                                url.database));
        return;
    case DbError::ServerFull:
        report.failure(Stage::Database,
                       QStringLiteral("Sunucu %1 dolu: bağlantı sayısı sınırına ulaşılmış, yeni bağlantı almıyor.")
                           .arg(where),
                       QStringLiteral("sunucuda max_connections değerini artırın (PostgreSQL: postgresql.conf; "
                                      "MariaDB: my.cnf, [mysqld] bölümü) ve sunucuyu yeniden başlatın, ya da "
                                      "sunucuya bağlı kalan programları azaltın."));
        return;
    // Takes in every error without a case of its own, also ServerUnreachable, which checkServer
    // passes when the server's facts can't be read. The text therefore stays general and points to
    // --verbose for the library's message.
    default:
        report.failure(Stage::Database,
                       QStringLiteral("Sunucuya bağlanılamadı: %1. Sunucu kapalı olabilir.").arg(where),
                       QStringLiteral("sunucu açık mı, denetleyin; açıksa sunucu adını ve portu denetleyin ve sunucu "
                                      "bu bilgisayardan gelen bağlantıları dinliyor mu, bakın (PostgreSQL: "
                                      "listen_addresses, pg_hba.conf; MariaDB: bind-address). Ayrıntı için: "
                                      "zolvek-check --verbose"));
        return;
    }
}

// Entry point for connection errors from any step, not only from connecting: later calls use it
// when the link breaks or times out. ODBC has its own reporter and returns early. For the others
// the library's message follows as detail, except for TlsRefused, whose line has already quoted
// it.
void reportConnectFailure(Report& report, const CheckContext& context, const platform::ServerUrl& url,
                          DbError error, const QString& message) {
    if (url.kind == platform::ServerUrl::Kind::Odbc) {
        reportOdbcConnectFailure(report, context, url, error, message);
        return;
    }
    reportConnectFailureLine(report, context, url, error, message);
    // The client library's own words, in English: for whoever reads the technical detail.
    if (!message.isEmpty() && error != DbError::TlsRefused)
        report.detail(QStringLiteral("İstemci kitaplığının iletisi: ") + message);
}

// Compares without regard to case, so a column the server lists as BARKOD is found as barkod. The
// pointer leads into table.columns and is valid only as long as those facts live and stay
// unchanged; nullptr means there is no such column.
const platform::ServerColumn* findColumn(const platform::ServerTableFacts& table, const QString& name) {
    for (const platform::ServerColumn& column : table.columns)
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

const QString kShopQueryFix = QStringLiteral(
    "sorgu= tek bir SELECT (ya da WITH ... SELECT) olsun, barkodun yerinde tek bir ? bulunsun, sonuçta urun ve satis "
    "adlı sütunlar olsun (AS ile adlandırın) (README: \"The shop's own query\").");

// sorgu= in place of urunler: refused with its reason, or its columns and their types, whether
// the server reads it through an index, and one look-up as the window makes it.
std::optional<QString> checkShopQueryOnServer(Report& report, const CheckContext& context,
                                              const platform::ServerUrl& url, platform::ServerSource& source,
                                              const std::optional<QString>& query) {
    report.heading(QStringLiteral("Sorgu: sorgu="));
    // An empty optional means the setting was over the size limit, not that it was left out: the
    // caller comes here with no value or with a non-empty one. A cut query could still be valid
    // SQL with another meaning, so it is not tried at all.
    if (!query) {
        report.failure(Stage::TableOrColumn,
                       QStringLiteral("sorgu= %1 bayttan uzun; kesilmiş olabileceğinden kullanılmaz.")
                           .arg(lookup::maxShopQueryBytes),
                       QStringLiteral("sorguyu kısaltın ya da sunucuda bir görünüm yapın."));
        return std::nullopt;
    }
    // Asks the server to describe the query's result before any look-up is made. A refusal here
    // concerns the query's text, so the server's message is shown together with the rules for
    // sorgu=.
    const std::optional<platform::ServerTableFacts> facts = source.queryFacts(*query, budget());
    if (!facts) {
        report.failure(Stage::TableOrColumn, QStringLiteral("sorgu= geri çevrildi: %1.").arg(source.lastMessage()),
                       kShopQueryFix);
        return std::nullopt;
    }
    // The names are collected while the types are printed, so that the failure below can list what
    // the query did return; often the wanted column is there under another name and only lacks an
    // AS.
    QStringList names;
    for (const platform::ServerColumn& column : facts->columns) {
        names << column.name;
        report.ok(QStringLiteral("Sorgunun %1 sütununun türü: %2").arg(column.name, column.type));
    }
    // Only these two are required of the result. barkod is not, since the barcode goes in through
    // the ? and need not come back.
    for (const QString& wanted : {QStringLiteral("urun"), QStringLiteral("satis")})
        if (!findColumn(*facts, wanted)) {
            report.failure(Stage::TableOrColumn,
                           QStringLiteral("Sorgunun sonucunda %1 sütunu yok (sütunlar: %2).")
                               .arg(wanted, names.join(QStringLiteral(", "))),
                           kShopQueryFix);
            return std::nullopt;
        }
    // Can't be nullptr: the loop above has returned if satis was missing.
    const platform::ServerColumn* satis = findColumn(*facts, QStringLiteral("satis"));
    // money is tested first by its type name, because it needs its own advice, a cast to numeric,
    // whatever the text and number flags say. After it come text, which is read by the locale's
    // number format, and then types that give no price. A numeric type passes without a word.
    if (satis->type == QLatin1String("money"))
        report.warning(QStringLiteral("satis money türünde: sunucu onu para biriminin yazımıyla verir, fiyat okunamaz "
                                      "ve 0,00 görünür."),
                       QStringLiteral("sorguda satis::numeric AS satis yazın."));
    else if (satis->text)
        report.warning(QStringLiteral("satis metin (%1); fiyatlar yerel ayarın sayı biçimiyle okunur, okunamayan fiyat "
                                      "0,00 görünür.")
                           .arg(satis->type),
                       QStringLiteral("sorguda fiyatı sayı olarak verin."));
    else if (!satis->number)
        report.warning(QStringLiteral("satis'in bu türünden (%1) fiyat okunamaz; her üründe 0,00 görünür.").arg(satis->type),
                       QStringLiteral("sorguda fiyatı sayı olarak verin (NUMERIC/DECIMAL)."));
    // Three outcomes: a plan with indexes, a plan without, and a plan that could not be seen. The
    // last prints nothing, since neither statement would be proved.
    if (facts->planKnown && facts->index)
        report.ok(QStringLiteral("Sorgu şu dizinleri kullanır: %1.").arg(*facts->index));
    else if (facts->planKnown)
        report.warning(QStringLiteral("Sorgu hiçbir dizin kullanmıyor: her arama tabloların tamamını okur."),
                       QStringLiteral("barkodların tablosunda barkod sütununa bir dizin ekleyin."));

    QElapsedTimer clock;
    clock.start();
    // The type the query compares the barcode with is not known here, only the types of its
    // result. The probe is a digit because it can be read both as text and as a number; letters
    // could make a numeric comparison fail and put the blame on a good query.
    const QString probe = QStringLiteral("0");
    // With the query as fourth member this is the shop query's look-up; checkServer leaves that
    // member out to search urunler directly.
    const platform::ServerAnswer answer =
        source.findFirst({QStringLiteral("urunler"), QStringLiteral("barkod"), probe, *query}, budget());
    const qint64 lookupMs = clock.elapsed();
    // These four errors are put down to the query and answered with the advice for sorgu=. Any
    // other error is treated as trouble with the connection below. Finding no product is not a
    // failure: only the error is looked at.
    if (answer.error == DbError::QueryRefused || answer.error == DbError::NoSuchTable ||
        answer.error == DbError::NoSuchColumn || answer.error == DbError::Io) {
        report.failure(Stage::TableOrColumn, QStringLiteral("Sorguyla arama başarısız: %1.").arg(source.lastMessage()),
                       kShopQueryFix);
        return std::nullopt;
    }
    if (answer.error != DbError::None) {
        reportConnectFailure(report, context, url, answer.error, source.lastMessage());
        return std::nullopt;
    }
    report.ok(QStringLiteral("Sorguyla bir arama %1 ms sürdü.").arg(lookupMs));
    // Handed on as the barcode for the window's own trial look-up, since it has just gone through
    // this query without an error.
    return probe;
}

} // namespace

QString shownLocation(const QString& location) {
    if (!platform::isServerUrl(location))
        return location;
    const qsizetype start = location.indexOf(QLatin1String("://")) + 3;
    // The authority ends at the first / or ?, whichever comes first, so an address without a
    // database name but with options is divided correctly too.
    qsizetype end = start;
    while (end < location.size() && location[end] != u'/' && location[end] != u'?')
        ++end;
    QString shown = location.left(start);
    const QString authority = location.mid(start, end - start);
    // The last @ is the one before the host, so a password that itself holds an @ is masked whole:
    // kasa:a@b@srv gives kasa:****@srv. The colon is looked for only to the left of it; otherwise
    // the one in srv:3306 would be taken for the start of a password.
    const qsizetype at = authority.lastIndexOf(u'@');
    const qsizetype colon = at < 0 ? -1 : authority.left(at).indexOf(u':');
    shown += colon < 0 ? authority : authority.left(colon) + QStringLiteral(":****") + authority.mid(at);
    const qsizetype query = location.indexOf(u'?', end);
    // The path is copied as it stands. Without a ? the length is -1, which for mid() means
    // everything to the end.
    shown += location.mid(end, query < 0 ? -1 : query - end);
    if (query < 0)
        return shown;
    // Options are masked one at a time and joined again in their order. For p%61ssword=x the
    // decoded name is password, so the value is hidden while the name is shown as it was written.
    QStringList parts = location.mid(query + 1).split(u'&');
    for (QString& part : parts) {
        const QString name = part.section(u'=', 0, 0).trimmed();
        // The name may be written with %-escapes; any name that decodes to password counts.
        if (QUrl::fromPercentEncoding(name.toUtf8()).compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            part = name + QStringLiteral("=****");
    }
    return shown + u'?' + parts.join(u'&');
}

// Returns a barcode for the trial look-up that follows: "0" when barkod is a number or a shop
// query is used, and an empty string when any barcode will do. The empty string still means
// success; only nullopt says that the checks stopped. A caller must therefore test the optional
// and not the string.
std::optional<QString> checkServer(Report& report, const CheckContext& context, const QString& location,
                                   const platform::PasswordSetting& password) {
    const platform::ServerUrlParse parsed = platform::parseServerUrl(location);
    // The parsed address knows how to display itself. When parsing failed there is only the raw
    // text, which may hold a password, so it goes through shownLocation.
    report.heading(QStringLiteral("Veritabanı sunucusu: ") +
                   (parsed.url ? parsed.url->displayText() : shownLocation(location)));
    // Tested before the missing url so that a password in ip= is named as the cause, with QEL.key
    // as its place, and not answered with the general form of an address.
    if (parsed.holdsPassword) {
        // A problem of the settings file: the password belongs in QEL.key alone.
        report.failure(Stage::SettingsFile, QStringLiteral("ip= adresi okunamadı: %1.").arg(parsed.error),
                       QStringLiteral("parolayı ip= satırından silin ve %1 dosyasının ilk satırına yazın.")
                           .arg(programPath(context.programFolder, QStringLiteral("\\QEL.key"))));
        return std::nullopt;
    }
    if (!parsed.url) {
        report.failure(Stage::Database, QStringLiteral("ip= adresi okunamadı: %1.").arg(parsed.error),
                       QStringLiteral("adresi şu biçimde yazın: ") +
                           (platform::isOdbcLocation(location) ? odbcLocationForm() : kUrlForm));
        return std::nullopt;
    }
    const platform::ServerUrl& url = *parsed.url;
    // Said before connecting: a link that fails still had its password at stake.
    const QString risk = platform::tlsRisk(url, platform::tlsSetting(url));
    if (!risk.isEmpty())
        report.warning(risk.left(1).toUpper() + risk.mid(1) + QLatin1Char('.'), tlsFix(url));
    using State = platform::PasswordSetting::State;
    // A missing password is let through, as a server may accept the user without one. In any other
    // state but Ok, connecting would test a password the installer did not mean, so the server is
    // left alone.
    if (password.state != State::Ok && password.state != State::Missing) {
        report.warning(QStringLiteral("QEL.key kullanılamadığından sunucu denetlenmedi."));
        return std::nullopt;
    }

    // This one source serves all the steps below. The look-up at the end is thus timed on an open
    // connection, without the cost of connecting.
    const std::unique_ptr<platform::ServerSource> source = platform::makeServerSource(url, password.password);
    QElapsedTimer clock;
    clock.start();
    if (const DbError error = source->connect(budget()); error != DbError::None) {
        reportConnectFailure(report, context, url, error, source->lastMessage());
        return std::nullopt;
    }
    // Read before facts() so that the reported time is that of the connection alone.
    const qint64 connectMs = clock.elapsed();
    const std::optional<platform::ServerFacts> facts = source->facts(budget());
    if (!facts) {
        // facts() gives no error code when it fails, so the failure is reported as an unreachable
        // server, with the source's last message as detail.
        reportConnectFailure(report, context, url, DbError::ServerUnreachable, source->lastMessage());
        return std::nullopt;
    }
    if (url.kind == platform::ServerUrl::Kind::Odbc) {
        reportOdbcFacts(report, url, *facts, connectMs);
    } else {
        report.ok(QStringLiteral("Sunucu: %1 %2; bağlantı %3 ms sürdü, Fiyat gör ekranı onu okutmalar arasında açık tutar.")
                      .arg(facts->product, facts->version)
                      .arg(connectMs));
        // An unencrypted link is harmless to report as ok when the server is on this PC. Otherwise
        // it is warned of only if risk is empty; if it is not, the warning given before connecting
        // has already said so and a second would repeat it.
        if (facts->encrypted)
            report.ok(QStringLiteral("Bağlantı şifreli (TLS: %1).").arg(facts->cipher));
        else if (platform::isThisPc(url.host))
            report.ok(QStringLiteral("Bağlantı şifrelenmemiş (TLS kapalı); sunucu bu bilgisayarda."));
        else if (risk.isEmpty())
            report.warning(QStringLiteral("Bağlantı şifrelenmemiş (TLS kapalı): ürünler ve kullanıcı adı ağda açık gider."),
                           tlsFix(url));
    }
    report.ok(QStringLiteral("%1 kullanıcısı olarak bağlanıldı.").arg(url.user));
    if (url.kind == platform::ServerUrl::Kind::Firebird && url.user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        report.warning(QStringLiteral("Firebird'e SYSDBA olarak bağlanılıyor: pencerenin yalnızca okuyabilen bir "
                                      "kullanıcısı olmalı."),
                       QStringLiteral("salt okunur bir kullanıcı açıp ürün tablolarında yalnızca SELECT izni verin "
                                      "(README: \"A read-only user\") ve adreste onu yazın."));
    const std::optional<QString> shopQuery =
        lookup::readShopQuery(programPath(context.programFolder, QStringLiteral("\\QEL.dll")));
    // Three cases: no value means sorgu= was too long, an empty one that it is not set, and
    // anything else is the query. The first two must not be confused: a query that is too long has
    // to be reported, not quietly replaced by a check of urunler.
    if (!shopQuery || !shopQuery->isEmpty())
        return checkShopQueryOnServer(report, context, url, *source, shopQuery);

    report.heading(QStringLiteral("Tablo: urunler"));
    const std::optional<platform::ServerTableFacts> table =
        source->tableFacts(QStringLiteral("urunler"), QStringLiteral("barkod"), budget());
    if (!table) {
        // tableFacts gives no error code either; a failure at this point, on a connection that has
        // just worked, is reported as a timeout.
        reportConnectFailure(report, context, url, DbError::TimedOut, source->lastMessage());
        return std::nullopt;
    }
    // Shared by the failures about the table, its columns and the look-up, since one view, or
    // sorgu= in its place, answers them all.
    const QString viewFix = QStringLiteral("ürünlerin tablosu başka adla ya da başka sütunlarla tutuluyorsa bir görünüm "
                                           "yapın: CREATE VIEW urunler (barkod, urun, satis) AS SELECT ... (README: \"A "
                                           "product list in a database server\"), ve %1 kullanıcısına okuma izni verin; "
                                           "görünüm yapılamıyorsa QEL.dll [ayar] sorgu= ile satış programının kendi "
                                           "tablolarından okuyun (README: \"The shop's own query\").")
                                .arg(url.user);
    // The table may exist and still not be found, when this user has no right to see it; hence the
    // message names the user as well as the database.
    if (!table->found) {
        report.failure(Stage::TableOrColumn,
                       QStringLiteral("%1 veritabanında %2 kullanıcısının görebildiği urunler tablosu ya da görünümü "
                                      "yok.")
                           .arg(url.database, url.user),
                       viewFix);
        return std::nullopt;
    }
    QStringList names;
    for (const platform::ServerColumn& column : table->columns)
        names << column.name;
    // A missing column does not end the loop, so all three are looked at and everything that is
    // wrong comes out in one run. The return follows after the loop.
    bool columnsThere = true;
    for (const QString& wanted : {QStringLiteral("barkod"), QStringLiteral("urun"), QStringLiteral("satis")}) {
        const platform::ServerColumn* column = findColumn(*table, wanted);
        if (!column) {
            // A column with a similar name turns the general advice into a concrete one: the
            // view's SELECT is shown with the shop's own column name in it.
            const std::optional<QString> like = lookAlikeColumn(wanted, names);
            QString text = QStringLiteral("urunler'de %1 sütunu yok (sütunlar: %2).")
                               .arg(wanted, names.join(QStringLiteral(", ")));
            if (like)
                text += QStringLiteral(" %1 sütunu %2 sütununa benziyor; görünümde onu %2 adıyla verin: "
                                       "CREATE VIEW urunler (barkod, urun, satis) AS SELECT ... %1 ... FROM ...")
                            .arg(*like, wanted);
            report.failure(Stage::TableOrColumn, text, viewFix);
            columnsThere = false;
            continue;
        }
        report.ok(QStringLiteral("%1 sütununun türü: %2").arg(wanted, column->type));
    }
    if (!columnsThere)
        return std::nullopt;
    // Neither pointer can be nullptr: columnsThere has shown that all three columns exist.
    const platform::ServerColumn* barkod = findColumn(*table, QStringLiteral("barkod"));
    const platform::ServerColumn* satis = findColumn(*table, QStringLiteral("satis"));
    // A numeric column is only warned of because look-ups do work, but as numbers: 0123 and 123
    // are the same barcode there.
    if (barkod->number)
        report.warning(QStringLiteral("barkod sütunu sayı, türü %1: barkodlar sayı olarak karşılaştırılır, baştaki sıfırlar "
                                      "sayılmaz; rakam dışında karakter içeren bir barkodda ad boş, fiyat 0,00 "
                                      "görünür.")
                           .arg(barkod->type),
                       QStringLiteral("barkod sütununu metin yapın ya da görünümde metne çevirin (barkod::text, "
                                      "CAST(barkod AS CHAR))."));
    else if (!barkod->text)
        report.warning(QStringLiteral("barkod sütunu ne metin ne sayı, türü %1.").arg(barkod->type),
                       QStringLiteral("barkod sütununu metin yapın."));
    if (satis->text)
        report.warning(QStringLiteral("satis sütunu metin, türü %1; fiyatlar yerel ayarın sayı biçimiyle okunur, Türkçe: "
                                      "12,50; okunamayan fiyat 0,00 görünür.")
                           .arg(satis->type),
                       QStringLiteral("satis sütununu numeric/DECIMAL yapın."));
    else if (!satis->number)
        report.warning(QStringLiteral("satis sütununun türü %1; bu türden fiyat okunamaz, her üründe 0,00 görünür.")
                           .arg(satis->type),
                       QStringLiteral("satis sütununu numeric/DECIMAL yapın."));

    // The count is optional and approximate. It is written the Turkish way, so 12500 rows give "
    // (yaklaşık 12.500 satır)"; without a count the text is empty and the sentences below read on
    // without it.
    const QString rows = table->rows ? QStringLiteral(" (yaklaşık %1 satır)").arg(QLocale(QLocale::Turkish).toString(*table->rows))
                                     : QString();
    // The order matters: index and unusedIndex are consulted only once the plan is known. An index
    // the server has but passes over for a small table counts as ok, since it will serve when the
    // table grows; only a known plan without either gets the advice to create one.
    if (!table->planKnown)
        report.warning(url.kind == platform::ServerUrl::Kind::Odbc
                           ? QStringLiteral("Barkod aramasının dizin kullanıp kullanmadığı görülemedi: sürücünün "
                                            "kataloğu barkod sütununda bir dizin göstermiyor (bir görünümde hiç "
                                            "göstermez).")
                           : QStringLiteral("Barkod aramasının dizin kullanıp kullanmadığı görülemedi: sunucu %1 "
                                            "kullanıcısına sorgu planını göstermiyor.")
                                 .arg(url.user),
                       url.kind == platform::ServerUrl::Kind::Odbc
                           ? QStringLiteral("ürünlerin tablosunda barkod sütununa dizin olduğunu sunucunun kendi "
                                            "aracıyla denetleyin (SQL Server: sp_helpindex 'TABLO').")
                       : url.kind == platform::ServerUrl::Kind::MariaDb
                           ? QStringLiteral("MariaDB planı görünümün altındaki tabloyu okuyabilen kullanıcıya gösterir; "
                                            "dizini yönetici olarak denetleyin: SHOW INDEX FROM TABLO;")
                           : QStringLiteral("ürünlerin tablosunda barkod sütununa dizin olduğunu yönetici olarak "
                                            "denetleyin (\\d TABLO)."));
    else if (table->index)
        report.ok(QStringLiteral("Barkodlar %1 dizini üzerinden aranır%2.").arg(*table->index, rows));
    else if (table->unusedIndex)
        report.ok(QStringLiteral("Barkod için %1 dizini var; sunucu tabloyu küçük sandığından%2 şimdilik onu "
                                 "kullanmıyor, tablo büyüyünce kullanır. Sunucunun istatistikleri eskiyse "
                                 "yönetici olarak ANALYZE TABLO; çalıştırın.")
                      .arg(*table->unusedIndex, rows));
    else
        report.warning(QStringLiteral("Barkod aramasında dizin kullanılmıyor: her arama tablonun tamamını okur%1.")
                           .arg(rows),
                       QStringLiteral("ürünlerin tablosunda barkod sütununa bir dizin ekleyin: CREATE INDEX "
                                      "stok_barkod ON TABLO (SÜTUN);"));

    // One look-up as the window makes it, on the connection already made.
    const QString probe = barkod->number ? QStringLiteral("0") : QStringLiteral("zolvek-check");
    // The probe suits the column's type: digits for a numeric barkod, since text could be refused
    // there, and otherwise a word unlikely to be a real barcode. The clock starts again here so
    // that the time covers this look-up alone.
    clock.restart();
    const platform::ServerAnswer answer =
        source->findFirst({QStringLiteral("urunler"), QStringLiteral("barkod"), probe}, budget());
    const qint64 lookupMs = clock.elapsed();
    // The server can still refuse the table or a column when it is really read, though it listed
    // them before. This belongs to the table and its view; other errors go to the connection
    // reporter.
    if (answer.error == DbError::NoSuchTable || answer.error == DbError::NoSuchColumn) {
        report.failure(Stage::TableOrColumn, QStringLiteral("Arama başarısız: %1.").arg(source->lastMessage()), viewFix);
        return std::nullopt;
    }
    if (answer.error != DbError::None) {
        reportConnectFailure(report, context, url, answer.error, source->lastMessage());
        return std::nullopt;
    }
    // Warns from over half the budget, before look-ups begin to fail: with a budget of 5000 ms,
    // 2500 ms still passes and 2501 ms warns.
    if (lookupMs * 2 > platform::kLookupBudget.count())
        report.warning(QStringLiteral("Bir arama %1 ms sürdü; pencere %2 ms sonra vazgeçer.")
                           .arg(lookupMs)
                           .arg(platform::kLookupBudget.count()),
                       QStringLiteral("barkod sütununa dizin ekleyin; sunucunun yükünü denetleyin."));
    else
        report.ok(QStringLiteral("Bir arama %1 ms sürdü.").arg(lookupMs));
    return barkod->number ? probe : QString();
}

} // namespace zolvek::check
