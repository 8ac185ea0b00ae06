// Indexes from the Jet writer and zolvek-mkdb, read back through libmdb's index page code: every
// row once, in the order Jet sorts the keys, each entry pointing at its row; the pages and the
// table definition laid out as Access lays them out.

#include "jet/file/bytes.h"
#include "jet/index/index_key.h"
#include "jet_open.h"
#include "libmdb_index_walk.h"
#include "mkdb_run.h"
#include "jet/file/page_reader.h"
#include "product_table.h"
#include "sharedtestdata.h"
#include "jet/read/usage_map.h"
#include "jet/write/writer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <set>

namespace {

std::optional<jet::IndexKey> keyOfText(BarcodeType type, const std::string& value) {
    // libmdb gives null as empty text; the writer has no key for an empty text.
    if (value.empty())
        return jet::nullIndexKey();
    const QString text = QString::fromStdString(value);
    switch (type) {
    case BarcodeType::Long:
        return jet::longIndexKey(text.toInt());
    case BarcodeType::Double:
        return jet::doubleIndexKey(text.toDouble());
    default:
        return jet::textIndexKey(text.toStdU16String(), jet::TextKeyLayout::Jet4);
    }
}

QString fileDescription(const libmdbindex::Walk& walk) {
    return QStringLiteral("error \"%1\", %2 entries, %3 levels")
        .arg(QString::fromStdString(walk.error))
        .arg(walk.entries.size())
        .arg(walk.levels);
}

QStringList walkedValues(const libmdbindex::Walk& walk) {
    QStringList values;
    for (const auto& entry : walk.entries)
        values << QString::fromStdString(entry.value);
    return values;
}

QString thirteenDigits(qint64 i) {
    return QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0'));
}

// A table's definition page (a single one, not encoded) as our reader finds it.
QByteArray definitionOf(const QString& path, const QString& table, const QString& password = {}) {
    auto opened = jettest::openPath(path, password);
    if (!std::holds_alternative<jet::Database>(opened))
        return {};
    const auto info = std::get<jet::Database>(opened).table(table.toStdU16String());
    if (!std::holds_alternative<jet::TableInfo>(info))
        return {};
    return jettest::readWholeFile(path).mid(
        qsizetype(std::get<jet::TableInfo>(info).definitionPage * jet::kPageSize), qsizetype(jet::kPageSize));
}

// The description of the named index (real and logical) in a definition page.
struct IndexBytes {
    QByteArray real;
    QByteArray logical;
    std::uint32_t entryRows = 0;
    std::uint32_t entryKeys = 0;
};

std::optional<IndexBytes> indexBytes(const QByteArray& page, const QString& name) {
    const jet::Bytes tdef(reinterpret_cast<const std::uint8_t*>(page.constData()), std::size_t(page.size()));
    const auto columns = jet::readLE<std::uint16_t>(tdef, jet::tdef::kColumnCount).value_or(0);
    const auto real = jet::readLE<std::uint32_t>(tdef, jet::tdef::kRealIndexCount).value_or(0);
    const auto logical = jet::readLE<std::uint32_t>(tdef, jet::tdef::kLogicalIndexCount).value_or(0);
    std::size_t at =
        jet::tdef::kRealIndexStart + real * jet::tdef::kRealIndexEntrySize + columns * jet::column::kSize;
    for (unsigned c = 0; c < columns; ++c)
        at += jet::tdef::kNameLengthSize + jet::readLE<std::uint16_t>(tdef, at).value_or(0);
    const auto realStart = at;
    const auto logicalStart = realStart + real * jet::tdef::kRealIndexDefinitionSize;
    at = logicalStart + logical * jet::tdef::kLogicalIndexDefinitionSize;
    for (unsigned i = 0; i < logical; ++i) {
        const auto length = jet::readLE<std::uint16_t>(tdef, at).value_or(0);
        const auto text = page.mid(qsizetype(at + jet::tdef::kNameLengthSize), length);
        at += jet::tdef::kNameLengthSize + length;
        if (QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()), text.size() / 2) != name)
            continue;
        IndexBytes out;
        const auto logicalAt = logicalStart + i * jet::tdef::kLogicalIndexDefinitionSize;
        const auto backing =
            jet::readLE<std::uint32_t>(tdef, logicalAt + jet::tdef::kLogicalIndexRealIndex).value_or(0);
        out.logical = page.mid(qsizetype(logicalAt), jet::tdef::kLogicalIndexDefinitionSize);
        out.real = page.mid(qsizetype(realStart + backing * jet::tdef::kRealIndexDefinitionSize),
                            jet::tdef::kRealIndexDefinitionSize);
        const auto block = jet::tdef::kRealIndexStart + backing * jet::tdef::kRealIndexEntrySize;
        out.entryRows = jet::readLE<std::uint32_t>(tdef, block + jet::tdef::kRealIndexEntryRows).value_or(0);
        out.entryKeys = jet::readLE<std::uint32_t>(tdef, block + jet::tdef::kRealIndexEntryKeys).value_or(0);
        return out;
    }
    return std::nullopt;
}

