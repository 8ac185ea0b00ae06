// Indexes written by zolvek-mkdb, and those of Access-made files, read by our reader: the same
// entries as libmdb's own index page code finds, and look-ups through them that answer as the
// scan does while reading a few pages.

#include "jet_open.h"
#include "libmdb_index_walk.h"
#include "mkdb_run.h"
#include "page_patch.h"
#include "sharedtestdata.h"
#include "jet/file/page_source.h"
#include "jet/file/utf8.h"

#include <QtTest>

using namespace jettest;

namespace {

const std::u16string kWanted[] = {u"urun"};

QString code(int row) {
    return QStringLiteral("%1").arg(row, 13, 10, QLatin1Char('0'));
}

struct Entry {
    std::vector<std::uint8_t> key;
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> ourEntries(jet::Database& db, const jet::TableInfo& table, const std::u16string& index,
                              jet::Error& error) {
    std::vector<Entry> out;
    error = db.forEachIndexEntry(
        table, index, [&](std::span<const std::uint8_t> key, std::uint32_t page, std::uint8_t row) {
            out.push_back({{key.begin(), key.end()}, page, row});
            return true;
        });
    return out;
}

// The answer of a look-up as the window would show it: the name, or empty for none.
QString answer(jet::Database& db, const QString& barcode, bool* throughIndex = nullptr) {
    auto r = db.findFirst(u"urunler", u"barkod", barcode.toStdU16String(), kWanted);
    if (throughIndex)
        *throughIndex = !db.lastRoute().index.empty();
    if (jet::failure(r))
        return QStringLiteral("<failed>");
    const auto& row = std::get<std::optional<jet::Row>>(r);
    return row ? text(row->at(0)) : QString();
}

} // namespace

class WrittenIndexes : public QObject {
    Q_OBJECT

private slots:
    void libmdbFindsOurEntries_data() {
        QTest::addColumn<QStringList>("mkdb"); // empty: file names an Access-made file
        QTest::addColumn<QString>("file");
        const QStringList big = {"--generate", "20000"};
        QTest::newRow("written, plain index") << big << QString();
        QTest::newRow("written, unique") << (big + QStringList{"--index", "unique"}) << QString();
        QTest::newRow("written, primary key") << (big + QStringList{"--index", "primary"}) << QString();
        QTest::newRow("written, compressed, encoded")
            << (big + QStringList{"--compress-text", "--encode"}) << QString();
        QTest::newRow("written, Long barkod") << (big + QStringList{"--barcode-type", "long"}) << QString();
        QTest::newRow("written, Double barkod")
            << (big + QStringList{"--barcode-type", "double"}) << QString();
        const QStringList jet3 = big + QStringList{"--format", "jet3"};
        QTest::newRow("written Access 97, plain index") << jet3 << QString();
        QTest::newRow("written Access 97, primary key, encoded")
            << (jet3 + QStringList{"--index", "primary", "--encode"}) << QString();
        QTest::newRow("written Access 97, Long barkod")
            << (jet3 + QStringList{"--barcode-type", "long", "--index", "unique"}) << QString();
        QTest::newRow("written Access 97, Double barkod")
            << (jet3 + QStringList{"--barcode-type", "double"}) << QString();
        for (const char* f : {"fixedText.mdb", "indexTest.mdb", "indexTestV2003.mdb", "access2000-test.mdb",
                              "testIndexPropertiesV2000.mdb", "compIndexTestV2000.mdb", "indexTestV1997.mdb",
                              "compIndexTestV1997.mdb", "testIndexCodesV1997.mdb", "testV1997.mdb"})
            QTest::newRow(f) << QStringList() << QString::fromLatin1(f);
    }

    // Every index of every table: our walk and libmdb's give the same entries in the same order.
    void libmdbFindsOurEntries() {
        QFETCH(QStringList, mkdb);
        QFETCH(QString, file);
        QTemporaryDir dir;
        QString path;
        if (mkdb.isEmpty()) {
            path = zolvek::testsupport::sharedTestFile(file);
            if (path.isEmpty())
                QSKIP("shared Jet test data not present");
        } else {
            QString error;
            path = runMkdb(dir, QStringLiteral("urunler.mdb"), mkdb, QString(), &error);
            QVERIFY2(!path.isEmpty(), qPrintable(error));
        }
        auto opened = openPath(path);
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        auto names = db.tableNames();
        QVERIFY(!jet::failure(names));
        std::size_t compared = 0;
        for (const auto& name : std::get<std::vector<std::u16string>>(names)) {
            auto t = db.table(name);
            QVERIFY(!jet::failure(t));
            const auto& table = std::get<jet::TableInfo>(t);
            for (const auto& index : table.indexes) {
                jet::Error error;
                const auto ours = ourEntries(db, table, index.name, error);
                QVERIFY2(!error, error.detail.c_str());
                const auto theirs = libmdbindex::walkIndex(path.toStdString(), jet::toUtf8(table.name),
                                                           jet::toUtf8(index.name));
                // libmdb lists no index that only a foreign key names.
                if (theirs.error == "no index " + jet::toUtf8(index.name))
                    continue;
                QVERIFY2(theirs.error.empty(), theirs.error.c_str());
                QCOMPARE(ours.size(), theirs.entries.size());
                for (std::size_t i = 0; i < ours.size(); ++i) {
                    const auto& e = theirs.entries[i];
                    QCOMPARE(ours[i], (Entry{e.key, e.page, e.row}));
                }
                compared += ours.size();
            }
        }
        QVERIFY(compared > 0);
    }

