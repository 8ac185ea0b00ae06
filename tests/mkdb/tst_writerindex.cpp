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

using namespace Qt::StringLiterals;

namespace {

// The format a file is written in, from its header's version byte.
const jet::Format& formatOfFile(const QString& path) {
    // A file too short to hold the version byte, or one whose byte formatOf does not know, counts
    // as Jet 4.0. Tests that depend on the format therefore compare its version as well.
    const auto bytes = jettest::readWholeFile(path);
    const auto* format = bytes.size() > qsizetype(jet::kVersionOffset)
                             ? jet::formatOf(std::uint8_t(bytes[jet::kVersionOffset]))
                             : nullptr;
    return format ? *format : jet::kJet4Format;
}

// Turns the text libmdb prints for a value back into the key the writer gives that value, so that
// walk can compare it with the key bytes on the page. The column type has to come from the caller:
// "7" has a different key as text, as a long and as a double.
std::optional<jet::IndexKey> keyOfText(BarcodeType type, const std::string& value,
                                       jet::TextKeyLayout layout) {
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
        return jet::textIndexKey(text.toStdU16String(), layout);
    }
}

// Goes into the failure message when a walk ends in an error, to show how far it came.
QString fileDescription(const libmdbindex::Walk& walk) {
    return QStringLiteral("error \"%1\", %2 entries, %3 levels")
        .arg(QString::fromStdString(walk.error))
        .arg(walk.entries.size())
        .arg(walk.levels);
}

// Keeps the order of the walk, which is the index order, so a plain list comparison checks the
// sorting too.
QStringList walkedValues(const libmdbindex::Walk& walk) {
    QStringList values;
    for (const auto& entry : walk.entries)
        values << QString::fromStdString(entry.value);
    return values;
}

// Pads with zeros to 13 places, 42 becoming 0000000000042. With equal widths the order of the
// texts is the order of the numbers, and the expected lists rely on that.
QString thirteenDigits(qint64 i) {
    return QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0'));
}

// A table's definition page (a single one, not encoded) as our reader finds it.
QByteArray definitionOf(const QString& path, const QString& table, const QString& password = {}) {
    // An empty array stands for both failures, a file that does not open and a table that is not
    // found. indexBytes then reads zero counts from it and returns nothing, so the caller's
    // QVERIFY stops the test.
    auto opened = jettest::openPath(path, password);
    if (!std::holds_alternative<jet::Database>(opened))
        return {};
    const auto info = std::get<jet::Database>(opened).table(table.toStdU16String());
    if (!std::holds_alternative<jet::TableInfo>(info))
        return {};
    // The reader gives a page number; times the page size it is the offset in the file. Page 3
    // starts at byte 6144 with 2048-byte pages and at 12288 with 4096-byte ones.
    const auto pageSize = formatOfFile(path).pageSize;
    return jettest::readWholeFile(path).mid(
        qsizetype(std::get<jet::TableInfo>(info).definitionPage * pageSize), qsizetype(pageSize));
}

// The description of the named index (real and logical) in a definition page.
struct IndexBytes {
    // Both arrays are copies cut from the page, so they outlive it. The two counts come from a
    // separate block in front of the columns, not from these bytes.
    QByteArray real;
    QByteArray logical;
    std::uint32_t entryRows = 0;
    std::uint32_t entryKeys = 0;
};

// Names in Jet 3 definitions are code page bytes after a one-byte length, in Jet 4.0 UTF-16LE
// after a two-byte length; the names compared here are ASCII.
std::size_t nameLength(jet::Bytes tdef, std::size_t at, const jet::Format& format) {
    // The result is in bytes, not characters, so callers can add it to an offset in either format.
    // Past the end of the page it is 0.
    return format.tdef.nameLengthSize == 1 ? (at < tdef.size() ? tdef[at] : 0)
                                           : jet::readLE<std::uint16_t>(tdef, at).value_or(0);
}

