#include "kiosklocale.h"

#include "priceformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <pwd.h>

namespace zolvek::check {

namespace {

const QString kioskSettings = QStringLiteral("/etc/default/zolvek");
const QString unitName = QStringLiteral("zolvek.service");
const QString autostartName = QStringLiteral("zolvek.desktop");


// The words of a line as a shell or systemd splits it: blanks separate, quotes group.
QStringList words(const QString& line) {
    QStringList out;
    QString word;
    bool inWord = false;
    QChar quote;
    for (const QChar c : line) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                out << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        out << word;
    return out;
}

// The environment as the window sees it, with where each variable was last set.
struct Environment {
    QMap<QString, QString> values;
    QMap<QString, QString> sources;

    void set(const QString& assignment, const QString& source) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return;
        const QString name = assignment.left(equals);
        values[name] = assignment.mid(equals + 1);
        sources[name] = source;
    }
    void unset(const QString& name) {
        values.remove(name);
        sources.remove(name);
    }
};

QStringList fileLines(const QString& path) {
    QFile file(rooted(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

bool fileThere(const QString& path) {
    return QFileInfo::exists(rooted(path));
}

// KEY=VALUE lines of an environment file (or a shell file of such lines, as /etc/default files are).
void readEnvironmentFile(Environment& environment, const QString& path) {
    for (QString line : fileLines(path)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = words(line);
        if (!parts.isEmpty())
            environment.set(parts.first(), path);
    }
}

// The locale systemd gives every service: LANG and LC_* of the system locale file.
void readSystemLocale(Environment& environment) {
    for (const QString& path : {QStringLiteral("/etc/locale.conf"), QStringLiteral("/etc/default/locale")}) {
        if (fileThere(path)) {
            readEnvironmentFile(environment, path);
            return;
        }
    }
}

// The unit file systemd uses, then its drop-ins in the order systemd applies them.
QStringList unitFiles() {
    QStringList files;
    for (const QString& folder : {QStringLiteral("/etc/systemd/system"), QStringLiteral("/run/systemd/system"),
                                  QStringLiteral("/lib/systemd/system"), QStringLiteral("/usr/lib/systemd/system")}) {
        if (fileThere(folder + QLatin1Char('/') + unitName)) {
            files << folder + QLatin1Char('/') + unitName;
            break;
        }
    }
    if (files.isEmpty())
        return files;
    QMap<QString, QString> dropIns; // by file name: a drop-in in /etc hides one of the same name below
    for (const QString& folder : {QStringLiteral("/usr/lib/systemd/system"), QStringLiteral("/lib/systemd/system"),
                                  QStringLiteral("/run/systemd/system"), QStringLiteral("/etc/systemd/system")}) {
        const QString dropInFolder = folder + QLatin1Char('/') + unitName + QStringLiteral(".d");
        for (const QString& name : QDir(rooted(dropInFolder)).entryList({QStringLiteral("*.conf")}, QDir::Files))
            dropIns[name] = dropInFolder + QLatin1Char('/') + name;
    }
    files << dropIns.values();
    return files;
}

bool unitEnabled() {
    return fileThere(QStringLiteral("/etc/systemd/system/graphical.target.wants/") + unitName) ||
           fileThere(QStringLiteral("/etc/systemd/system/multi-user.target.wants/") + unitName);
}

Environment unitEnvironment(const QStringList& files) {
    Environment environment;
    readSystemLocale(environment);
    QStringList environmentFiles;
    Environment assigned;
    for (const QString& file : files) {
        for (const QString& raw : fileLines(file)) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("Environment="))) {
                const QString value = line.mid(12);
                if (value.isEmpty())
                    assigned = Environment();
                for (const QString& word : words(value))
                    assigned.set(word, file);
            } else if (line.startsWith(QLatin1String("EnvironmentFile="))) {
                const QString value = line.mid(16).trimmed();
                if (value.isEmpty())
                    environmentFiles.clear();
                else
                    environmentFiles << (value.startsWith(QLatin1Char('-')) ? value.mid(1) : value);
            }
        }
    }
    for (auto it = assigned.values.cbegin(); it != assigned.values.cend(); ++it)
        environment.set(it.key() + QLatin1Char('=') + it.value(), assigned.sources.value(it.key()));
    // Settings from environment files override those of Environment= lines.
    for (const QString& file : environmentFiles)
        readEnvironmentFile(environment, file);
    return environment;
}

// The user's own autostart file, or the one for every desktop user.
QString autostartFile(const QString& user) {
    if (const struct passwd* pw = ::getpwnam(user.toLocal8Bit().constData())) {
        const QString own =
            QString::fromLocal8Bit(pw->pw_dir) + QStringLiteral("/.config/autostart/") + autostartName;
        if (fileThere(own))
            return own;
    }
    const QString everyone = QStringLiteral("/etc/xdg/autostart/") + autostartName;
    return fileThere(everyone) ? everyone : QString();
}

Environment desktopEnvironment(const QString& autostart) {
    // The desktop session's own locale is not known here; the system locale stands for it.
    Environment environment;
    readSystemLocale(environment);
    // Assignments that an env command before the program makes on the Exec= line.
    for (const QString& raw : fileLines(autostart)) {
        if (!raw.trimmed().startsWith(QLatin1String("Exec=")))
            continue;
        QStringList exec = words(raw.trimmed().mid(5));
        if (!exec.isEmpty() && QFileInfo(exec.first()).fileName() == QLatin1String("env"))
            exec.removeFirst();
        for (const QString& word : exec) {
            if (!word.contains(QLatin1Char('=')))
                break;
            environment.set(word, autostart);
        }
        break;
    }
    // zolvek-desktop drops the session's locale settings for those of the kiosk's settings file.
    if (fileThere(kioskSettings)) {
        for (const QString& name : QStringList(environment.values.keys()))
            if (name.startsWith(QLatin1String("LC_")))
                environment.unset(name);
        readEnvironmentFile(environment, kioskSettings);
    }
    return environment;
}

// The setting Qt takes its number format from, and where it was set.
KioskLocale numberLocale(const Environment& environment, const QString& starter) {
    for (const QString& name : {QStringLiteral("LC_ALL"), QStringLiteral("LC_NUMERIC"), QStringLiteral("LANG")}) {
        const QString value = environment.values.value(name);
        if (!value.isEmpty())
            return {value,
                    QStringLiteral("%1=%2, %3; %4").arg(name, value, environment.sources.value(name), starter),
                    name, environment.sources.value(name)};
    }
    return {QStringLiteral("C"), QStringLiteral("yerel ayar hiçbir yerde verilmemiş; %1").arg(starter), {}, {}};
}

} // namespace

