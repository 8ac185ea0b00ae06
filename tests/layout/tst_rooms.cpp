// The reader's rooms and the platform's use only the rooms below them, and the writer stays out
// of the program.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One include line as found in the text. The target is what stands between the quotes, not
// resolved to a real path.
struct Include {
    QString file; // relative to the source folder
    QString target;
};

// Reads each header and source file as text, subfolders included, and lists its quoted includes;
// those in angle brackets do not match. A file that cannot be opened is left out, and a missing
// folder gives an empty list.
QList<Include> includesUnder(const QString& folder) {
    const QString top = QStringLiteral(ZOLVEK_SOURCE_DIR);
    static const QRegularExpression line(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                         QRegularExpression::MultilineOption);
    QList<Include> found;
    QDirIterator it(top + u'/' + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        // Cuts off the source folder and the slash after it, so the path starts with the folder
        // asked for, such as "jet/".
        for (auto m = line.globalMatch(text); m.hasNext();)
            found.push_back({path.mid(top.size() + 1), m.next().captured(1)});
    }
    return found;
}

// Lowest first: a room may include its own headers and those of the rooms before it.
const QStringList kJetRooms = {QStringLiteral("crypt"), QStringLiteral("file"), QStringLiteral("read"),
                               QStringLiteral("index"), QStringLiteral("database"), QStringLiteral("write")};

// platform/, lowest first: the profile routines, what every product source shares, the server
// sources, and the connection layer that chooses a file or a server.
const QStringList kPlatformRooms = {QStringLiteral("profile"), QStringLiteral("source"),
                                    QStringLiteral("servers"), QStringLiteral("database")};

} // namespace

class RoomsTest : public QObject {
    Q_OBJECT
private slots:
    // A room's position in kJetRooms is its rank. For a file in jet/read/ the rank is 2, so
    // jet/file/ (1) is allowed and jet/index/ (3) is not.
    void jetRoomsIncludeOnlyRoomsBelow() {
        const QList<Include> all = includesUnder(QStringLiteral("jet"));
        // An empty list would pass the loop without checking anything, for instance with a wrong
        // source folder.
        QVERIFY(!all.isEmpty());
        QStringList wrong;
        for (const Include& inc : all) {
            const QString room = inc.file.section(u'/', 1, 1);
            const qsizetype own = kJetRooms.indexOf(room);
            // A file directly in jet/ gives its own name here instead of a room's, so it is
            // reported too.
            if (own < 0) {
                wrong << inc.file + QStringLiteral(": not in a room");
                continue;
            }
            if (!inc.target.startsWith(QStringLiteral("jet/")))
                continue; // a header of its own room, or from outside jet/
            const qsizetype used = kJetRooms.indexOf(inc.target.section(u'/', 1, 1));
            // The writer and the reader's entry point sit side by side: neither includes the other.
            const bool sideBySide = room == QStringLiteral("write") && used == kJetRooms.indexOf(u"database");
            // The ranks already stop database (4) from including write (5). The opposite direction
            // passes them, so it needs the extra condition. A target in an unknown folder has rank
            // -1.
            if (used < 0 || used > own || sideBySide)
                wrong << inc.file + QStringLiteral(" includes ") + inc.target;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void writerHeadersOnlyInToolsTestsAndBenchmarks() {
        QStringList wrong;
        for (const QString& folder :
             {QStringLiteral("app"), QStringLiteral("settings"), QStringLiteral("platform"),
              QStringLiteral("codepage"), QStringLiteral("jet")}) {
            for (const Include& inc : includesUnder(folder)) {
                if (inc.target.startsWith(QStringLiteral("jet/write/")) &&
                    !inc.file.startsWith(u"jet/write/"))
                    wrong << inc.file + QStringLiteral(" includes ") + inc.target;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // Headers are included by bare name, so a header's room is the folder that holds it.
    void platformRoomsIncludeOnlyRoomsBelow() {
        const QString top = QStringLiteral(ZOLVEK_SOURCE_DIR);
        QHash<QString, qsizetype> roomOfHeader;
        for (qsizetype r = 0; r < kPlatformRooms.size(); ++r) {
            QDirIterator it(top + QStringLiteral("/platform/") + kPlatformRooms[r], {QStringLiteral("*.h")},
                            QDir::Files);
            while (it.hasNext())
                roomOfHeader.insert(it.next().section(u'/', -1), r);
        }
        QVERIFY(roomOfHeader.contains(QStringLiteral("serversource.h")));
        const QList<Include> all = includesUnder(QStringLiteral("platform"));
        QVERIFY(!all.isEmpty());
        QStringList wrong;
        for (const Include& inc : all) {
            const qsizetype own = kPlatformRooms.indexOf(inc.file.section(u'/', 1, 1));
            if (own < 0) {
                wrong << inc.file + QStringLiteral(": not in a room");
                continue;
            }
            // Only the connection layer reads Access files.
            if (inc.target.startsWith(u"jet/")) {
                if (own != kPlatformRooms.indexOf(u"database"))
                    wrong << inc.file + QStringLiteral(" includes ") + inc.target;
                continue;
            }
            const auto used = roomOfHeader.constFind(inc.target.section(u'/', -1));
            if (used != roomOfHeader.cend() && *used > own)
                wrong << inc.file + QStringLiteral(" includes ") + inc.target;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(RoomsTest)
#include "tst_rooms.moc"