QString nameText(const QByteArray& bytes, const jet::Format& format) {
    return format.singleByteText
               ? QString::fromLatin1(bytes)
               : QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

std::optional<IndexBytes> indexBytes(const QByteArray& page, const QString& name,
                                     const jet::Format& format = jet::kJet4Format) {
    // Finds the index by stepping through the definition in its stored order: header, one count
    // block per real index, column descriptions, column names, real index definitions, logical
    // index definitions, index names. The span only views the page, which has to stay alive
    // meanwhile.
    const jet::Bytes tdef(reinterpret_cast<const std::uint8_t*>(page.constData()), std::size_t(page.size()));
    const auto& layout = format.tdef;
    const auto columns = jet::readLE<std::uint16_t>(tdef, layout.columnCount).value_or(0);
    const auto real = jet::readLE<std::uint32_t>(tdef, layout.realIndexCount).value_or(0);
    const auto logical = jet::readLE<std::uint32_t>(tdef, layout.logicalIndexCount).value_or(0);
    // Up to here all parts have fixed sizes, so one sum reaches the first column name.
    std::size_t at = layout.realIndexStart + real * layout.realIndexEntrySize + columns * format.column.size;
    // Column names vary in length, so the real index definitions can only be found by stepping
    // over each name in turn. In Jet 4.0 a six-letter name takes 2 + 12 bytes, in Jet 3 1 + 6.
    for (unsigned c = 0; c < columns; ++c)
        at += layout.nameLengthSize + nameLength(tdef, at, format);
    const auto realStart = at;
    const auto logicalStart = realStart + real * layout.realIndexDefinitionSize;
    at = logicalStart + logical * layout.logicalIndexDefinitionSize;
    // The names stand in the order of the logical definitions: name i belongs to logical
    // definition i.
    for (unsigned i = 0; i < logical; ++i) {
        const auto length = nameLength(tdef, at, format);
        const auto text = page.mid(qsizetype(at + layout.nameLengthSize), qsizetype(length));
        // Moves on before the comparison, so that the continue below leaves the offset at the next
        // name.
        at += layout.nameLengthSize + length;
        if (nameText(text, format) != name)
            continue;
        IndexBytes out;
        const auto logicalAt = logicalStart + i * layout.logicalIndexDefinitionSize;
        // A logical index gives the number of the real index that holds its entries. The two
        // numberings need not agree, so the real definition and the count block are looked up by
        // this number and not by i.
        const auto backing =
            jet::readLE<std::uint32_t>(tdef, logicalAt + layout.logicalIndexRealIndex).value_or(0);
        out.logical = page.mid(qsizetype(logicalAt), qsizetype(layout.logicalIndexDefinitionSize));
        out.real = page.mid(qsizetype(realStart + backing * layout.realIndexDefinitionSize),
                            qsizetype(layout.realIndexDefinitionSize));
        const auto block = layout.realIndexStart + backing * layout.realIndexEntrySize;
        out.entryRows = jet::readLE<std::uint32_t>(tdef, block + layout.realIndexEntryRows).value_or(0);
        out.entryKeys = jet::readLE<std::uint32_t>(tdef, block + layout.realIndexEntryKeys).value_or(0);
        return out;
    }
    return std::nullopt;
}

// What is wrong with the pages, if anything: the prefix is what a leaf's keys share, but never a
// whole key, and none on a page of one entry; the free space is what the last entry leaves.
QString pageProblem(const libmdbindex::Walk& walk, const jet::Format& format) {
    // Entries are grouped by the leaf they stand on and keep their walk order within it. The
    // function returns at the first problem; an empty string means that none was found.
    std::map<std::uint32_t, std::vector<const libmdbindex::Entry*>> leaves;
    for (const auto& entry : walk.entries)
        leaves[entry.leafPage].push_back(&entry);
    for (const auto& page : walk.pages) {
        const auto where = QStringLiteral("page %1: ").arg(page.number);
        // Holds for leaves and for the pages above them: on a 4096-byte page whose entries end at
        // 4000 the field has to say 96.
        if (page.freeSpace != int(format.pageSize) - page.end)
            return where +
                   QStringLiteral("free space %1, entries end at %2").arg(page.freeSpace).arg(page.end);
        // The count and prefix rules below are checked on leaves only, as the walk's entries are
        // leaf entries.
        if (!page.leaf)
            continue;
        // For a leaf without entries the lookup makes an empty list, so the single page of an
        // empty index passes with a count of 0.
        const auto& entries = leaves[page.number];
        if (int(entries.size()) != page.entries)
            return where + QStringLiteral("entries not walked");
        std::size_t expected = 0;
        if (entries.size() > 1) {
            // Comparing each key with the first is enough: what all keys share is the smallest
            // part any of them shares with the first. For the keys 7F 60 61, 7F 60 62 and 7F 64
            // the parts are 3, 2 and 1, so the common part is 1.
            const auto& first = entries.front()->key;
            std::size_t common = first.size();
            std::size_t shortest = first.size();
            for (const auto* entry : entries) {
                const auto& key = entry->key;
                // The form with both ends stops at the end of the shorter key, so keys of
                // different lengths can be compared.
                const auto differ = std::mismatch(first.begin(), first.end(), key.begin(), key.end()).first;
                common = std::min(common, std::size_t(differ - first.begin()));
                shortest = std::min(shortest, key.size());
            }
            // The prefix field of a Jet 3 page is one byte.
            expected = std::min(
                {common, shortest - 1, std::size_t(format.indexPage.prefixLengthSize == 1 ? 255 : 65535)});
        }
        if (std::size_t(page.prefixLength) != expected)
            return where + QStringLiteral("prefix %1 where %2").arg(page.prefixLength).arg(expected);
    }
    return {};
}

} // namespace

