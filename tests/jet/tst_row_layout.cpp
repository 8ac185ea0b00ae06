// Row layouts Access produces but a fresh zolvek-mkdb file lacks, made by editing such a file:
// deleted rows are skipped, overflow rows are followed to where the row lives.

#include "jet_open.h"
#include "mkdb_run.h"
#include "page_patch.h"

#include <QtTest>

using namespace jettest;

namespace {

constexpr int kRows = 3000;

struct Written {
    FileBytes bytes;
    std::vector<std::uint32_t> pages; // the table's data pages
};

Written generated(const QTemporaryDir& dir) {
    Written w;
    const QString path =
        runMkdb(dir, QStringLiteral("g.mdb"), {"--generate", QString::number(kRows)}, QString());
    if (path.isEmpty())
        return w;
    w.bytes = toBytes(readWholeFile(path));
    auto db = openPath(path);
    auto t = std::get<jet::Database>(db).table(u"urunler");
    w.pages = dataPagesOf(w.bytes, std::get<jet::TableInfo>(t).definitionPage);
    return w;
}

QStringList barcodes(const FileBytes& bytes, jet::Error* error) {
    auto db = jet::Database::openBytes(bytes, u"");
    QStringList out;
    for (const auto& row : allRows(std::get<jet::Database>(db), QStringLiteral("urunler"), error))
        out << text(row[0]);
    return out;
}

std::optional<jet::Row> find(const FileBytes& bytes, const QString& barcode) {
    auto db = jet::Database::openBytes(bytes, u"");
    const std::u16string wanted[] = {u"urun", u"satis"};
    auto r = std::get<jet::Database>(db).findFirst(u"urunler", u"barkod", barcode.toStdU16String(), wanted);
    return jet::failure(r) ? std::nullopt : std::get<std::optional<jet::Row>>(r);
}

QString code(int i) {
    return QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0'));
}

} // namespace

class RowLayout : public QObject {
    Q_OBJECT

private slots:
    void deletedRowsSkipped_data() {
        QTest::addColumn<int>("flags");
        QTest::newRow("deleted") << int(jet::data_page::kRowDeleted);
        QTest::newRow("deleted overflow (0xC000)")
            << int(jet::data_page::kRowDeleted | jet::data_page::kRowOverflow);
    }

    void deletedRowsSkipped() {
        QFETCH(int, flags);
        QTemporaryDir dir;
        Written w = generated(dir);
        QVERIFY(w.pages.size() > 2);
        const std::uint32_t firstPage = w.pages.front(), lastPage = w.pages.back();
        const std::uint16_t lastRow = static_cast<std::uint16_t>(rowCountOn(w.bytes, lastPage) - 1);
        for (auto [page, row] :
             {std::pair{firstPage, std::uint16_t(0)}, {firstPage, std::uint16_t(5)}, {lastPage, lastRow}})
            setRowEntry(w.bytes, page, row, static_cast<std::uint16_t>(rowEntry(w.bytes, page, row) | flags));

        jet::Error e;
        const QStringList seen = barcodes(w.bytes, &e);
        QVERIFY(!e);
        QCOMPARE(seen.size(), kRows - 3);
        QCOMPARE(seen.front(), code(2));
        QVERIFY(!seen.contains(code(6)) && !seen.contains(code(kRows)));
        QVERIFY(!find(w.bytes, code(1)));
        QVERIFY(!find(w.bytes, code(kRows)));
        QVERIFY(find(w.bytes, code(7)));
    }

    // Jet moves a grown row to another page, leaves a pointer in its place and marks the moved
    // copy deleted so that plain scans pass over it.
    void overflowRowsFollowed() {
        QTemporaryDir dir;
        Written w = generated(dir);
        QVERIFY(w.pages.size() > 2);
        const std::uint32_t firstPage = w.pages.front(), lastPage = w.pages.back();
        const std::uint16_t lastRow = static_cast<std::uint16_t>(rowCountOn(w.bytes, lastPage) - 1);
        setRowEntry(w.bytes, firstPage, 0, rowEntry(w.bytes, firstPage, 0) | jet::data_page::kRowOverflow);
        put32(w.bytes, rowStart(w.bytes, firstPage, 0), rowPointer(lastPage, lastRow));
        setRowEntry(w.bytes, lastPage, lastRow,
                    rowEntry(w.bytes, lastPage, lastRow) | jet::data_page::kRowDeleted);

        jet::Error e;
        const QStringList seen = barcodes(w.bytes, &e);
        QVERIFY2(!e, e.detail.c_str());
        QCOMPARE(seen.size(), kRows - 1);
        QCOMPARE(seen.front(), code(kRows)); // the moved row, where its pointer stands
        QCOMPARE(seen.count(code(kRows)), 1);
        QVERIFY(!seen.contains(code(1)));
        const auto moved = find(w.bytes, code(kRows));
        QVERIFY(moved);
        QCOMPARE(text(moved->at(0)), QStringLiteral("Ürün %1").arg(kRows));
        QCOMPARE(text(moved->at(1)), QStringLiteral("30.0000"));
    }
};

QTEST_GUILESS_MAIN(RowLayout)
#include "tst_row_layout.moc"
