// The head of a file (its first 16 KiB) kept from one open to the next while the file system
// shows the file unchanged: read again when the file was modified just before, when it changed
// in place (its status change time moves even where its modification time was set back), or
// when another file took its name; what the open then sees is the file as it is now.

#include "jet/file/page_source.h"
#include "jet_open.h"
#include "mkdb_run.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace jettest;

namespace {

constexpr std::uint64_t kHead = 4 * 4096; // what opening a Jet 4.0 file reads first

// The bytes opening path read.
std::uint64_t bytesOfOpen(const QString& path, const QString& password, jet::ErrorKind* failure = nullptr) {
    const std::uint64_t before = jet::fileBytesRead();
    auto opened = openPath(path, password);
    if (failure)
        *failure = jet::failure(opened) ? jet::failure(opened)->kind : jet::ErrorKind::None;
    return jet::fileBytesRead() - before;
}

bool setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

// Overwrites target's bytes in place with source's: the same file (inode), other contents.
bool overwriteInPlace(const QString& target, const QString& source) {
    const QByteArray bytes = readWholeFile(source);
    QFile file(target);
    return !bytes.isEmpty() && file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size();
}

} // namespace

class KeptHeadTest : public QObject {
    Q_OBJECT
private slots:
    void keptWhileUnchanged_data() {
        QTest::addColumn<QString>("change"); // what happens to the file between the opens
        QTest::addColumn<bool>("kept");

        QTest::newRow("unchanged for an hour") << "none" << true;
        QTest::newRow("modified just before") << "recent" << false;
        QTest::newRow("rewritten in place, time set back") << "in place" << false;
        QTest::newRow("another file under its name") << "renamed" << false;
    }

    void keptWhileUnchanged() {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"),
                                     {"--password", "eski", "--generate", "100"}, QString(), &error);
        const QString other = runMkdb(dir, QStringLiteral("yeni.mdb"), {"--password", "yeni", "--generate", "100"},
                                      QString(), &error);
        QVERIFY2(!path.isEmpty() && !other.isEmpty(), qPrintable(error));
        QCOMPARE(readWholeFile(path).size(), readWholeFile(other).size());
        const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
        QVERIFY(setModified(path, change == u"recent" ? QDateTime::currentDateTimeUtc() : hourAgo));
        QVERIFY(setModified(other, hourAgo));

        const std::uint64_t first = bytesOfOpen(path, QStringLiteral("eski"));
        QVERIFY(first >= kHead);
        QString password = QStringLiteral("eski");
        if (change == u"in place") {
            QVERIFY(overwriteInPlace(path, other));
            QVERIFY(setModified(path, hourAgo));
            password = QStringLiteral("yeni");
        } else if (change == u"renamed") {
            QVERIFY(QFile::remove(path) && QFile::rename(other, path));
            password = QStringLiteral("yeni");
        }

        jet::ErrorKind failure = jet::ErrorKind::Io;
        const std::uint64_t second = bytesOfOpen(path, password, &failure);
        QCOMPARE(failure, jet::ErrorKind::None);
        QCOMPARE(second, kept ? first - kHead : first);
        if (password != u"eski") {
            // The head read again is the new file's: the old password no longer opens it.
            bytesOfOpen(path, QStringLiteral("eski"), &failure);
            QCOMPARE(failure, jet::ErrorKind::WrongPassword);
        }
    }
};

QTEST_GUILESS_MAIN(KeptHeadTest)
#include "tst_kept_head.moc"