// The data table of refused carries these types as QVariants. The macros have to stand outside any
// namespace and ahead of the addColumn and QFETCH calls that use the types.
Q_DECLARE_METATYPE(jet::TableSpec)
Q_DECLARE_METATYPE(QList<jet::WriteValue>)

class WriterIndex : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: walk_data fills the table and walk then runs once for each
    // of its rows. Renaming one of a pair means renaming the other.
    void walk_data();
    void walk();
    void usageMapNamesTheIndexPages_data();
    void usageMapNamesTheIndexPages();
    void definitionCounts_data();
    void definitionCounts();
    void definitionAsAccessWritesIt_data();
    void definitionAsAccessWritesIt();
    void overflowAndDeletedRows();
    void longKeysShareAtMostAByte();
    void refused_data();
    void refused();

private:
    // Each test function uses a file name of its own in this directory, while the rows of one test
    // reuse theirs. The directory goes when the test object does.
    QTemporaryDir dir_;
};

void WriterIndex::walk_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("csv");       // null: the options generate the rows
    QTest::addColumn<QStringList>("order"); // barkod of the rows in index order, as libmdb reads them
    QTest::addColumn<int>("levels");

    // Each case in both formats: Jet 4.0 with 4096-byte pages, Access 97 with 2048-byte ones, so
    // its trees run deeper sooner.
    struct Format {
        // Stands in front of the row name, so the same case has a different name in each format.
        const char* label;
        QStringList options;
        jet::TextKeyLayout layout;
    };
    const Format formats[] = {{"", {}, jet::TextKeyLayout::Jet4},
                              {"Access 97, ", {"--format", "jet3"}, jet::TextKeyLayout::Jet3}};
    const QString header = QStringLiteral("barkod;urun;satis\n");
    for (const auto& format : formats) {
        // Puts the format's own options ahead of those of the case and picks the level count that
        // belongs to the format. The expected order is the same for both.
        const auto add = [&](const char* name, const QStringList& options, const QString& csv,
                             const QStringList& order, int jet4Levels, int jet3Levels) {
            QTest::newRow(qPrintable(QString::fromLatin1(format.label) + QString::fromLatin1(name)))
                << format.options + options << csv << order
                << (format.layout == jet::TextKeyLayout::Jet3 ? jet3Levels : jet4Levels);
        };
        // Null first, digits before letters, letter case aside; equal keys in the order of the rows.
        add("text, letter case and equal keys", {},
            header + "b2;a;1\nA1;b;1\n10;c;1\n;d;1\na1;e;1\n9;f;1\nB2;g;1\nA1;h;1\nab c_d;i;1\n",
            {"", "10", "9", "A1", "a1", "A1", "ab c_d", "b2", "B2"}, 1, 1);
        // Covers both ends of the 32-bit range. The negative numbers have to come before 0, which
        // plain two's complement bytes would not give, as there the sign bit is set.
        add("long, negative and the limits", {"--barcode-type", "long"},
            header + "-5;a;1\n7;b;1\n0;c;1\n-2147483648;d;1\n2147483647;e;1\n;f;1\n",
            {"", "-2147483648", "-5", "0", "7", "2147483647"}, 1, 1);
        // Two rows without a barkod are allowed in a unique index and both have entries.
        // 9007199254740992 is 2 to the power of 53, so a double holds it exactly and it survives
        // the way through text and back.
        add("double", {"--barcode-type", "double", "--index", "unique"},
            header + "8690000000011;a;1\n1;b;1\n0;c;1\n9007199254740992;d;1\n;e;1\n;f;1\n",
            {"", "", "0", "1", "8690000000011", "9007199254740992"}, 1, 1);
        // An index without rows still has one page, an empty leaf, and so one level.
        add("no rows", {}, header, {}, 1, 1);

        // Barcodes in a shuffled order, over many leaves: the writer sorts them.
        QStringList shuffled;
        QString csv = header;
        // 1237 and 3000 have no common factor, so the products run through all 3000 remainders
        // once: 0, 1237, 2474, 711 and so on. No barcode comes twice, which the primary key in
        // this case needs.
        for (int i = 0; i < 3000; ++i) {
            shuffled << thirteenDigits(8690000000000 + i);
            csv += thirteenDigits(8690000000000 + (i * 1237) % 3000) + QStringLiteral(";u;1\n");
        }
        add("shuffled, two levels", {"--index", "primary"}, csv, shuffled, 2, 2);

        // Texts of every length a barkod takes, out of the characters with known keys, in random
        // order: index order is key order, and the rows' order among equal keys.
        QRandomGenerator random(11);
        // The key of each text is dereferenced below without a check, so a character belongs in
        // here only if textIndexKey knows it in both layouts.
        const QString alphabet =
            QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyABCDEFGHIJKLMNOPQRSTUVWXY _");
        csv = header;
        std::vector<std::pair<jet::IndexKey, QString>> keyed;
        for (int i = 0; i < 20000; ++i) {
            QString text;
            // Lengths run from 1 to 50. An empty text is left out, as it would be read as null.
            const int length = 1 + int(random.bounded(50));
            for (int c = 0; c < length; ++c)
                text += alphabet[int(random.bounded(alphabet.size()))];
            // Every tenth row after the first takes the text of an earlier row in capitals. Letter
            // case does not count in the key, so this gives equal keys whose texts may differ, and
            // the order among them shows in the result.
            if (i > 0 && i % 10 == 0)
                text = keyed[std::size_t(random.bounded(i))].second.toUpper(); // the same key again
            csv += QStringLiteral("\"%1\";u;1\n").arg(text);
            keyed.emplace_back(*jet::textIndexKey(text.toStdU16String(), format.layout), text);
        }
        // The sort has to be stable and look at the key alone: rows with equal keys then stay in
        // the order they were added, as the index is expected to keep them.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList byKey;
        for (const auto& [key, text] : keyed)
            byKey << text;
        add("random texts", {}, csv, byKey, 3, 3);

        // The barcodes expected from --generate: 1 to 100000, padded to 13 digits, already in
        // index order.
        QStringList generated;
        for (int i = 1; i <= 100000; ++i)
            generated << thirteenDigits(i);
        add("generated", {"--generate", "100000"}, QString(), generated, 3, 3);
        // The switch is added for Jet 4.0 only, so the Access 97 case runs without it.
        const QStringList compress =
            format.layout == jet::TextKeyLayout::Jet4 ? QStringList{"--compress-text"} : QStringList{};
        add("generated, encoded with a password",
            QStringList{"--encode", "--password", "şifre", "--index", "unique", "--generate", "20000"} +
                compress,
            QString(), generated.mid(0, 20000), 2, 2);
        // A long index sorts by number, so 2 comes before 10, and the values read back have no
        // padding.
        QStringList numbers;
        for (int i = 1; i <= 30000; ++i)
            numbers << QString::number(i);
        add("generated long", {"--barcode-type", "long", "--index", "primary", "--generate", "30000"},
            QString(), numbers, 2, 2);
    }
}

