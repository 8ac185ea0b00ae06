/*
 * Tells whether a database path lies on a share that fstab names but that is not mounted now. Both
 * fstab and /proc/self/mounts go through the same parser, so their mount points come out unescaped
 * and cleaned and can be compared as plain strings. The search picks the fstab entry nearest to
 * the path, then looks for its mount point among the live mounts. The rest is fixed text for
 * suggesting such a share.
 */
#include "mountcheck.h"

#include "kiosklocale.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace zolvek::check {

namespace {

// fstab and /proc/self/mounts write a blank in a field as \040 (and a tab, a newline and a
// backslash as \011, \012, \134).
QString unescaped(const QString& field) {
    QString out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        bool ok = false;
        // Three octal digits make one character: \040 is 32, a blank. A backslash without three
        // valid digits after it is copied as it stands.
        const int code = field[i] == u'\\' && i + 3 < field.size() ? field.mid(i + 1, 3).toInt(&ok, 8) : 0;
        if (ok) {
            out += QChar(code);
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The first two fields of each line that is not a comment: what is mounted where.
QList<FstabMount> mountTable(const QString& path) {
    QList<FstabMount> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Splitting comes before unescaping, so a blank written as \040 stays inside its field.
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() >= 2)
            table.append({unescaped(fields[0]), QDir::cleanPath(unescaped(fields[1]))});
    }
    return table;
}

// The added slash keeps /mnt/dukkan from holding /mnt/dukkan2.
bool holds(const QString& mountPoint, const QString& path) {
    return mountPoint == u"/" || path == mountPoint || path.startsWith(mountPoint + u'/');
}

} // namespace

std::optional<FstabMount> unmountedFstabMount(const QString& location) {
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(location));
    std::optional<FstabMount> nearest;
    for (const FstabMount& entry : mountTable(rooted(QStringLiteral("/etc/fstab")))) {
        if (entry.mountPoint == u"/" || entry.mountPoint == u"none" || !holds(entry.mountPoint, path))
            continue;
        // Every entry that gets here holds the path, so the longest is the nearest: for
        // /mnt/dukkan/a.mdb, /mnt/dukkan (11 characters) beats /mnt (4).
        if (!nearest || entry.mountPoint.size() > nearest->mountPoint.size())
            nearest = entry;
    }
    if (!nearest)
        return std::nullopt;
    for (const FstabMount& mounted : mountTable(QStringLiteral("/proc/self/mounts")))
        if (mounted.mountPoint == nearest->mountPoint)
            return std::nullopt;
    return nearest;
}

QString suggestedFstabLine(const QString& kioskUser) {
    return QStringLiteral("//KASA/satis /mnt/dukkan cifs ro,credentials=/root/.kasa,uid=%1,iocharset=utf8,"
                          "nofail,_netdev,x-systemd.automount,x-systemd.mount-timeout=10 0 0")
        .arg(kioskUser);
}

QString credentialsFileText() {
    return QStringLiteral("username=KULLANICI, password=PAROLA ve gerekiyorsa domain=ÇALIŞMA_GRUBU satırları");
}

} // namespace zolvek::check