QString rooted(const QString& path) {
    const QString root = qEnvironmentVariable("ZOLVEK_CHECK_ROOT");
    return root.isEmpty() ? path : QDir::cleanPath(root + QLatin1Char('/') + path);
}

QLocale KioskLocale::locale() const {
    if (name == QLatin1String("C") || name == QLatin1String("POSIX") || name.startsWith(QLatin1String("C.")))
        return QLocale::c();
    return QLocale(name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0));
}

KioskLocale kioskLocale(const QString& user) {
    const QStringList unit = unitFiles();
    const QString autostart = autostartFile(user);
    if (!autostart.isEmpty() && !unitEnabled())
        return numberLocale(desktopEnvironment(autostart),
                            QStringLiteral("pencere masaüstünde %1 ile başlatılıyor").arg(autostart));
    if (!unit.isEmpty())
        return numberLocale(unitEnvironment(unit), QStringLiteral("pencere %1 ile başlatılıyor").arg(unitName));
    // No kiosk installed here: the package sets Turkish.
    return {QStringLiteral("tr_TR.UTF-8"),
            QStringLiteral("kiosk kurulu değil (%1 yok); paketin ayarı varsayıldı").arg(unitName),
            {},
            {}};
}

QString samplePrice(const QLocale& locale) {
    platform::FieldValue value;
    value.kind = platform::FieldValue::Kind::Exact;
    value.exact = QStringLiteral("12000.5");
    return lookup::formatPrice(value, locale).value_or(QString::fromUtf16(lookup::zeroPrice));
}

bool showsTurkishPrices(const QLocale& locale) {
    return samplePrice(locale) == samplePrice(QLocale(QLocale::Turkish, QLocale::Turkey));
}

} // namespace zolvek::check