void WriterIndex::walk() {
    QFETCH(QStringList, options);
    QFETCH(QString, csv);
    QFETCH(QStringList, order);
    QFETCH(int, levels);

    QString error;
    // An empty path means that the tool failed; what it reported is then in error.
    const QString path = jettest::runMkdb(dir_, QStringLiteral("walk.mdb"), options, csv, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    const bool jet3 = options.contains(u"jet3"_s);
    const auto& format = formatOfFile(path);
    QCOMPARE(format.version, jet3 ? jet::kVersionJet3 : jet::kVersionJet4);
    // The names in the options decide what to expect below. Without a barcode type among them the
    // column is text.
    const auto type = options.contains(u"long"_s)     ? BarcodeType::Long
                      : options.contains(u"double"_s) ? BarcodeType::Double
                                                       : BarcodeType::Text;
    const bool primary = options.contains(u"primary"_s);
    const bool unique = options.contains(u"unique"_s);
    // The index over barkod has the name of the column, except that a primary key is named
    // PrimaryKey.
    const auto walk =
        libmdbindex::walkIndex(path.toStdString(), "urunler", primary ? "PrimaryKey" : "barkod");
    QVERIFY2(walk.error.empty(), qPrintable(fileDescription(walk)));
    QCOMPARE(walk.columns, std::vector<std::string>{"barkod"});
    QCOMPARE(walk.ascending, std::vector<bool>{true});
    QCOMPARE(walk.type, primary ? 1 : 0);
    // Unique 0x01, required 0x08; Access 2000 and later add 0x80 to every index, Access 97 nothing.
    const int flags = primary ? 0x09 : unique ? 0x01 : 0x00;
    // Jet 4.0 files thus have 0x89 for a primary key, 0x81 for a unique index and 0x80 for a plain
    // one; Access 97 files have 0x09, 0x01 and 0x00.
    QCOMPARE(walk.flags, jet3 ? flags : flags | 0x80);
    QCOMPARE(walk.levels, levels);
    // The count kept in the file includes the rows with a null key, as these have entries too.
    QCOMPARE(walk.storedEntryCount, std::uint32_t(order.size()));

    QCOMPARE(walkedValues(walk), order);
    // Equal places fall together in the set. If it ends up as large as the list of entries, no row
    // was named twice, and with the order compared above every row has its one entry.
    std::set<std::pair<std::uint32_t, int>> rows;
    for (const auto& entry : walk.entries) {
        QVERIFY2(entry.rowFound, qPrintable(QString::fromStdString(entry.value)));
        rows.insert({entry.page, entry.row});
        // The key with its prefix put back is the one its row's value gives.
        QVERIFY2(keyOfText(type, entry.value, format.textKeys) == entry.key,
                 qPrintable(QString::fromStdString(entry.value)));
    }
    QCOMPARE(rows.size(), walk.entries.size());
    QCOMPARE(pageProblem(walk, format), QString());
}

void WriterIndex::usageMapNamesTheIndexPages_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("pastInlineMap"); // the pages span more than one inline map covers
    // The row counts are chosen so that the index pages stay within one inline map in one case and
    // outgrow it in the other. The last check of the test confirms this, so a change of page
    // layout cannot quietly turn both cases into the same one.
    QTest::newRow("within 512 pages") << QStringList() << 60000 << false;
    QTest::newRow("across more than 512 pages") << QStringList() << 250000 << true;
    QTest::newRow("Access 97, within 1024 pages") << QStringList{"--format", "jet3"} << 60000 << false;
    QTest::newRow("Access 97, across more than 1024 pages")
        << QStringList{"--format", "jet3"} << 250000 << true;
}