// What is wrong with the pages, if anything: the prefix is what a leaf's keys share, but never a
// whole key, and none on a page of one entry; the free space is what the last entry leaves.
QString pageProblem(const libmdbindex::Walk& walk) {
    std::map<std::uint32_t, std::vector<const libmdbindex::Entry*>> leaves;
    for (const auto& entry : walk.entries)
        leaves[entry.leafPage].push_back(&entry);
    for (const auto& page : walk.pages) {
        const auto where = QStringLiteral("page %1: ").arg(page.number);
        if (page.freeSpace != int(jet::kPageSize) - page.end)
            return where +
                   QStringLiteral("free space %1, entries end at %2").arg(page.freeSpace).arg(page.end);
        if (!page.leaf)
            continue;
        const auto& entries = leaves[page.number];
        if (int(entries.size()) != page.entries)
            return where + QStringLiteral("entries not walked");
        std::size_t expected = 0;
        if (entries.size() > 1) {
            const auto& first = entries.front()->key;
            std::size_t common = first.size();
            std::size_t shortest = first.size();
            for (const auto* entry : entries) {
                const auto& key = entry->key;
                const auto differ = std::mismatch(first.begin(), first.end(), key.begin(), key.end()).first;
                common = std::min(common, std::size_t(differ - first.begin()));
                shortest = std::min(shortest, key.size());
            }
            expected = std::min(common, shortest - 1);
        }
        if (std::size_t(page.prefixLength) != expected)
            return where + QStringLiteral("prefix %1 where %2").arg(page.prefixLength).arg(expected);
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(jet::TableSpec)
Q_DECLARE_METATYPE(QList<jet::WriteValue>)

class WriterIndex : public QObject {
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void usageMapNamesTheIndexPages_data();
    void usageMapNamesTheIndexPages();
    void definitionCounts();
    void definitionAsAccessWritesIt_data();
    void definitionAsAccessWritesIt();
    void overflowAndDeletedRows();
    void refused_data();
    void refused();

private:
    QTemporaryDir dir_;
};

void WriterIndex::walk_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("csv");       // null: the options generate the rows
    QTest::addColumn<QStringList>("order"); // barkod of the rows in index order, as libmdb reads them
    QTest::addColumn<int>("levels");

    const QString header = QStringLiteral("barkod;urun;satis\n");
    // Null first, digits before letters, letter case aside; equal keys in the order of the rows.
    QTest::newRow("text, letter case and equal keys")
        << QStringList{}
        << header + "b2;a;1\nA1;b;1\n10;c;1\n;d;1\na1;e;1\n9;f;1\nB2;g;1\nA1;h;1\nab c_d;i;1\n"
        << QStringList{"", "10", "9", "A1", "a1", "A1", "ab c_d", "b2", "B2"} << 1;
    QTest::newRow("long, negative and the limits")
        << QStringList{"--barcode-type", "long"}
        << header + "-5;a;1\n7;b;1\n0;c;1\n-2147483648;d;1\n2147483647;e;1\n;f;1\n"
        << QStringList{"", "-2147483648", "-5", "0", "7", "2147483647"} << 1;
    QTest::newRow("double") << QStringList{"--barcode-type", "double", "--index", "unique"}
                            << header + "8690000000011;a;1\n1;b;1\n0;c;1\n9007199254740992;d;1\n;e;1\n;f;1\n"
                            << QStringList{"", "", "0", "1", "8690000000011", "9007199254740992"} << 1;
    QTest::newRow("no rows") << QStringList{} << header << QStringList{} << 1;

    // Barcodes in a shuffled order, over many leaves: the writer sorts them.
    QStringList shuffled;
    QString csv = header;
    for (int i = 0; i < 3000; ++i) {
        shuffled << thirteenDigits(8690000000000 + i);
        csv += thirteenDigits(8690000000000 + (i * 1237) % 3000) + QStringLiteral(";u;1\n");
    }
    QTest::newRow("shuffled, two levels") << QStringList{"--index", "primary"} << csv << shuffled << 2;

    // Texts of every length a barkod takes, out of the characters with known keys, in random order:
    // index order is key order, and the rows' order among equal keys.
    QRandomGenerator random(11);
    const QString alphabet = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyABCDEFGHIJKLMNOPQRSTUVWXY _");
    csv = header;
    std::vector<std::pair<jet::IndexKey, QString>> keyed;
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int length = 1 + int(random.bounded(50));
        for (int c = 0; c < length; ++c)
            text += alphabet[int(random.bounded(alphabet.size()))];
        if (i > 0 && i % 10 == 0)
            text = keyed[std::size_t(random.bounded(i))].second.toUpper(); // the same key again
        csv += QStringLiteral("\"%1\";u;1\n").arg(text);
        keyed.emplace_back(*jet::textIndexKey(text.toStdU16String(), jet::TextKeyLayout::Jet4), text);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList byKey;
    for (const auto& [key, text] : keyed)
        byKey << text;
    QTest::newRow("random texts, three levels") << QStringList{} << csv << byKey << 3;

    QStringList generated;
    for (int i = 1; i <= 100000; ++i)
        generated << thirteenDigits(i);
    QTest::newRow("generated, three levels")
        << QStringList{"--generate", "100000"} << QString() << generated << 3;
    QTest::newRow("generated, encoded with a password, compressed text")
        << QStringList{"--encode", "--password", "şifre",      "--compress-text",
                       "--index",  "unique",     "--generate", "20000"}
        << QString() << generated.mid(0, 20000) << 2;
    QStringList numbers;
    for (int i = 1; i <= 30000; ++i)
        numbers << QString::number(i);
    QTest::newRow("generated long") << QStringList{"--barcode-type", "long",       "--index",
                                                   "primary",        "--generate", "30000"}
                                    << QString() << numbers << 2;
}

void WriterIndex::walk() {
    QFETCH(QStringList, options);
    QFETCH(QString, csv);
    QFETCH(QStringList, order);
    QFETCH(int, levels);

    QString error;
    const QString path = jettest::runMkdb(dir_, QStringLiteral("walk.mdb"), options, csv, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    const auto type = options.contains(u"long"_qs)     ? BarcodeType::Long
                      : options.contains(u"double"_qs) ? BarcodeType::Double
                                                       : BarcodeType::Text;
    const bool primary = options.contains(u"primary"_qs);
    const auto walk =
        libmdbindex::walkIndex(path.toStdString(), "urunler", primary ? "PrimaryKey" : "barkod");
    QVERIFY2(walk.error.empty(), qPrintable(fileDescription(walk)));
    QCOMPARE(walk.columns, std::vector<std::string>{"barkod"});
    QCOMPARE(walk.ascending, std::vector<bool>{true});
    QCOMPARE(walk.type, primary ? 1 : 0);
    // 0x80 on every index Access 2000 and later write; unique 0x01, required 0x08.
    QCOMPARE(walk.flags, primary ? 0x89 : options.contains(u"unique"_qs) ? 0x81 : 0x80);
    QCOMPARE(walk.levels, levels);
    QCOMPARE(walk.storedEntryCount, std::uint32_t(order.size()));

    QCOMPARE(walkedValues(walk), order);
    std::set<std::pair<std::uint32_t, int>> rows;
    for (const auto& entry : walk.entries) {
        QVERIFY2(entry.rowFound, qPrintable(QString::fromStdString(entry.value)));
        rows.insert({entry.page, entry.row});
        // The key with its prefix put back is the one its row's value gives.
        QVERIFY2(keyOfText(type, entry.value) == entry.key, qPrintable(QString::fromStdString(entry.value)));
    }
    QCOMPARE(rows.size(), walk.entries.size());
    QCOMPARE(pageProblem(walk), QString());
}

void WriterIndex::usageMapNamesTheIndexPages_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("within 512 pages") << 60000;
    QTest::newRow("across more than 512 pages") << 250000;
}

void WriterIndex::usageMapNamesTheIndexPages() {
    QFETCH(int, rows);
    QString error;
    const QString path = jettest::runMkdb(dir_, QStringLiteral("pages.mdb"),
                                          {"--generate", QString::number(rows)}, QString(), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    const auto walk = libmdbindex::walkIndex(path.toStdString(), "urunler", "barkod");
    QVERIFY2(walk.error.empty(), qPrintable(fileDescription(walk)));
    QCOMPARE(int(walk.entries.size()), rows);

    // The index's own usage map names its pages and no others.
    auto source = jet::openFileSource(path.toStdString());
    QVERIFY(std::holds_alternative<std::unique_ptr<jet::PageSource>>(source));
    jet::PageReader reader(std::get<std::unique_ptr<jet::PageSource>>(std::move(source)), 0,
                           jet::kJet4Format);
    const auto described = indexBytes(definitionOf(path, u"urunler"_qs), u"barkod"_qs);
    QVERIFY(described);
    const auto map = jet::readUsageMap(
        reader, *jet::readLE<std::uint32_t>(
                    jet::Bytes(reinterpret_cast<const std::uint8_t*>(described->real.constData()),
                               std::size_t(described->real.size())),
                    jet::tdef::kRealIndexUsedPages));
    QVERIFY(std::holds_alternative<std::vector<std::uint32_t>>(map));
    std::vector<std::uint32_t> pages;
    for (const auto& page : walk.pages)
        pages.push_back(page.number);
    std::sort(pages.begin(), pages.end());
    QCOMPARE(std::get<std::vector<std::uint32_t>>(map), pages);
    QCOMPARE(pages.back() - pages.front() >= 512, rows > 100000);
}

void WriterIndex::definitionCounts() {
    // Before the columns the definition counts the index's entries and its distinct keys, nulls
    // counting as one key.
    QString error;
    const QString path =
        jettest::runMkdb(dir_, QStringLiteral("counts.mdb"), {},
                         u"barkod;urun;satis\na1;a;1\n7;b;1\nA1;c;1\n;d;1\nb;e;1\n;f;1\n7;g;1\n"_qs, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    const auto described = indexBytes(definitionOf(path, u"urunler"_qs), u"barkod"_qs);
    QVERIFY(described);
    QCOMPARE(described->entryRows, 7u);
    QCOMPARE(described->entryKeys, 4u);
}

void WriterIndex::definitionAsAccessWritesIt_data() {
    QTest::addColumn<QString>("index");      // zolvek-mkdb's --index
    QTest::addColumn<QString>("name");       // what it names the index
    QTest::addColumn<QString>("accessFile"); // an Access-made file with such an index
    QTest::addColumn<QString>("accessTable");
    QTest::addColumn<QString>("accessIndex");

    QTest::newRow("plain") << u"plain"_qs << u"barkod"_qs << u"access2000-test.mdb"_qs << u"Table1"_qs
                           << u"B"_qs;
    QTest::newRow("primary key") << u"primary"_qs << u"PrimaryKey"_qs << u"access2000-test.mdb"_qs
                                 << u"Table1"_qs << u"PrimaryKey"_qs;
    QTest::newRow("unique") << u"unique"_qs << u"barkod"_qs << u"testIndexPropertiesV2000.mdb"_qs
                            << u"TableUnique1_temp"_qs << u"DataIndex"_qs;
}

void WriterIndex::definitionAsAccessWritesIt() {
    QFETCH(QString, index);
    QFETCH(QString, name);
    QFETCH(QString, accessFile);
    QFETCH(QString, accessTable);
    QFETCH(QString, accessIndex);

    const QString accessPath = zolvek::testsupport::sharedTestFile(accessFile);
    if (accessPath.isEmpty())
        QSKIP("the Access-made test files are not there");
    const auto access = indexBytes(definitionOf(accessPath, accessTable), accessIndex);
    QVERIFY(access);
    QString error;
    const QString path = jettest::runMkdb(dir_, QStringLiteral("described.mdb"),
                                          {"--index", index, "--generate", "10"}, QString(), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    const auto ours = indexBytes(definitionOf(path, u"urunler"_qs), name);
    QVERIFY(ours);

    // The fields that do not name pages, rows or columns, and that Access does not leave
    // uninitialised (the order bytes of unused column slots).
    const auto same = [&](qsizetype from, qsizetype to, const QByteArray& a, const QByteArray& b) {
        return a.mid(from, to - from).toHex(' ') == b.mid(from, to - from).toHex(' ');
    };
    QVERIFY(same(0, 4, ours->real, access->real));
    QCOMPARE(ours->real.at(jet::tdef::kRealIndexColumnsOffset + jet::tdef::kRealIndexColumnOrder),
             access->real.at(jet::tdef::kRealIndexColumnsOffset + jet::tdef::kRealIndexColumnOrder));
    for (qsizetype slot = 1; slot < qsizetype(jet::tdef::kRealIndexColumnSlots); ++slot) {
        const auto at = qsizetype(jet::tdef::kRealIndexColumnsOffset) +
                        slot * qsizetype(jet::tdef::kRealIndexColumnSlotSize);
        QVERIFY(same(at, at + 2, ours->real, access->real));
    }
    QCOMPARE(ours->real.at(jet::tdef::kRealIndexFlags), access->real.at(jet::tdef::kRealIndexFlags));
    QVERIFY(same(qsizetype(jet::tdef::kLogicalIndexRealIndex) + 4, jet::tdef::kLogicalIndexDefinitionSize,
                 ours->logical, access->logical));
}

void WriterIndex::overflowAndDeletedRows() {
    // Entries name a row's own place, also when the row moved to an overflow page; deleted rows
    // have none.
    auto created = jet::DatabaseWriter::create({});
    auto& writer = std::get<jet::DatabaseWriter>(created);
    ProductFormat format;
    format.index = BarcodeIndex::Unique;
    const auto table = std::get<std::size_t>(writer.addTable(productTable(format)));
    QStringList kept;
    for (int i = 1; i <= 2000; ++i) {
        // Falling barcodes, so that index order is not row order.
        const int number = 5000 - i;
        auto row = generatedProductRow(format, std::uint64_t(number));
        const auto placement = i % 3 == 0   ? jet::RowPlacement::Overflow
                               : i % 7 == 0 ? jet::RowPlacement::Deleted
                                            : jet::RowPlacement::Normal;
        QVERIFY(!writer.addRow(table, row, placement));
        if (placement != jet::RowPlacement::Deleted)
            kept << thirteenDigits(number);
    }
    auto bytes = writer.finish();
    QVERIFY(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    const QString path = dir_.filePath(QStringLiteral("edited.mdb"));
    QVERIFY(!jet::saveDatabaseFile(path.toStdString(), std::get<std::vector<std::uint8_t>>(bytes)));

    const auto walk = libmdbindex::walkIndex(path.toStdString(), "urunler", "barkod");
    QVERIFY2(walk.error.empty(), qPrintable(fileDescription(walk)));
    kept.sort();
    QCOMPARE(walkedValues(walk), kept);
    for (const auto& entry : walk.entries)
        QVERIFY(entry.rowFound);
}

void WriterIndex::refused_data() {
    QTest::addColumn<jet::TableSpec>("table");
    QTest::addColumn<QList<jet::WriteValue>>("barcodes"); // one row each
    QTest::addColumn<QString>("error");                   // empty: written

    const auto products = productTable({});
    const auto withIndex = [&](std::vector<jet::IndexSpec> indexes) {
        auto table = products;
        table.indexes = std::move(indexes);
        return table;
    };
    const jet::IndexSpec plain{u"barkod", u"barkod", jet::IndexKind::Plain};
    const jet::IndexSpec unique{u"barkod", u"barkod", jet::IndexKind::Unique};
    const jet::IndexSpec primary{u"PrimaryKey", u"barkod", jet::IndexKind::PrimaryKey};
    const jet::WriteValue none;
    const jet::WriteValue a = std::u16string(u"a1");

    QTest::newRow("no such column") << withIndex({{u"i", u"fiyat"}}) << QList<jet::WriteValue>{}
                                    << u"table urunler: index i: no column fiyat"_qs;
    QTest::newRow("a type without index keys") << withIndex({{u"i", u"satis"}}) << QList<jet::WriteValue>{}
                                               << u"no index keys are known for the type of column satis"_qs;
    QTest::newRow("two primary keys") << withIndex({primary, {u"p2", u"urun", jet::IndexKind::PrimaryKey}})
                                      << QList<jet::WriteValue>{} << u"a table has one primary key"_qs;
    QTest::newRow("two indexes of one name")
        << withIndex({plain, unique}) << QList<jet::WriteValue>{} << u"two indexes barkod"_qs;
    QTest::newRow("no name") << withIndex({{u"", u"barkod"}}) << QList<jet::WriteValue>{}
                             << u"an index name needs 1 to 64 characters"_qs;
    QTest::newRow("a key that is not known")
        << withIndex({plain}) << QList<jet::WriteValue>{std::u16string(u"a-1")}
        << u"column barkod: no index key is known for this value"_qs;
    QTest::newRow("null in a primary key") << withIndex({primary}) << QList<jet::WriteValue>{a, none}
                                           << u"column barkod: the primary key needs a value"_qs;
    QTest::newRow("equal keys in a unique index")
        << withIndex({unique}) << QList<jet::WriteValue>{a, none, std::u16string(u"A1")}
        << u"index barkod is unique, but two rows have the same key"_qs;
    QTest::newRow("nulls in a unique index")
        << withIndex({unique}) << QList<jet::WriteValue>{none, a, none} << QString();
    QTest::newRow("equal keys in a plain index")
        << withIndex({plain}) << QList<jet::WriteValue>{a, a} << QString();
    QTest::newRow("two indexes") << withIndex({plain, {u"ad", u"urun"}}) << QList<jet::WriteValue>{a, none}
                                 << QString();
}

void WriterIndex::refused() {
    QFETCH(jet::TableSpec, table);
    QFETCH(QList<jet::WriteValue>, barcodes);
    QFETCH(QString, error);

    auto created = jet::DatabaseWriter::create({});
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto added = writer.addTable(table);
    QString message;
    if (const auto* failed = std::get_if<jet::WriteError>(&added))
        message = QString::fromStdString(failed->message);
    for (qsizetype i = 0; message.isEmpty() && i < barcodes.size(); ++i) {
        if (const auto failed =
                writer.addRow(std::get<std::size_t>(added), {barcodes[i], std::u16string(u"ad"), {}}))
            message = QString::fromStdString(failed->message);
    }
    std::vector<std::uint8_t> file;
    if (message.isEmpty()) {
        auto finished = writer.finish();
        if (const auto* failed = std::get_if<jet::WriteError>(&finished))
            message = QString::fromStdString(failed->message);
        else
            file = std::get<std::vector<std::uint8_t>>(std::move(finished));
    }
    QVERIFY2(error.isEmpty() ? message.isEmpty() : message.contains(error), qPrintable(message));
    if (!error.isEmpty())
        return;
    const QString path = dir_.filePath(QStringLiteral("refused.mdb"));
    QVERIFY(!jet::saveDatabaseFile(path.toStdString(), file));
    for (const auto& index : table.indexes) {
        const auto walk = libmdbindex::walkIndex(path.toStdString(), "urunler",
                                                 QString::fromStdU16String(index.name).toStdString());
        QVERIFY2(walk.error.empty(), walk.error.c_str());
        QCOMPARE(walk.entries.size(), std::size_t(barcodes.size()));
    }
}

QTEST_GUILESS_MAIN(WriterIndex)
#include "tst_writerindex.moc"
