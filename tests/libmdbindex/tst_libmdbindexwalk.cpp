// The libmdb index walk on Access-made files: every row of the table once, each entry at a live
// row, the leaves in the order of the tree (a tail page that no entry names included).

#include "libmdb_index_walk.h"
#include "sharedtestdata.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <set>

using namespace Qt::StringLiterals;

// Compares walkIndex with the row count that the separate program mdb-count gives for the same
// table. A data row names the file, table, index and expected number of leaves, and the slot of
// the same name runs once per row. A last slot feeds it wrong names and a missing file and reads
// the error text. The cases over shared files skip themselves when those files are absent.
class LibmdbIndexWalk : public QObject {
    Q_OBJECT

private slots:
    void accessMadeIndexes_data();
    void accessMadeIndexes();
    void notAnIndex();
};

void LibmdbIndexWalk::accessMadeIndexes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("leaves");

    QTest::newRow("descending, a tail leaf")
        << u"compIndexTestV2000.mdb"_s << u"Table1"_s << u"CD_AGENTE"_s << 2;
    QTest::newRow("text") << u"access2000-test.mdb"_s << u"Table1"_s << u"B"_s << 1;
    QTest::newRow("text primary key") << u"access2000-test.mdb"_s << u"Table1"_s << u"PrimaryKey"_s << 1;
    QTest::newRow("long primary key") << u"indexTest.mdb"_s << u"Table1"_s << u"PrimaryKey"_s << 1;
    QTest::newRow("text with spaces") << u"fixedText.mdb"_s << u"users"_s << u"Users2_4_idx"_s << 1;
    QTest::newRow("Access 97, descending, a tail leaf")
        << u"compIndexTestV1997.mdb"_s << u"Table1"_s << u"CD_AGENTE"_s << 3;
    QTest::newRow("Access 97, text, two leaves")
        << u"testIndexCodesV1997.mdb"_s << u"Table1"_s << u"DataIndex"_s << 2;
    QTest::newRow("Access 97, long primary key")
        << u"indexTestV1997.mdb"_s << u"Table1"_s << u"PrimaryKey"_s << 1;
}

void LibmdbIndexWalk::accessMadeIndexes() {
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, index);
    QFETCH(int, leaves);

    const QString path = zolvek::testsupport::sharedTestFile(file);
    if (path.isEmpty())
        QSKIP("the Access-made test files are not there");
    QProcess count;
    count.start(QStandardPaths::findExecutable(QStringLiteral("mdb-count")), {path, table});
    QVERIFY(count.waitForFinished());
    const int rows = count.readAllStandardOutput().trimmed().toInt();
    // toInt gives 0 for empty or non-numeric output, so a count that could not be read stops here
    // instead of being compared with the walk.
    QVERIFY(rows > 0);

    const auto walk = libmdbindex::walkIndex(path.toStdString(), table.toStdString(), index.toStdString());
    QVERIFY2(walk.error.empty(), walk.error.c_str());
    QCOMPARE(int(walk.leafPages.size()), leaves);
    QCOMPARE(int(walk.entries.size()), rows);
    // Places are kept as page and row pairs in a set, so two entries at one row collapse into one.
    // With as many entries as rows, a set of that same size means no row was indexed twice and
    // none was left out.
    std::set<std::pair<std::uint32_t, int>> places;
    for (const auto& entry : walk.entries) {
        QVERIFY(entry.rowFound);
        places.insert({entry.page, entry.row});
    }
    QCOMPARE(int(places.size()), rows);
}

void LibmdbIndexWalk::notAnIndex() {
    const QString path = zolvek::testsupport::sharedTestFile(u"access2000-test.mdb"_s);
    if (path.isEmpty())
        QSKIP("the Access-made test files are not there");
    QCOMPARE(libmdbindex::walkIndex(path.toStdString(), "Table1", "C").error, std::string("no index C"));
    QCOMPARE(libmdbindex::walkIndex(path.toStdString(), "Tablo", "B").error, std::string("no table Tablo"));
    // For a file that cannot be opened the wording is left free; it just has to be non-empty.
    QVERIFY(!libmdbindex::walkIndex("/nonexistent.mdb", "Table1", "B").error.empty());
}

QTEST_GUILESS_MAIN(LibmdbIndexWalk)
#include "tst_libmdbindexwalk.moc"