void WriterIndex::usageMapNamesTheIndexPages() {
    QFETCH(QStringList, options);
    QFETCH(int, rows);
    QFETCH(bool, pastInlineMap);
    QString error;
    const QString path =
        jettest::runMkdb(dir_, QStringLiteral("pages.mdb"),
                         options + QStringList{"--generate", QString::number(rows)}, QString(), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    const auto walk = libmdbindex::walkIndex(path.toStdString(), "urunler", "barkod");
    QVERIFY2(walk.error.empty(), qPrintable(fileDescription(walk)));
    // A full walk is needed first, since the list of its pages is what the usage map is measured
    // against.
    QCOMPARE(int(walk.entries.size()), rows);

    // The index's own usage map names its pages and no others.
    const auto& format = formatOfFile(path);
    auto source = jet::openFileSource(path.toStdString());
    QVERIFY(std::holds_alternative<std::unique_ptr<jet::PageSource>>(source));
    // The source moves into the reader, so the variant must not be used for it afterwards.
    jet::PageReader reader(std::get<std::unique_ptr<jet::PageSource>>(std::move(source)), 0, format);
    const auto described = indexBytes(definitionOf(path, u"urunler"_s), u"barkod"_s, format);
    QVERIFY(described);
    // The real index definition holds a pointer to the usage map. It is read from the bytes cut
    // out by indexBytes, so the offset counts from the start of that definition and not from the
    // page.
    const auto map = jet::readUsageMap(
        reader, *jet::readLE<std::uint32_t>(
                    jet::Bytes(reinterpret_cast<const std::uint8_t*>(described->real.constData()),
                               std::size_t(described->real.size())),
                    format.tdef.realIndexUsedPages));
    QVERIFY(std::holds_alternative<std::vector<std::uint32_t>>(map));
    std::vector<std::uint32_t> pages;
    for (const auto& page : walk.pages)
        pages.push_back(page.number);
    // The walk lists pages as it meets them in the tree, so they are sorted before the comparison
    // with the map's list.
    std::sort(pages.begin(), pages.end());
    QCOMPARE(std::get<std::vector<std::uint32_t>>(map), pages);
    // An inline map has one bit per page, so 64 bytes cover 512 pages. Pages 100 to 611 lie 511
    // apart and still fit a map starting at 100; with page 612 the distance is 512 and they do
    // not.
    QCOMPARE(pages.back() - pages.front() >= format.usageMap.inlineBitmapSize * 8, pastInlineMap);
}

void WriterIndex::definitionCounts_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("Jet 4.0") << QStringList();
    QTest::newRow("Access 97") << QStringList{"--format", "jet3"};
}

