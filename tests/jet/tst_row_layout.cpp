// Row layouts Access produces but a fresh zolvek-mkdb file lacks, made by editing such a file:
// deleted rows are skipped, overflow rows are followed to where the row lives. And Jet 3's
// one-byte row offsets with their jump table, on rows built byte by byte.

#include "jet_open.h"
#include "mkdb_run.h"
#include "page_patch.h"
#include "jet/read/row_view.h"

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

// By scanning: the edits move and delete rows without touching their index entries, which a
// look-up through the index takes for damage.
std::optional<jet::Row> find(const FileBytes& bytes, const QString& barcode) {
    auto db = jet::Database::openBytes(bytes, u"");
    const std::u16string wanted[] = {u"urun", u"satis"};
    std::get<jet::Database>(db).setUseIndexes(false);
    auto r = std::get<jet::Database>(db).findFirst(u"urunler", u"barkod", barcode.toStdU16String(), wanted);
    return jet::failure(r) ? std::nullopt : std::get<std::optional<jet::Row>>(r);
}

QString code(int i) {
    return QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0'));
}

// A Jet 3 row of variable columns only, laid out as Access 97 writes it: column count, the
// values, then the end-of-data offset, the offsets of the values (last column first), the jump
// table (its entry 0 last), the variable column count and the null mask. Offsets keep their low
// byte; jump entry j names the first offset, end of data included, at or past 256 * (j + 1), or
// holds 0xFF when no offset reaches that far.
std::vector<std::uint8_t> jet3Row(const std::vector<QByteArray>& values) {
    const std::size_t n = values.size();
    std::vector<std::uint8_t> row{static_cast<std::uint8_t>(n)};
    std::vector<std::size_t> offsets;
    for (const QByteArray& v : values) {
        offsets.push_back(row.size());
        row.insert(row.end(), v.begin(), v.end());
    }
    offsets.push_back(row.size()); // end of data
    const std::size_t maskSize = (n + 7) / 8;
    std::size_t jumps = 0;
    while ((row.size() + (n + 1) + jumps + 1 + maskSize - 1) / 256 != jumps)
        ++jumps;
    row.push_back(static_cast<std::uint8_t>(offsets[n]));
    for (std::size_t i = n; i-- > 0;)
        row.push_back(static_cast<std::uint8_t>(offsets[i]));
    for (std::size_t j = jumps; j-- > 0;) {
        std::size_t first = 0;
        while (first <= n && offsets[first] < 256 * (j + 1))
            ++first;
        row.push_back(first <= n ? static_cast<std::uint8_t>(first) : 0xFF);
    }
    row.push_back(static_cast<std::uint8_t>(n));
    for (std::size_t b = 0; b < maskSize; ++b)
        row.push_back(0xFF);
    return row;
}

} // namespace

class RowLayout : public QObject {
    Q_OBJECT

private slots:
    void jet3JumpTable_data() {
        QTest::addColumn<QList<int>>("lengths"); // of the variable columns, in column order
        QTest::newRow("short row, no jump table") << QList<int>{3, 5, 0};
        QTest::newRow("one jump") << QList<int>{100, 100, 100};
        QTest::newRow("two jumps") << QList<int>{200, 200, 200};
        QTest::newRow("data ends before 256, jump entry is filler") << QList<int>{250, 1};
        QTest::newRow("a value of exactly 256 bytes") << QList<int>{256, 0, 3};
        QTest::newRow("empty values across a jump") << QList<int>{254, 0, 0, 10, 0};
        QTest::newRow("longest text values") << QList<int>{255, 255, 255, 255, 255, 255, 255};
    }

    // Every value comes back whole, from where the row's offsets and jumps say it lies.
    void jet3JumpTable() {
        QFETCH(QList<int>, lengths);
        std::vector<QByteArray> values;
        for (int i = 0; i < lengths.size(); ++i)
            values.push_back(QByteArray(lengths[i], char('a' + i)));
        const std::vector<std::uint8_t> row = jet3Row(values);
        const auto view = jet::RowView::crack(row, jet::kJet3Format, true);
        QVERIFY(view);
        for (std::size_t i = 0; i < values.size(); ++i) {
            jet::ColumnInfo column;
            column.type = jet::ColumnType::Text;
            column.number = static_cast<std::uint16_t>(i);
            column.variableIndex = static_cast<std::uint16_t>(i);
            const auto got = view->bytes(column);
            QVERIFY(got);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(got->data()), qsizetype(got->size())),
                     values[i]);
        }
    }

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
