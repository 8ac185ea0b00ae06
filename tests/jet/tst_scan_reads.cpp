// A table whose pages lie apart, as in files Access has long written to: a scan asks for its
// runs of pages at once (over a share one round trip for several), gives the rows in page order
// as libmdb reads them, and after a failed read goes run by run, so that the rows before a page
// that cannot be read still come and the failure names that page.

#include "jet/file/page_reader.h"
#include "jet/file/page_source.h"
#include "jet_open.h"
#include "libmdb_table.h"
#include "mkdb_run.h"
#include "page_patch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace jettest;

namespace {

constexpr int kRows = 10000;

struct Scattered {
    QString path;
    std::size_t runs = 0; // the runs of pages the table's usage map names
    std::vector<std::uint32_t> kept;
};

// A file of kRows products whose usage map names only every other data page of the table: the
// pages it names lie apart, one page to a run. Its other pages stay in the file unnamed.
Scattered writeScattered(const QTemporaryDir& dir, QString* error) {
    Scattered out;
    const QString written =
        runMkdb(dir, QStringLiteral("urunler.mdb"), {"--generate", QString::number(kRows), "--index", "none"},
                QString(), error);
    if (written.isEmpty())
        return out;
    auto opened = openPath(written);
    if (jet::failure(opened)) {
        *error = QStringLiteral("the written file does not open");
        return out;
    }
    auto table = std::get<jet::Database>(opened).table(u"urunler");
    if (jet::failure(table)) {
        *error = QStringLiteral("no table urunler");
        return out;
    }
    const jet::TableInfo& info = std::get<jet::TableInfo>(table);
    FileBytes file = toBytes(readWholeFile(written));
    const std::size_t map = rowStart(file, jet::pointerPage(info.usageMap), jet::pointerRow(info.usageMap));
    if (file[map] != 0) { // an inline map: type, first page, then one bit per page
        *error = QStringLiteral("the written table has no inline usage map");
        return out;
    }
    const std::uint32_t start = get32(file, map + 1);
    const std::vector<std::uint32_t> pages = dataPagesOf(file, info.definitionPage);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::uint32_t bit = pages[i] - start;
        if (i % 2 == 1)
            file[map + 5 + bit / 8] &= std::uint8_t(~(1u << (bit % 8)));
        else
            out.kept.push_back(pages[i]);
    }
    out.runs = out.kept.size();
    out.path = dir.filePath(QStringLiteral("scattered.mdb"));
    QFile f(out.path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char*>(file.data()), qint64(file.size())) != qint64(file.size())) {
        *error = QStringLiteral("cannot write the scattered file");
        out.path.clear();
    }
    return out;
}

QStringList barcodes(const std::vector<jet::Row>& rows) {
    QStringList out;
    for (const jet::Row& row : rows)
        out << (row.empty() ? QStringLiteral("<none>") : text(row[0]));
    return out;
}

} // namespace

class ScanReads : public QObject {
    Q_OBJECT
private slots:
    void runsApartAreReadAtOnce() {
        QTemporaryDir dir;
        QString error;
        const Scattered file = writeScattered(dir, &error);
        QVERIFY2(!file.path.isEmpty(), qPrintable(error));
        QVERIFY(file.runs > 3 * jet::PageReader::kRunsAtOnce);

        auto opened = openPath(file.path);
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        auto table = db.table(u"urunler");
        QVERIFY(!jet::failure(table));
        std::vector<jet::Row> rows;
        const std::uint64_t before = jet::fileDependentReads();
        const jet::Error e = db.scan(std::get<jet::TableInfo>(table), [&](const jet::Row& row) {
            rows.push_back(row);
            return true;
        });
        const std::uint64_t reads = jet::fileDependentReads() - before;
        QVERIFY2(!e, e.detail.c_str());
        // The map lies in the file's first pages; one read for each kRunsAtOnce runs.
        const std::uint64_t most = (file.runs + jet::PageReader::kRunsAtOnce - 1) / jet::PageReader::kRunsAtOnce;
        QVERIFY2(reads <= most, qPrintable(QStringLiteral("%1 reads for %2 runs").arg(reads).arg(file.runs)));

        const auto libmdb = libmdbReadTable(file.path, QStringLiteral("urunler"));
        QVERIFY(libmdb);
        QStringList expected;
        for (const QStringList& row : libmdb->rows)
            expected << row.value(0);
        QVERIFY(expected.size() > kRows / 3 && expected.size() < kRows * 2 / 3);
        QCOMPARE(barcodes(rows), expected);
    }

    // The file shrinks after it was opened: the reads of the runs at once fail, and the scan
    // reads run by run from there.
    void rowsBeforeAPageLostStillCome() {
        QTemporaryDir dir;
        QString error;
        const Scattered file = writeScattered(dir, &error);
        QVERIFY2(!file.path.isEmpty(), qPrintable(error));
        auto whole = openPath(file.path);
        QVERIFY(!jet::failure(whole));
        const std::vector<jet::Row> all = allRows(std::get<jet::Database>(whole), QStringLiteral("urunler"));
        QVERIFY(!all.empty());

        // Cut inside the first read of runs: its fourth page and all after it are gone.
        const std::uint32_t lost = file.kept[3];
        auto opened = openPath(file.path);
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        auto table = db.table(u"urunler");
        QVERIFY(!jet::failure(table));
        QVERIFY(QFile::resize(file.path, qint64(lost) * qint64(jet::kPageSize)));

        // A row on the second page named comes, as it did before the file shrank.
        const QString wanted = text(all[all.size() / file.runs + 1][0]);
        QString found;
        jet::Error e = db.scan(std::get<jet::TableInfo>(table), [&](const jet::Row& row) {
            if (text(row[0]) != wanted)
                return true;
            found = text(row[0]);
            return false;
        });
        QVERIFY2(!e, e.detail.c_str());
        QCOMPARE(found, wanted);

        // Reading every row meets the lost page, and says which one it is.
        int seen = 0;
        e = db.scan(std::get<jet::TableInfo>(table), [&](const jet::Row&) {
            ++seen;
            return true;
        });
        QCOMPARE(e.kind, jet::ErrorKind::Damaged);
        QCOMPARE(e.page, lost);
        QVERIFY(seen > 0);
    }
};

QTEST_GUILESS_MAIN(ScanReads)
#include "tst_scan_reads.moc"