void WriterIndex::definitionCounts() {
    // Before the columns the definition counts the index's entries and its distinct keys, nulls
    // counting as one key.
    QFETCH(QStringList, options);
    QString error;
    const QString path =
        jettest::runMkdb(dir_, QStringLiteral("counts.mdb"), options,
                         u"barkod;urun;satis\na1;a;1\n7;b;1\nA1;c;1\n;d;1\nb;e;1\n;f;1\n7;g;1\n"_s, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    const auto described = indexBytes(definitionOf(path, u"urunler"_s), u"barkod"_s, formatOfFile(path));
    QVERIFY(described);
    // All seven rows count, the two nulls and the repeated values among them.
    QCOMPARE(described->entryRows, 7u);
    // The four keys are null, 7, a1 and b: A1 has the key of a1, the second 7 adds nothing, and
    // the two nulls are one key.
    QCOMPARE(described->entryKeys, 4u);
}

void WriterIndex::definitionAsAccessWritesIt_data() {
    QTest::addColumn<QStringList>("options"); // zolvek-mkdb's --index and --format
    QTest::addColumn<QString>("name");        // what it names the index
    QTest::addColumn<QString>("accessFile");  // an Access-made file with such an index
    QTest::addColumn<QString>("accessTable");
    QTest::addColumn<QString>("accessIndex");

    // Each row sets an index from zolvek-mkdb beside one of the same kind made by Access. Table
    // and column names may differ, as only fields independent of them are compared.
    QTest::newRow("plain") << QStringList{"--index", "plain"} << u"barkod"_s << u"access2000-test.mdb"_s
                           << u"Table1"_s << u"B"_s;
    QTest::newRow("primary key") << QStringList{"--index", "primary"} << u"PrimaryKey"_s
                                 << u"access2000-test.mdb"_s << u"Table1"_s << u"PrimaryKey"_s;
    QTest::newRow("unique") << QStringList{"--index", "unique"} << u"barkod"_s
                            << u"testIndexPropertiesV2000.mdb"_s << u"TableUnique1_temp"_s
                            << u"DataIndex"_s;
    // The Access 97 files hold no unique index over one column outside the system tables.
    QTest::newRow("Access 97, plain") << QStringList{"--format", "jet3", "--index", "plain"} << u"barkod"_s
                                      << u"testIndexCodesV1997.mdb"_s << u"Table1"_s << u"DataIndex"_s;
    QTest::newRow("Access 97, primary key")
        << QStringList{"--format", "jet3", "--index", "primary"} << u"PrimaryKey"_s
        << u"testIndexCodesV1997.mdb"_s << u"Table1"_s << u"PrimaryKey"_s;
}

void WriterIndex::definitionAsAccessWritesIt() {
    QFETCH(QStringList, options);
    QFETCH(QString, name);
    QFETCH(QString, accessFile);
    QFETCH(QString, accessTable);
    QFETCH(QString, accessIndex);

    // Without the Access-made file there is nothing to compare with, so the row is skipped and
    // does not fail.
    const QString accessPath = zolvek::testsupport::sharedTestFile(accessFile);
    if (accessPath.isEmpty())
        QSKIP("the Access-made test files are not there");
    // The Access file decides the layout used for both definitions. The version check further down
    // makes sure that ours has the same one, or the offsets would not fit it.
    const auto& format = formatOfFile(accessPath);
    const auto access = indexBytes(definitionOf(accessPath, accessTable), accessIndex, format);
    QVERIFY(access);
    QString error;
    const QString path = jettest::runMkdb(dir_, QStringLiteral("described.mdb"),
                                          options + QStringList{"--generate", "10"}, QString(), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    QCOMPARE(formatOfFile(path).version, format.version);
    const auto ours = indexBytes(definitionOf(path, u"urunler"_s), name, format);
    QVERIFY(ours);

    // The fields that do not name pages, rows or columns, and that Access does not leave
    // uninitialised (the order bytes of unused column slots).
    const auto& at = format.tdef;
    // Compares the bytes from the first offset up to, but not including, the second.
    const auto same = [&](qsizetype from, qsizetype to, const QByteArray& a, const QByteArray& b) {
        return a.mid(from, to - from).toHex(' ') == b.mid(from, to - from).toHex(' ');
    };
    // Everything in front of the column slots has to agree as a whole.
    const auto columns = qsizetype(at.realIndexColumnsOffset);
    QVERIFY(same(0, columns, ours->real, access->real));
    QCOMPARE(ours->real.at(columns + jet::tdef::kRealIndexColumnOrder),
             access->real.at(columns + jet::tdef::kRealIndexColumnOrder));
    // Slot 0 holds the indexed column, whose number depends on the table, so only its order byte
    // was compared. The other slots are unused, and their first two bytes have to match what
    // Access puts there.
    for (qsizetype slot = 1; slot < qsizetype(jet::tdef::kRealIndexColumnSlots); ++slot) {
        const auto slotAt = columns + slot * qsizetype(jet::tdef::kRealIndexColumnSlotSize);
        QVERIFY(same(slotAt, slotAt + 2, ours->real, access->real));
    }
    QCOMPARE(ours->real.at(qsizetype(at.realIndexFlags)), access->real.at(qsizetype(at.realIndexFlags)));
    // The 4 skips the number of the real index, which depends on the other indexes of the table.
    // From there to the end of the logical definition all bytes have to agree.
    QCOMPARE(ours->logical.mid(qsizetype(at.logicalIndexRealIndex) + 4).toHex(' '),
             access->logical.mid(qsizetype(at.logicalIndexRealIndex) + 4).toHex(' '));
}

void WriterIndex::overflowAndDeletedRows() {
    // Entries name a row's own place, also when the row moved to an overflow page; deleted rows
    // have none.
    auto created = jet::DatabaseWriter::create({});
    // The writer lives inside the variant, so this reference is valid as long as created is. If
    // create had failed, std::get would throw and end the test.
    auto& writer = std::get<jet::DatabaseWriter>(created);
    ProductFormat format;
    format.index = BarcodeIndex::Unique;
    const auto table = std::get<std::size_t>(writer.addTable(productTable(format)));
    QStringList kept;
    for (int i = 1; i <= 2000; ++i) {
        // Falling barcodes, so that index order is not row order.
        const int number = 5000 - i;
        auto row = generatedProductRow(format, std::uint64_t(number));
        // The test for 3 comes first, so row 21, divisible by both, is an overflow row and not a
        // deleted one. Of the 2000 rows 666 overflow and 190 are deleted, which leaves 1810 in the
        // index.
        const auto placement = i % 3 == 0   ? jet::RowPlacement::Overflow
                               : i % 7 == 0 ? jet::RowPlacement::Deleted
                                            : jet::RowPlacement::Normal;
        // addRow returns an error or nothing, so a false result means that the row was taken.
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
    // The barcodes were collected from 4999 downwards. They are all 13 digits wide, so sorting
    // them as text gives the index order.
    kept.sort();
    QCOMPARE(walkedValues(walk), kept);
    for (const auto& entry : walk.entries)
        QVERIFY(entry.rowFound);
}

void WriterIndex::longKeysShareAtMostAByte() {
    // Access 97 pages keep the shared prefix in one byte: equal keys of 257 bytes share no more
    // than 255 of them, and still read back whole.
    jet::WriterOptions options;
    // Jet 3 is needed here, as its one-byte prefix field is what sets the limit.
    options.format = jet::FileFormat::Jet3;
    auto created = jet::DatabaseWriter::create(options);
    auto& writer = std::get<jet::DatabaseWriter>(created);
    // The index is plain because all the rows have the same key, which a unique one would refuse.
    const jet::TableSpec spec{
        u"t", {{u"ad", jet::ColumnType::Text, 255}}, {{u"ad", u"ad", jet::IndexKind::Plain}}};
    const auto table = std::get<std::size_t>(writer.addTable(spec));
    // The longest text the column takes; its key is two bytes longer than the text.
    const std::u16string longest(255, u'a');
    for (int i = 0; i < 4; ++i)
        QVERIFY(!writer.addRow(table, {longest}));
    auto bytes = writer.finish();
    QVERIFY(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    const QString path = dir_.filePath(QStringLiteral("long.mdb"));
    QVERIFY(!jet::saveDatabaseFile(path.toStdString(), std::get<std::vector<std::uint8_t>>(bytes)));

    const auto walk = libmdbindex::walkIndex(path.toStdString(), "t", "ad");
    QVERIFY2(walk.error.empty(), qPrintable(fileDescription(walk)));
    // Four keys of 257 bytes are 1028 bytes even without a shared prefix, so they fit on one
    // 2048-byte page and the prefix below is that of all four.
    QCOMPARE(walk.pages.size(), std::size_t(1));
    // The keys share all 257 bytes; one has to stay with each entry, which leaves 256, and the
    // field takes no more than 255.
    QCOMPARE(walk.pages.front().prefixLength, 255);
    QCOMPARE(walkedValues(walk), QStringList(4, QString(255, u'a')));
    for (const auto& entry : walk.entries)
        QCOMPARE(entry.key, *jet::textIndexKey(QString::fromStdString(entry.value).toStdU16String(),
                                               jet::TextKeyLayout::Jet3));
    QCOMPARE(pageProblem(walk, jet::kJet3Format), QString());
}

void WriterIndex::refused_data() {
    QTest::addColumn<jet::TableSpec>("table");
    QTest::addColumn<QList<jet::WriteValue>>("barcodes"); // one row each
    QTest::addColumn<QString>("error");                   // empty: written

    const auto products = productTable({});
    // Works on a copy, so the cases do not affect each other, and replaces whatever indexes
    // productTable set.
    const auto withIndex = [&](std::vector<jet::IndexSpec> indexes) {
        auto table = products;
        table.indexes = std::move(indexes);
        return table;
    };
    const jet::IndexSpec plain{u"barkod", u"barkod", jet::IndexKind::Plain};
    const jet::IndexSpec unique{u"barkod", u"barkod", jet::IndexKind::Unique};
    const jet::IndexSpec primary{u"PrimaryKey", u"barkod", jet::IndexKind::PrimaryKey};
    // A value left at its default is what the writer takes as null.
    const jet::WriteValue none;
    const jet::WriteValue a = std::u16string(u"a1");

    // The cases without rows expect the refusal from the table description alone. The texts are
    // parts of the message, as the test looks for them anywhere in it.
    QTest::newRow("no such column") << withIndex({{u"i", u"fiyat"}}) << QList<jet::WriteValue>{}
                                    << u"table urunler: index i: no column fiyat"_s;
    QTest::newRow("a type without index keys") << withIndex({{u"i", u"satis"}}) << QList<jet::WriteValue>{}
                                               << u"no index keys are known for the type of column satis"_s;
    // The second key has another name and another column, so the number of primary keys is all
    // that is wrong.
    QTest::newRow("two primary keys") << withIndex({primary, {u"p2", u"urun", jet::IndexKind::PrimaryKey}})
                                      << QList<jet::WriteValue>{} << u"a table has one primary key"_s;
    // The kinds differ, but both are named barkod, and the name alone decides.
    QTest::newRow("two indexes of one name")
        << withIndex({plain, unique}) << QList<jet::WriteValue>{} << u"two indexes barkod"_s;
    QTest::newRow("no name") << withIndex({{u"", u"barkod"}}) << QList<jet::WriteValue>{}
                             << u"an index name needs 1 to 64 characters"_s;
    QTest::newRow("a key that is not known")
        << withIndex({plain}) << QList<jet::WriteValue>{std::u16string(u"a-1")}
        << u"column barkod: no index key is known for this value"_s;
    QTest::newRow("null in a primary key") << withIndex({primary}) << QList<jet::WriteValue>{a, none}
                                           << u"column barkod: the primary key needs a value"_s;
    // a1 and A1 differ as texts but have the same key. The null between them is no duplicate of
    // either.
    QTest::newRow("equal keys in a unique index")
        << withIndex({unique}) << QList<jet::WriteValue>{a, none, std::u16string(u"A1")}
        << u"index barkod is unique, but two rows have the same key"_s;
    // Nulls do not count as equal keys here, so both rows are written and both have entries.
    QTest::newRow("nulls in a unique index")
        << withIndex({unique}) << QList<jet::WriteValue>{none, a, none} << QString();
    QTest::newRow("equal keys in a plain index")
        << withIndex({plain}) << QList<jet::WriteValue>{a, a} << QString();
    // The second index lies over urun, where the test gives every row the same text, so one file
    // has equal keys in one index and a null in the other.
    QTest::newRow("two indexes") << withIndex({plain, {u"ad", u"urun"}}) << QList<jet::WriteValue>{a, none}
                                 << QString();
}

void WriterIndex::refused() {
    QFETCH(jet::TableSpec, table);
    QFETCH(QList<jet::WriteValue>, barcodes);
    QFETCH(QString, error);

    auto created = jet::DatabaseWriter::create({});
    auto& writer = std::get<jet::DatabaseWriter>(created);
    // A refusal can come from addTable, addRow or finish. The first message is kept and the later
    // steps are skipped, so a case need not say which step refuses.
    const auto added = writer.addTable(table);
    QString message;
    if (const auto* failed = std::get_if<jet::WriteError>(&added))
        message = QString::fromStdString(failed->message);
    // Once a message is set the loop does not run, so std::get is not reached when addTable
    // returned an error.
    for (qsizetype i = 0; message.isEmpty() && i < barcodes.size(); ++i) {
        // The three values follow the columns: the barcode under test, a fixed text for urun, and
        // null for satis.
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
    // Where no error is expected, any message fails the test; otherwise the expected text has to
    // occur in the message.
    QVERIFY2(error.isEmpty() ? message.isEmpty() : message.contains(error), qPrintable(message));
    if (!error.isEmpty())
        return;
    const QString path = dir_.filePath(QStringLiteral("refused.mdb"));
    QVERIFY(!jet::saveDatabaseFile(path.toStdString(), file));
    // Every index of the table is walked, and each has to have one entry per row, nulls and equal
    // keys included.
    for (const auto& index : table.indexes) {
        const auto walk = libmdbindex::walkIndex(path.toStdString(), "urunler",
                                                 QString::fromStdU16String(index.name).toStdString());
        QVERIFY2(walk.error.empty(), walk.error.c_str());
        QCOMPARE(walk.entries.size(), std::size_t(barcodes.size()));
    }
}

// The test needs no GUI, so a core application is enough. The class is declared in this source
// file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(WriterIndex)
#include "tst_writerindex.moc"