    void everyBarcodeThroughTheIndex_data() {
        QTest::addColumn<QStringList>("mkdb");
        QTest::newRow("plain index") << QStringList();
        QTest::newRow("unique") << QStringList{"--index", "unique"};
        QTest::newRow("primary key") << QStringList{"--index", "primary"};
        QTest::newRow("compressed, encoded, password")
            << QStringList{"--compress-text", "--encode", "--password", "Şifre 1"};
        QTest::newRow("Long barkod") << QStringList{"--barcode-type", "long"};
        QTest::newRow("Double barkod") << QStringList{"--barcode-type", "double"};
        QTest::newRow("Access 97") << QStringList{"--format", "jet3"};
        QTest::newRow("Access 97, primary key, encoded, password")
            << QStringList{"--format", "jet3", "--index", "primary", "--encode", "--password", "Şifre 1"};
        QTest::newRow("Access 97, Long barkod") << QStringList{"--format", "jet3", "--barcode-type", "long"};
        QTest::newRow("Access 97, Double barkod")
            << QStringList{"--format", "jet3", "--barcode-type", "double", "--index", "unique"};
    }

    // Each of 20 000 barcodes finds its row through the index, and barcodes that are not there
    // find nothing without a scan.
    void everyBarcodeThroughTheIndex() {
        QFETCH(QStringList, mkdb);
        constexpr int kRows = 20000;
        QTemporaryDir dir;
        QString error;
        const QString path =
            runMkdb(dir, QStringLiteral("urunler.mdb"),
                    mkdb + QStringList{"--generate", QString::number(kRows)}, QString(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const int at = int(mkdb.indexOf(QStringLiteral("--password")));
        auto opened = openPath(path, at >= 0 ? mkdb[at + 1] : QString());
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        for (int row = 1; row <= kRows; ++row) {
            bool indexed = false;
            const QString name = answer(db, code(row), &indexed);
            if (name != QStringLiteral("Ürün %1").arg(row) || !indexed)
                QFAIL(
                    qPrintable(QStringLiteral("%1: %2 (%3)")
                                   .arg(code(row), name, QString::fromStdString(db.lastRoute().scanReason))));
        }
        for (const QString& missing :
             {code(0), code(kRows + 1), code(kRows * 10), QStringLiteral("99999999999999")}) {
            bool indexed = false;
            QCOMPARE(answer(db, missing, &indexed), QString());
            QVERIFY2(indexed, db.lastRoute().scanReason.c_str());
        }
    }

    // Several rows with one barcode, in two letter cases: the first in file order answers, as
    // the scan gives it; with that row flagged deleted under its entry the scan gives the next
    // one and the index fails.
    void firstOfSeveralAsTheScan() {
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(
            dir, QStringLiteral("urunler.mdb"), {},
            QStringLiteral("barkod;urun;satis\n77;bir;1\nk77;iki;2\nK77;üç;3\n77;dört;4\nk77;beş;5\n"),
            &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        FileBytes bytes = toBytes(readWholeFile(path));
        const auto check = [&](const QString& barcode, const QString& expected) {
            auto opened = jet::Database::openBytes(bytes, u"");
            QVERIFY(!jet::failure(opened));
            auto& db = std::get<jet::Database>(opened);
            db.setUseIndexes(false);
            QCOMPARE(answer(db, barcode), expected);
            db.setUseIndexes(true);
            bool indexed = false;
            QCOMPARE(answer(db, barcode, &indexed), expected);
            QVERIFY2(indexed, db.lastRoute().scanReason.c_str());
        };
        check(QStringLiteral("77"), QStringLiteral("bir"));
        check(QStringLiteral("K77"), QStringLiteral("iki"));
        check(QStringLiteral("k77"), QStringLiteral("iki"));
        check(QStringLiteral("0077"), QString());
        // Delete the first 77: its entry stays behind.
        std::uint32_t definition = 0;
        {
            auto opened = jet::Database::openBytes(bytes, u"");
            auto t = std::get<jet::Database>(opened).table(u"urunler");
            definition = std::get<jet::TableInfo>(t).definitionPage;
        }
        const auto pages = dataPagesOf(bytes, definition);
        QCOMPARE(pages.size(), std::size_t(1));
        setRowEntry(bytes, pages[0], 0, rowEntry(bytes, pages[0], 0) | jet::data_page::kRowDeleted);
        check(QStringLiteral("K77"), QStringLiteral("iki"));
        // Jet removes a deleted row's entries, so one left behind says the row's flag, not the
        // index, is wrong: the look-up through the index fails rather than answer the next row,
        // which the scan gives.
        auto opened = jet::Database::openBytes(bytes, u"");
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        db.setUseIndexes(false);
        QCOMPARE(answer(db, QStringLiteral("77")), QStringLiteral("dört"));
        db.setUseIndexes(true);
        const std::u16string wanted[] = {u"urun"};
        const auto indexed = db.findFirst(u"urunler", u"barkod", u"77", wanted);
        QVERIFY(jet::failure(indexed));
        QCOMPARE(int(jet::failure(indexed)->kind), int(jet::ErrorKind::Damaged));
        QCOMPARE(jet::failure(indexed)->page, pages[0]);
    }

    void fewPagesRead_data() {
        QTest::addColumn<QStringList>("mkdb");
        QTest::newRow("Jet 4.0") << QStringList();
        QTest::newRow("Access 97") << QStringList{"--format", "jet3"};
    }

    // A look-up on 100 000 rows, found or not, reads a few pages of the file.
    void fewPagesRead() {
        QFETCH(QStringList, mkdb);
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"),
                                     mkdb + QStringList{"--generate", "100000"}, QString(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        for (const auto& [barcode, name] :
             {std::pair{code(76543), QStringLiteral("Ürün 76543")},
              std::pair{code(100000), QStringLiteral("Ürün 100000")}, std::pair{code(123456), QString()}}) {
            auto opened = openPath(path);
            QVERIFY(!jet::failure(opened));
            auto& db = std::get<jet::Database>(opened);
            bool indexed = false;
            QCOMPARE(answer(db, barcode, &indexed), name);
            QVERIFY2(indexed, db.lastRoute().scanReason.c_str());
            QVERIFY2(db.bytesRead() <= 64 * 1024, qPrintable(QString::number(db.bytesRead())));
        }
    }

    void fewDependentReads_data() {
        QTest::addColumn<QStringList>("mkdb");
        QTest::addColumn<int>("most"); // dependent reads of an open and a look-up, at most
        // zolvek-mkdb's index on 100 000 barcodes has three levels (root, nodes, leaves) in both.
        // The rows of the entries beside the wanted ones come with pages read anyway, unless such
        // an entry lies on the next (or previous) leaf and its row on another data page: that row
        // is known only once that leaf is read. Access 97's small pages have such barcodes.
        QTest::newRow("Jet 4.0") << QStringList() << 3 + 3;
        QTest::newRow("Access 97") << QStringList{"--format", "jet3"} << 3 + 4;
    }

    // Over a share every read the look-up waits for is a round trip. Opening the file and looking
    // up any of its barcodes, or one it lacks (inside or outside its keys), waits for no more
    // reads than the index has levels plus three: the file's first pages, the catalog, the
    // levels, the rows with the pages their checks need, read at once.
    void fewDependentReads() {
        QFETCH(QStringList, mkdb);
        QFETCH(int, most);
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(dir, QStringLiteral("urunler.mdb"),
                                     mkdb + QStringList{"--generate", "100000"}, QString(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        std::vector<std::pair<QString, QString>> lookups{
            {code(0), QString()}, {code(100001), QString()}, {code(50000) + QLatin1Char('5'), QString()}};
        for (int n = 1; n <= 100000; ++n)
            lookups.emplace_back(code(n), QStringLiteral("Ürün %1").arg(n));
        std::uint64_t mostSeen = 0;
        QString worst;
        for (const auto& [barcode, expected] : lookups) {
            const std::uint64_t before = jet::fileDependentReads();
            auto opened = openPath(path);
            QVERIFY(!jet::failure(opened));
            auto& db = std::get<jet::Database>(opened);
            bool indexed = false;
            QCOMPARE(answer(db, barcode, &indexed), expected);
            QVERIFY2(indexed, db.lastRoute().scanReason.c_str());
            const std::uint64_t reads = jet::fileDependentReads() - before;
            if (reads > mostSeen) {
                mostSeen = reads;
                worst = barcode;
            }
        }
        QVERIFY2(mostSeen <= std::uint64_t(most),
                 qPrintable(QStringLiteral("%1 dependent reads for %2").arg(mostSeen).arg(worst)));
    }
};

QTEST_GUILESS_MAIN(WrittenIndexes)
#include "tst_index_written.moc"
