// Damaged, truncated and foreign files: every operation returns a failure kind, nothing
// crashes, nothing loops. Runs under AddressSanitizer and UndefinedBehaviorSanitizer too.

#include "indexbytefiles.h"
#include "jet/index/index_key.h"
#include "jet/read/name_match.h"
#include "jet_open.h"
#include "mkdb_run.h"
#include "page_patch.h"
#include "sharedtestdata.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

using namespace jettest;

namespace {

enum class Damage {
    Missing,
    Folder,
    Device,
    Empty,
    TruncateTo, // parameter: bytes kept; negative: that many bytes off the end
    TextFile,
    RandomBytes,
    RandomAfterHeader,
    Version,        // parameter: version byte
    AceSignature,   // the signature of an .accdb with version byte 4, which no known Access writes
    ZeroPage,       // parameter: page number; -1 the table's definition; -2 its first data page
    RandomRows,     // the first data page's rows and offsets, its header kept
    RandomPage,     // a data page in the middle of the table; parameter: bytes kept at its start
    MapExtraPage,   // the usage map also names an added page; parameter: an ExtraPage
    DefinitionLoop, // parameter: 2 the catalog, else the table's definition
    OverflowLoop,
    OverflowOutside,
    RowCountHuge,
    ColumnCountHuge,
    MemoChainLoop,
};

// What the page added to the table's usage map holds.
enum ExtraPage {
    RandomExtra,       // random bytes
    CatalogDefinition, // a copy of the catalog's table definition page
    OtherTablesData,   // a data page of the catalog's table
    LongValues,        // a long-value page
    DataOfNoTable,     // a data page naming a page that is not a table definition
};

struct Fixture {
    FileBytes bytes;
    std::uint32_t definitionPage = 0;
    std::uint32_t usageMap = 0; // row pointer
};

Fixture writtenFile(const QTemporaryDir& dir, const QStringList& arguments, const QString& csv) {
    Fixture f;
    const QString path = runMkdb(dir, QStringLiteral("base.mdb"), arguments, csv);
    if (path.isEmpty())
        return f;
    f.bytes = toBytes(readWholeFile(path));
    auto db = openPath(path);
    if (auto* d = std::get_if<jet::Database>(&db)) {
        auto t = d->table(u"urunler");
        if (auto* info = std::get_if<jet::TableInfo>(&t)) {
            f.definitionPage = info->definitionPage;
            f.usageMap = info->usageMap;
        }
    }
    return f;
}

QByteArray randomBytes(std::size_t n, quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    for (auto& c : out)
        c = static_cast<char>(rng.generate() & 0xFF);
    return out;
}

void randomize(FileBytes& b, std::size_t from, std::size_t to, quint32 seed) {
    const QByteArray r = randomBytes(to - from, seed);
    std::copy(r.begin(), r.end(), b.begin() + std::ptrdiff_t(from));
}

// Sets (or clears) the bit of page in the inline usage map row that mapPointer names.
bool mapPage(FileBytes& b, std::uint32_t mapPointer, std::uint32_t page, bool set = true) {
    const std::size_t map = rowStart(b, mapPointer >> 8, std::uint16_t(mapPointer & 0xFF));
    const std::uint32_t bit = page - get32(b, map + jet::usage_map::kInlineStartPage);
    if (b[map + jet::usage_map::kType] != jet::usage_map::kInline ||
        bit >= fileFormat(b).usageMap.inlineBitmapSize * 8)
        return false;
    std::uint8_t& byte = b[map + jet::usage_map::kInlineBitmap + bit / 8];
    byte = set ? std::uint8_t(byte | 1 << bit % 8) : std::uint8_t(byte & ~(1 << bit % 8));
    return true;
}

// Adds a page to the end of the file and to the table's usage map; returns its number.
std::uint32_t addMappedPage(Fixture& f, ExtraPage kind, std::uint32_t dataPage) {
    FileBytes& b = f.bytes;
    const std::size_t pageSize = fileFormat(b).pageSize;
    const auto added = std::uint32_t(b.size() / pageSize);
    const std::uint32_t copied = kind == CatalogDefinition ? jet::kCatalogPage : dataPage;
    const FileBytes page(b.begin() + std::ptrdiff_t(copied * pageSize),
                         b.begin() + std::ptrdiff_t((copied + 1) * pageSize));
    b.insert(b.end(), page.begin(), page.end());
    const std::size_t owner = added * pageSize + jet::data_page::kTablePage;
    switch (kind) {
    case RandomExtra:
        randomize(b, added * pageSize, b.size(), 17);
        break;
    case OtherTablesData:
        put32(b, owner, jet::kCatalogPage);
        break;
    case LongValues:
        std::copy_n(jet::data_page::kLongValueTag, 4, b.begin() + std::ptrdiff_t(owner));
        break;
    case DataOfNoTable:
        put32(b, owner, f.usageMap >> 8); // the page holding the usage map: a data page
        break;
    case CatalogDefinition:
        break;
    }
    return mapPage(b, f.usageMap, added) ? added : 0;
}

// Runs what the price checker and zolvek-jet run; the first failure wins.
jet::Error exercise(jet::Result<jet::Database> opened) {
    if (auto* e = jet::failure(opened))
        return *e;
    auto& db = std::get<jet::Database>(opened);
    auto names = db.tableNames();
    if (auto* e = jet::failure(names))
        return *e;
    auto info = db.table(u"urunler");
    if (auto* e = jet::failure(info))
        return *e;
    std::size_t rows = 0;
    if (jet::Error e = db.scan(std::get<jet::TableInfo>(info), [&](const jet::Row&) { return ++rows > 0; }))
        return e;
    const std::u16string wanted[] = {u"urun", u"satis"};
    auto found = db.findFirst(u"urunler", u"barkod", u"no such barcode", wanted);
    if (auto* e = jet::failure(found))
        return *e;
    return {};
}

// Damage to one page of the table's index.
enum class IndexDamage {
    RootType,      // the root page made a data page
    LeafType,      // the first leaf made a data page
    LeafOwner,     // the first leaf names another table
    LeafLoop,      // the first leaf's next page is itself
    NodeLoop,      // the root's first child is the root
    ChildPastEnd,  // the root's first child lies past the end of the file
    MaskPastPage,  // the first leaf's entry mask marks entries past the page
    PrefixTooLong, // the first leaf's shared prefix is longer than its first entry
    KeyPastPage,   // the first leaf's entries run together into one key longer than the page holds
    Truncated,     // the file ends inside the first leaf
    StaleEntry,    // the row of an entry deleted, the entry kept
    WrongRow,      // two leaf entries lead to each other's rows
    // Stale copies, as a torn write or an old cached page leaves them: a page replaced by
    // another page of the same kind and owner.
    LastLeafOverRoot,     // the last leaf written over the root
    NeighbourOverRoot,    // the leaf next to the root in the file written over it
    LeafOverLeaf,         // the first leaf replaced by the last
    // The root's first entry split where its key's codes end (an entry-mask bit too many), so
    // that the first leaf's values lead to the second leaf, and that leaf's previous page 0.
    RootSplitSecondLeafFirst,
};

const jet::Format::IndexPageLayout& indexLayout(const FileBytes& b) {
    return fileFormat(b).indexPage;
}

std::size_t pageAt(const FileBytes& b, std::uint32_t page) {
    return std::size_t(page) * fileFormat(b).pageSize;
}

// Where the entries of an index page end (its mask's set bits), as offsets in the page.
std::vector<std::size_t> entryEnds(const FileBytes& b, std::uint32_t page) {
    const auto& layout = indexLayout(b);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < layout.firstEntry - layout.entryMask; ++i) {
        const std::uint8_t m = b[pageAt(b, page) + layout.entryMask + i];
        for (int bit = 0; bit < 8; ++bit)
            if (m >> bit & 1)
                out.push_back(layout.firstEntry + i * 8 + std::size_t(bit));
    }
    return out;
}

std::size_t firstEntryEnd(const FileBytes& b, std::uint32_t page) {
    const auto ends = entryEnds(b, page);
    return ends.empty() ? indexLayout(b).firstEntry : ends.front();
}

std::uint32_t bigEndian32(const FileBytes& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           b[at + 3];
}

void putBigEndian32(FileBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// The leaves in their order, from the leftmost one along the next pointers.
std::vector<std::uint32_t> leavesFrom(const FileBytes& b, std::uint32_t first) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t p = first; p != 0 && out.size() < 10000 && pageAt(b, p) < b.size();
         p = get32(b, pageAt(b, p) + indexLayout(b).nextPage))
        out.push_back(p);
    return out;
}

void copyPage(FileBytes& b, std::uint32_t from, std::uint32_t to) {
    const std::size_t size = fileFormat(b).pageSize;
    std::copy_n(b.begin() + std::ptrdiff_t(pageAt(b, from)), size, b.begin() + std::ptrdiff_t(pageAt(b, to)));
}

// The leftmost leaf below root: each node's first entry ends with its child page.
std::uint32_t firstLeaf(const FileBytes& b, std::uint32_t root) {
    std::uint32_t p = root;
    for (int level = 0; level < 8 && b[pageAt(b, p)] == 0x03; ++level)
        p = bigEndian32(b, pageAt(b, p) + firstEntryEnd(b, p) - 4);
    return p;
}

// A table whose look-ups go through an index with a node above its leaves, and values to look up.
struct IndexedTable {
    std::u16string table;
    std::u16string column;
    std::vector<std::u16string> wanted;
    QStringList values;
};

// The 3000 generated rows of a written file, or a table of an Access 97 file.
IndexedTable indexedTable(const QString& file) {
    if (file.isEmpty())
        return {u"urunler",
                u"barkod",
                {u"urun", u"satis"},
                {QStringLiteral("0000000000001"), QStringLiteral("0000000000002"),
                 QStringLiteral("0000000001500"), QStringLiteral("0000000002999"),
                 QStringLiteral("0000000003000"), QStringLiteral("0000000009999")}};
    return {u"Table1",
            u"name",
            {u"name", u"data"},
            {QStringLiteral("row0"), QStringLiteral("ROW1"), QStringLiteral("row137"),
             QStringLiteral("row517"), QStringLiteral("row600"), QStringLiteral("row999")}};
}

// Makes the first character of value, stored in the row, a '9': "9000000001500", "9ow137".
bool spoilValue(FileBytes& b, std::uint32_t page, std::uint16_t row, std::u16string_view value) {
    const std::size_t start = rowStart(b, page, row);
    const std::size_t end = pageAt(b, page + 1);
    const QString text = QString::fromStdU16String(std::u16string(value));
    const QByteArray stored = fileFormat(b).singleByteText
                                  ? text.toLatin1()
                                  : QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const auto at = std::search(b.begin() + std::ptrdiff_t(start), b.begin() + std::ptrdiff_t(end), stored.begin(),
                                stored.end());
    if (at == b.begin() + std::ptrdiff_t(end))
        return false;
    *at = '9';
    return true;
}

// The 3000 generated rows written with an index, or the shared Access 97 file named.
Fixture indexedFixture(const QTemporaryDir& dir, const QString& file) {
    if (file.isEmpty())
        return writtenFile(dir, {"--generate", "3000"}, QString());
    Fixture f;
    f.bytes = toBytes(readWholeFile(zolvek::testsupport::sharedTestFile(file)));
    return f;
}

// Damage that read as another answer before the look-up checked every entry for the value.
enum class Fault {
    EntryPastEnd,      // F1: the entry of the value's first row points past the end of the file
    PageZeroed,        // F2: the page of the value's first row zeroed
    OwnerChanged,      // F2: that page names another table
    BlockGarbled,      // F2: one bit of that row's bytes flipped (an AES block decrypts to garbage)
    TypeChanged,       // F3: that page's type byte changed
    RowCountLowered,   // F3: that page's row count lowered below the row
    SwappedWithIndex,  // F3: that page swapped with an index leaf of the table
    BarcodeGarbled,    // F5: one bit of the stored value ('1' to '!')
    PriceAsLong,       // F6: the price column's type a Long, its stored length still 8
    FixedPastRow,      // F6: the price column's fixed offset past the row's fixed area
    NumberRepeated,    // F6: the name column given the barcode column's number
    DefinitionGarbled, // F6: a bit of the price column's descriptor flipped (AES: its block garbled)
    CalculatedFlag     // F6 (.accdb): the name column flagged calculated, its value then read unwrapped
};

enum class KeyKind { Text, Long }; // of the column looked up

// A file to damage, what to look up in it and the truth: every answer of the intact file.
struct TruthSubject {
    FileBytes bytes;
    FileBytes clear; // the same file unencrypted, for finding pages and rows (bytes when not encrypted)
    std::u16string password;
    std::u16string table, column;
    std::vector<std::u16string> wanted;
    std::u16string price;               // the column a price-type fault changes; empty: none
    std::vector<std::u16string> values; // values[0]: the value whose first row is damaged
};

// 300 products, the first one's barcode again on the last row with another price, so that a
// look-up that loses the first row answers the last one: written by zolvek-mkdb in the form.
TruthSubject writtenSubject(const QTemporaryDir& dir, const QStringList& form, const QString& password) {
    QString csv = QStringLiteral("barkod;urun;satis\n");
    for (int i = 0; i < 300; ++i)
        csv += QStringLiteral("869%1;Ürün %2;%3.25\n")
                   .arg(i == 299 ? 17 : 17 + i * 7, 10, 10, QLatin1Char('0'))
                   .arg(i)
                   .arg(i + 1);
    TruthSubject s{{},
                   {},
                   password.toStdU16String(),
                   u"urunler",
                   u"barkod",
                   {u"urun", u"satis"},
                   u"satis",
                   {u"8690000000017", u"8690000001067", u"8690000000024", u"8699999999999"}};
    const QString clear = runMkdb(dir, QStringLiteral("clear.db"), form, csv);
    s.clear = toBytes(readWholeFile(clear));
    s.bytes = s.clear;
    if (!password.isEmpty()) {
        const QString encrypted =
            runMkdb(dir, QStringLiteral("encrypted.db"), form + QStringList{"--password", password}, csv);
        s.bytes = toBytes(readWholeFile(encrypted));
    }
    return s;
}

// A table of a file Access made, whose rows the intact file gives: the Access 97 index test
// file's Table1 (name rowN, data), or the Access 2000 password file's (ID 1 to 3 by its Long
// primary key, Data One, Two, Three).
TruthSubject accessSubject(const QString& file) {
    TruthSubject s = file == QLatin1String("access2000-password.mdb")
                         ? TruthSubject{{},          {},
                                        u"password", u"Table1",
                                        u"ID",       {u"ID", u"Data"},
                                        {},          {u"2", u"1", u"3", u"99"}}
                         : TruthSubject{{},      {},
                                        {},      u"Table1",
                                        u"name", {u"name", u"data"},
                                        {},      {u"row137", u"row0", u"row600", u"row1000"}};
    s.bytes = toBytes(readWholeFile(zolvek::testsupport::sharedTestFile(file)));
    s.clear = s.bytes;
    return s;
}

// What a look-up answers, as text: the row's values, "<none>", or "failed".
QString answerText(const jet::Result<std::optional<jet::Row>>& r) {
    return jet::failure(r) ? QStringLiteral("failed") : rowText(std::get<std::optional<jet::Row>>(r));
}

// Where a column's descriptor lies in the definition (columns in number order, as written).
std::size_t descriptorAt(const FileBytes& b, std::uint32_t definition, std::size_t column) {
    const jet::Format& f = fileFormat(b);
    const std::size_t page = std::size_t(definition) * f.pageSize;
    return page + f.tdef.realIndexStart + get32(b, page + f.tdef.realIndexCount) * f.tdef.realIndexEntrySize +
           column * f.column.size;
}
} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(IndexDamage)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(zolvek::testsupport::IndexByte)

class DamagedFiles : public QObject {
    Q_OBJECT

private slots:
    void failureKind_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("kind");
        const int notFound = int(jet::ErrorKind::NotFound), notJet = int(jet::ErrorKind::NotJet);
        const int damaged = int(jet::ErrorKind::Damaged);
        for (const jet::Format* format : {&jet::kJet4Format, &jet::kJet3Format, &jet::kAccess2010Format}) {
            const bool jet3 = format == &jet::kJet3Format;
            const bool accdb = format == &jet::kAccess2010Format;
            const QString name = jet3 ? QStringLiteral("jet3") : accdb ? QStringLiteral("accdb") : QStringLiteral("jet4");
            const int page = int(format->pageSize);
            const auto row = [&](const char* what) -> QTestData& {
                return jet3    ? QTest::addRow("Access 97, %s", what) << name
                       : accdb ? QTest::addRow("accdb, %s", what) << name
                               : QTest::addRow("%s", what) << name;
            };
            row("missing") << Damage::Missing << 0 << notFound;
            row("a folder") << Damage::Folder << 0 << int(jet::ErrorKind::NotAFile);
            row("a device") << Damage::Device << 0 << int(jet::ErrorKind::NotAFile);
            row("empty") << Damage::Empty << 0 << notJet;
            const int truncated = int(jet::ErrorKind::Truncated);
            row("truncated inside the masked header fields") << Damage::TruncateTo << 100 << truncated;
            row("truncated inside the header page") << Damage::TruncateTo << page * 3 / 4 << truncated;
            row("header page only") << Damage::TruncateTo << page << damaged;
            row("catalog page only") << Damage::TruncateTo << 3 * page << damaged;
            row("truncated in the middle") << Damage::TruncateTo << 40 * page + 1234 << damaged;
            row("last page cut short") << Damage::TruncateTo << -100 << damaged;
            row("not a Jet file") << Damage::TextFile << 0 << notJet;
            row("random bytes") << Damage::RandomBytes << 0 << notJet;
            row("random pages after the header") << Damage::RandomAfterHeader << 0 << damaged;
            if (jet3) {
                row("Jet 4.0 version on Jet 3 pages") << Damage::Version << 1 << damaged;
            } else if (accdb) {
                // The version byte chooses the layout; an .accdb signature with a Jet version is none.
                row("Jet 4.0 version on .accdb pages") << Damage::Version << 1 << int(jet::ErrorKind::NewerFormat);
            } else {
                // Read as Jet 3, the date-masked Jet 4.0 password area is a password nobody gave.
                row("Jet 3 version on Jet 4.0 pages")
                    << Damage::Version << 0 << int(jet::ErrorKind::WrongPassword);
            }
            if (!accdb)
                row("Access 2007 version") << Damage::Version << 2 << int(jet::ErrorKind::NewerFormat);
            row("Access 2007 signature, unknown version") << Damage::AceSignature << 0
                                                          << int(jet::ErrorKind::NewerFormat);
            row("catalog page overwritten") << Damage::ZeroPage << 2 << damaged;
            row("table definition overwritten") << Damage::ZeroPage << -1 << damaged;
            row("usage map page overwritten") << Damage::ZeroPage << 1 << damaged;
            row("row area overwritten") << Damage::RandomRows << 0 << damaged;
            row("first data page zeroed") << Damage::ZeroPage << -2 << damaged;
            row("data page overwritten") << Damage::RandomPage << 0 << damaged;
            row("data page overwritten but its type") << Damage::RandomPage << 1 << damaged;
            row("data page overwritten but its type bytes") << Damage::RandomPage << 2 << damaged;
            const int none = int(jet::ErrorKind::None);
            row("usage map names random bytes") << Damage::MapExtraPage << int(RandomExtra) << damaged;
            row("usage map names a data page of no table")
                << Damage::MapExtraPage << int(DataOfNoTable) << damaged;
            // Pages Jet writes for something else are passed over, the table's own rows read as ever.
            row("usage map names another table's definition")
                << Damage::MapExtraPage << int(CatalogDefinition) << none;
            row("usage map names another table's data page")
                << Damage::MapExtraPage << int(OtherTablesData) << none;
            row("usage map names a long-value page") << Damage::MapExtraPage << int(LongValues) << none;
            row("catalog definition chain loops") << Damage::DefinitionLoop << 2 << damaged;
            row("table definition chain loops") << Damage::DefinitionLoop << 0 << damaged;
            row("overflow rows loop") << Damage::OverflowLoop << 0 << damaged;
            row("overflow row points past the end") << Damage::OverflowOutside << 0 << damaged;
            row("row count too large") << Damage::RowCountHuge << 0 << damaged;
            row("column count too large") << Damage::ColumnCountHuge << 0 << damaged;
            row("memo chain loops") << Damage::MemoChainLoop << 0 << damaged;
        }
    }

    void failureKind() {
        QFETCH(QString, format);
        QFETCH(Damage, damage);
        QFETCH(int, parameter);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const bool memo = damage == Damage::MemoChainLoop;
        const QString longName = QString(QStringLiteral("Uzun ürün adı ")).repeated(1500);
        // Without an index, so that data pages end the file, as the truncations assume.
        Fixture f =
            memo ? writtenFile(dir, {"--format", format, "--index", "none", "--name-type", "memo"},
                               QStringLiteral("barkod;urun;satis\nM;%1;1\n").arg(longName))
                 : writtenFile(dir, {"--format", format, "--index", "none", "--generate", "3000"}, QString());
        FileBytes& b = f.bytes;
        const jet::Format& layout = fileFormat(b);
        const std::size_t pageSize = layout.pageSize;
        QCOMPARE(layout.version, format == QLatin1String("jet3")    ? jet::kVersionJet3
                                 : format == QLatin1String("accdb") ? jet::kVersionAccess2010
                                                                    : jet::kVersionJet4);
        QVERIFY(f.bytes.size() > 40 * pageSize || memo);
        QVERIFY(f.definitionPage != 0);
        const auto pages = dataPagesOf(b, f.definitionPage);
        QVERIFY(!pages.empty());
        const std::uint32_t first = pages.front();
        const std::uint32_t middle = pages[pages.size() / 2];
        std::optional<QString> pathOnly;
        std::optional<std::uint32_t> faultAt; // the page the failure must name

        switch (damage) {
        case Damage::Missing:
            pathOnly = dir.filePath(QStringLiteral("absent.mdb"));
            break;
        case Damage::Folder:
            pathOnly = dir.path();
            break;
        case Damage::Device:
            pathOnly = QStringLiteral("/dev/null");
            break;
        case Damage::Empty:
            b.clear();
            break;
        case Damage::TruncateTo:
            b.resize(parameter >= 0 ? std::size_t(parameter) : b.size() - std::size_t(-parameter));
            break;
        case Damage::TextFile:
            b = toBytes(QByteArrayLiteral("barkod;urun;satis\n1;Çay;2\n").repeated(500));
            break;
        case Damage::RandomBytes:
            b = toBytes(randomBytes(64 * 1024, 7));
            break;
        case Damage::RandomAfterHeader:
            randomize(b, pageSize, b.size(), 11);
            break;
        case Damage::Version:
            b[0x14] = std::uint8_t(parameter);
            break;
        case Damage::AceSignature:
            std::copy_n("Standard ACE DB", 15, b.begin() + 4);
            b[0x14] = 0x04;
            break;
        case Damage::ZeroPage: {
            const std::uint32_t p = parameter == -1   ? f.definitionPage
                                    : parameter == -2 ? first
                                                      : std::uint32_t(parameter);
            std::fill_n(b.begin() + std::ptrdiff_t(p * pageSize), pageSize, 0);
            faultAt = p;
            break;
        }
        case Damage::RandomPage:
            randomize(b, middle * pageSize + std::size_t(parameter), (middle + 1) * pageSize, 19);
            faultAt = middle;
            break;
        case Damage::MapExtraPage: {
            const std::uint32_t added = addMappedPage(f, ExtraPage(parameter), first);
            QVERIFY(added != 0);
            if (kind != int(jet::ErrorKind::None))
                faultAt = added;
            break;
        }
        case Damage::RandomRows:
            randomize(b, first * pageSize + layout.dataPage.rowCount, (first + 1) * pageSize, 13);
            break;
        case Damage::DefinitionLoop: {
            const std::uint32_t p = parameter == 2 ? 2 : f.definitionPage;
            put32(b, p * pageSize + jet::tdef::kNextPage, p);
            break;
        }
        case Damage::OverflowLoop:
            setRowEntry(b, first, 0, rowEntry(b, first, 0) | jet::data_page::kRowOverflow);
            setRowEntry(b, first, 1, rowEntry(b, first, 1) | jet::data_page::kRowOverflow);
            put32(b, rowStart(b, first, 0), rowPointer(first, 1));
            put32(b, rowStart(b, first, 1), rowPointer(first, 0));
            break;
        case Damage::OverflowOutside:
            setRowEntry(b, first, 0, rowEntry(b, first, 0) | jet::data_page::kRowOverflow);
            put32(b, rowStart(b, first, 0), rowPointer(0xFFFFFF, 0));
            break;
        case Damage::RowCountHuge:
            b[first * pageSize + layout.dataPage.rowCount] = 0xFF;
            b[first * pageSize + layout.dataPage.rowCount + 1] = 0xFF;
            break;
        case Damage::ColumnCountHuge:
            b[f.definitionPage * pageSize + layout.tdef.columnCount] = 0xFF;
            b[f.definitionPage * pageSize + layout.tdef.columnCount + 1] = 0xFF;
            break;
        case Damage::MemoChainLoop: {
            const auto lval = longValuePages(b);
            QVERIFY(lval.size() > 1);
            // A multi-page value: each row begins with the pointer to the next; point one at itself.
            const std::size_t start = rowStart(b, lval.front(), 0);
            QVERIFY(get32(b, start) != 0);
            put32(b, start, rowPointer(lval.front(), 0));
            break;
        }
        }

        QString path = pathOnly.value_or(QString());
        if (!pathOnly) {
            path = dir.filePath(QStringLiteral("damaged.mdb"));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
        }
        const jet::Error fromFile = exercise(openPath(path));
        QCOMPARE(int(fromFile.kind), kind);
        if (!pathOnly) {
            const jet::Error fromBytes = exercise(jet::Database::openBytes(b, u""));
            QCOMPARE(int(fromBytes.kind), kind);
            QCOMPARE(fromBytes.page, fromFile.page);
        }
        if (faultAt)
            QCOMPARE(fromFile.page, *faultAt);
        if (kind == int(jet::ErrorKind::None)) {
            // Nothing lost and nothing added: every row of the table is there once.
            auto db = openPath(path);
            QVERIFY(std::holds_alternative<jet::Database>(db));
            jet::Error error;
            QCOMPARE(allRows(std::get<jet::Database>(db), QStringLiteral("urunler"), &error).size(),
                     std::size_t(3000));
            QVERIFY(!error);
        }
    }

    void damagedIndex_data() {
        QTest::addColumn<QString>("file"); // empty: a file zolvek-mkdb writes
        QTest::addColumn<IndexDamage>("damage");
        QTest::addColumn<bool>("walkFails"); // zolvek-jet index reports the damage
        const std::pair<const char*, IndexDamage> damages[] = {
            {"root page of the wrong type", IndexDamage::RootType},
            {"leaf of the wrong type", IndexDamage::LeafType},
            {"leaf of another table", IndexDamage::LeafOwner},
            {"leaves loop", IndexDamage::LeafLoop},
            {"nodes loop", IndexDamage::NodeLoop},
            {"child past the end of the file", IndexDamage::ChildPastEnd},
            {"entry mask past the page", IndexDamage::MaskPastPage},
            {"prefix longer than the entry", IndexDamage::PrefixTooLong},
            {"key longer than the page", IndexDamage::KeyPastPage},
            {"file ends inside the index", IndexDamage::Truncated},
            {"entry of a deleted row", IndexDamage::StaleEntry},
            {"entries lead to the wrong rows", IndexDamage::WrongRow},
            {"stale copy: the last leaf over the root", IndexDamage::LastLeafOverRoot},
            {"stale copy: the neighbouring leaf over the root", IndexDamage::NeighbourOverRoot},
            {"stale copy: the last leaf over the first", IndexDamage::LeafOverLeaf},
            {"root entry split, second leaf looks first", IndexDamage::RootSplitSecondLeafFirst},
        };
        for (const QString& file : {QString(), QStringLiteral("testIndexCodesV1997.mdb")}) {
            for (const auto& [what, damage] : damages) {
                const bool walkFails = damage != IndexDamage::StaleEntry && damage != IndexDamage::WrongRow;
                if (file.isEmpty())
                    QTest::newRow(what) << file << damage << walkFails;
                else
                    QTest::addRow("Access 97, %s", what) << file << damage << walkFails;
            }
        }
    }

    // A damaged index never changes an answer: each look-up gives what the scan gives on the
    // same bytes (a row, none, or a clean failure), or fails as Damaged where an entry for the
    // value names a row the table does not hold there; and walking the index ends.
    void damagedIndex() {
        QFETCH(QString, file);
        QFETCH(IndexDamage, damage);
        QFETCH(bool, walkFails);
        QTemporaryDir dir;
        if (!file.isEmpty() && zolvek::testsupport::sharedTestFile(file).isEmpty())
            QSKIP("shared Jet test data not present");
        Fixture f = indexedFixture(dir, file);
        FileBytes& b = f.bytes;
        QVERIFY(!b.empty());
        const IndexedTable subject = indexedTable(file);
        const auto lookUp = [&](jet::Database& db, const QString& value) {
            return db.findFirst(subject.table, subject.column, value.toStdU16String(), subject.wanted);
        };
        jet::TableInfo info;
        QStringList intactAnswers;
        {
            auto intact = jet::Database::openBytes(b, u"");
            QVERIFY(!jet::failure(intact));
            auto& db = std::get<jet::Database>(intact);
            for (const QString& value : subject.values) {
                const auto r = lookUp(db, value);
                QVERIFY(!jet::failure(r));
                QVERIFY2(!db.lastRoute().index.empty(), db.lastRoute().scanReason.c_str());
                intactAnswers << rowText(std::get<std::optional<jet::Row>>(r));
            }
            auto t = db.table(subject.table);
            QVERIFY(!jet::failure(t));
            info = std::get<jet::TableInfo>(t);
            f.definitionPage = info.definitionPage;
        }
        // The index the look-up goes through.
        const jet::ColumnInfo* column = nullptr;
        for (const auto& c : info.columns)
            if (c.name == subject.column)
                column = &c;
        QVERIFY(column);
        const auto index =
            std::find_if(info.indexes.begin(), info.indexes.end(), [&](const jet::IndexInfo& i) {
                return i.columns.size() == 1 && i.columns.front() == column->number && i.ascending.front();
            });
        QVERIFY(index != info.indexes.end());
        const auto& layout = indexLayout(b);
        const std::uint32_t root = index->rootPage;
        const std::uint32_t leaf = firstLeaf(b, root);
        QVERIFY(root != leaf);
        QCOMPARE(b[pageAt(b, leaf)], std::uint8_t(0x04));
        const std::size_t entry0 = pageAt(b, leaf) + firstEntryEnd(b, leaf);
        const std::size_t prefixAt = pageAt(b, leaf) + layout.prefixLength;
        switch (damage) {
        case IndexDamage::RootType:
            b[pageAt(b, root)] = 0x01;
            break;
        case IndexDamage::LeafType:
            b[pageAt(b, leaf)] = 0x01;
            break;
        case IndexDamage::LeafOwner:
            put32(b, pageAt(b, leaf) + layout.tablePage, f.definitionPage + 1);
            break;
        case IndexDamage::LeafLoop:
            put32(b, pageAt(b, leaf) + layout.nextPage, leaf);
            break;
        case IndexDamage::NodeLoop:
            putBigEndian32(b, pageAt(b, root) + firstEntryEnd(b, root) - 4, root);
            break;
        case IndexDamage::ChildPastEnd:
            putBigEndian32(b, pageAt(b, root) + firstEntryEnd(b, root) - 4, 0x00FFFFFF);
            break;
        case IndexDamage::MaskPastPage:
            b[pageAt(b, leaf) + layout.firstEntry - 1] = 0xFF;
            break;
        case IndexDamage::PrefixTooLong:
            std::fill_n(b.begin() + std::ptrdiff_t(prefixAt), layout.prefixLengthSize, 0xFF);
            break;
        case IndexDamage::KeyPastPage:
            std::fill_n(b.begin() + std::ptrdiff_t(pageAt(b, leaf) + layout.entryMask),
                        layout.firstEntry - layout.entryMask - 1, 0);
            b[pageAt(b, leaf) + layout.firstEntry - 1] = 0x80; // one entry: the whole page
            break;
        case IndexDamage::Truncated:
            b.resize(pageAt(b, leaf) + 700);
            break;
        case IndexDamage::StaleEntry: {
            // The row of the first value: the first entry's data page and row.
            const std::uint32_t page = bigEndian32(b, entry0 - 4) >> 8;
            const std::uint16_t row = b[entry0 - 1];
            setRowEntry(b, page, row, rowEntry(b, page, row) | jet::data_page::kRowDeleted);
            break;
        }
        case IndexDamage::LastLeafOverRoot:
            copyPage(b, leavesFrom(b, leaf).back(), root);
            break;
        case IndexDamage::NeighbourOverRoot: {
            const auto leaves = leavesFrom(b, leaf);
            const std::uint32_t nearest = *std::min_element(leaves.begin(), leaves.end(), [&](auto x, auto y) {
                return std::abs(std::int64_t(x) - root) < std::abs(std::int64_t(y) - root);
            });
            copyPage(b, nearest, root);
            break;
        }
        case IndexDamage::LeafOverLeaf:
            copyPage(b, leavesFrom(b, leaf).back(), leaf);
            break;
        case IndexDamage::RootSplitSecondLeafFirst: {
            const std::size_t first = pageAt(b, root) + layout.firstEntry;
            std::size_t split = 1;
            while (b[first + split] >= 0x10)
                ++split;
            b[pageAt(b, root) + layout.entryMask + split / 8] |= std::uint8_t(1 << split % 8);
            put32(b, pageAt(b, leavesFrom(b, leaf).at(1)) + layout.previousPage, 0);
            break;
        }
        case IndexDamage::WrongRow: {
            // The first two entries' row numbers swapped (they share the page, rows 0 and 1, and
            // have keys of one length).
            const std::size_t entry1 = pageAt(b, leaf) + layout.firstEntry +
                                       (firstEntryEnd(b, leaf) - layout.firstEntry) * 2 - b[prefixAt];
            std::swap(b[entry0 - 1], b[entry1 - 1]);
            break;
        }
        }

        auto opened = jet::Database::openBytes(b, u"");
        if (auto* e = jet::failure(opened)) {
            QCOMPARE(int(e->kind), int(jet::ErrorKind::Damaged));
            return;
        }
        auto& db = std::get<jet::Database>(opened);
        // An entry that leads to a deleted row or to a row of another value, the value's own or
        // its neighbour's: the row the index names is not where it says, which no scan sees, so
        // the look-ups of the first two values fail.
        const qsizetype contradicted =
            damage == IndexDamage::StaleEntry || damage == IndexDamage::WrongRow ? 2 : 0;
        for (const QString& value : subject.values) {
            db.setUseIndexes(false);
            auto scanned = lookUp(db, value);
            db.setUseIndexes(true);
            auto indexed = lookUp(db, value);
            if (subject.values.indexOf(value) < contradicted) {
                const jet::Error* e = jet::failure(indexed);
                QVERIFY2(e, qPrintable(value));
                QCOMPARE(int(e->kind), int(jet::ErrorKind::Damaged));
                QVERIFY2(QString::fromStdString(e->detail).contains(QStringLiteral("index page")), e->detail.c_str());
                continue;
            }
            // A scan that meets fewer rows than the definition counts (a row flagged deleted)
            // fails as Damaged for a value it does not find; the index then gives the intact
            // file's answer.
            if (const jet::Error* e = jet::failure(scanned);
                e && !jet::failure(indexed) && e->detail.find("rows are lost") != std::string::npos) {
                QCOMPARE(rowText(std::get<std::optional<jet::Row>>(indexed)),
                         intactAnswers.at(subject.values.indexOf(value)));
                continue;
            }
            QCOMPARE(int(jet::failure(indexed) ? jet::failure(indexed)->kind : jet::ErrorKind::None),
                     int(jet::failure(scanned) ? jet::failure(scanned)->kind : jet::ErrorKind::None));
            if (jet::failure(scanned))
                continue;
            const auto& a = std::get<std::optional<jet::Row>>(indexed);
            const auto& s = std::get<std::optional<jet::Row>>(scanned);
            QCOMPARE(bool(a), bool(s));
            for (std::size_t i = 0; a && i < a->size(); ++i)
                QCOMPARE(text(a->at(i)), text(s->at(i)));
        }
        std::size_t entries = 0;
        const jet::Error walked = db.forEachIndexEntry(
            info, index->name,
            [&](std::span<const std::uint8_t>, std::uint32_t, std::uint8_t) { return ++entries > 0; });
        QCOMPARE(int(walked.kind), int(walkFails ? jet::ErrorKind::Damaged : jet::ErrorKind::None));
    }

    // An encrypted .accdb file damaged or cut short: the pages after the header decrypt to
    // garbage or are not all there, and the reader says so rather than reading nonsense.
    void encryptedAccdb_data() {
        QTest::addColumn<int>("cut");    // bytes kept; 0: the whole file
        QTest::addColumn<int>("random"); // pages after the header overwritten with random bytes
        QTest::addColumn<int>("kind");
        const int page = int(jet::kPageSize);
        const int truncated = int(jet::ErrorKind::Truncated), damaged = int(jet::ErrorKind::Damaged);
        QTest::newRow("whole") << 0 << 0 << int(jet::ErrorKind::None);
        QTest::newRow("cut inside the masked header") << 100 << 0 << truncated;
        QTest::newRow("cut inside the encryption header") << 0x2A0 << 0 << truncated;
        QTest::newRow("header page only") << page << 0 << damaged;
        QTest::newRow("cut in the middle") << 10 * page + 1234 << 0 << damaged;
        QTest::newRow("last page cut short") << -100 << 0 << damaged;
        QTest::newRow("random catalog page") << 0 << 2 << damaged;
        QTest::newRow("random table definition") << 0 << 3 << damaged;
    }

    void encryptedAccdb() {
        QFETCH(int, cut);
        QFETCH(int, random);
        QFETCH(int, kind);
        QTemporaryDir dir;
        // Without an index, so that data pages end the file, as the truncations assume.
        const QString path = runMkdb(dir, QStringLiteral("base.accdb"),
                                     {"--format", "accdb", "--password", "password", "--index", "none", "--generate", "3000"}, {});
        QVERIFY(!path.isEmpty());
        FileBytes b = toBytes(readWholeFile(path));
        if (cut != 0)
            b.resize(cut > 0 ? std::size_t(cut) : b.size() + cut);
        if (random != 0) {
            QRandomGenerator rng(random);
            for (std::size_t i = 0; i < jet::kPageSize; ++i)
                b[std::size_t(random) * jet::kPageSize + i] = std::uint8_t(rng.bounded(256));
        }
        QCOMPARE(int(exercise(jet::Database::openBytes(b, u"password")).kind), kind);
    }

    // One byte of a written index changed, each way leaving keys in order and counts that
    // match: the look-up still gives the scan's answer.
    void oneIndexByte_data() {
        QTest::addColumn<zolvek::testsupport::IndexByte>("which");
        QTest::newRow("entry-mask bit cleared in a leaf") << zolvek::testsupport::IndexByte::MergedEntries;
        QTest::newRow("entry-mask bit set in the root") << zolvek::testsupport::IndexByte::RootMaskBit;
    }

    void oneIndexByte() {
        QFETCH(zolvek::testsupport::IndexByte, which);
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(dir, QStringLiteral("products.mdb"), {}, zolvek::testsupport::indexByteCsv(),
                                     &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        QVERIFY2(zolvek::testsupport::changeIndexByte(path, which, &error), qPrintable(error));
        auto opened = openPath(path);
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        const std::u16string wanted[] = {u"urun", u"satis"};
        for (const char16_t* value : {u"8699999999999", u"8690000000001", u"8690000000002", u"8690000000010",
                                      u"8690000001500", u"8690000003000", u"8690000004000"}) {
            db.setUseIndexes(false);
            const auto scanned = db.findFirst(u"urunler", u"barkod", value, wanted);
            db.setUseIndexes(true);
            const auto indexed = db.findFirst(u"urunler", u"barkod", value, wanted);
            QVERIFY(!jet::failure(scanned));
            const QString what = QString::fromStdU16String(value);
            if (const jet::Error* e = jet::failure(indexed)) {
                QVERIFY2(e->kind == jet::ErrorKind::Damaged, qPrintable(what));
                continue;
            }
            const auto& s = std::get<std::optional<jet::Row>>(scanned);
            const auto& a = std::get<std::optional<jet::Row>>(indexed);
            QVERIFY2(bool(a) == bool(s), qPrintable(what));
            for (std::size_t i = 0; a && i < a->size(); ++i)
                QCOMPARE(text(a->at(i)), text(s->at(i)));
        }
    }

    // A row changed under its index entry: the index names a row for the barcode that holds
    // another one, and the table holds the barcode nowhere. The table and its index contradict
    // each other, which is damage, not "not found".
    void indexContradictsTable_data() {
        QTest::addColumn<QString>("file"); // empty: a file zolvek-mkdb writes
        QTest::addColumn<bool>("unmapped"); // the row's page left out of the usage map, not its value changed
        QTest::newRow("written, the row holds another value") << QString() << false;
        QTest::newRow("Access 97, the row holds another value") << QStringLiteral("testIndexCodesV1997.mdb")
                                                                 << false;
        QTest::newRow("written, the row's page not the table's") << QString() << true;
    }

    void indexContradictsTable() {
        QFETCH(QString, file);
        QFETCH(bool, unmapped);
        QTemporaryDir dir;
        if (!file.isEmpty() && zolvek::testsupport::sharedTestFile(file).isEmpty())
            QSKIP("shared Jet test data not present");
        Fixture f = indexedFixture(dir, file);
        FileBytes& b = f.bytes;
        QVERIFY(!b.empty());
        const IndexedTable subject = indexedTable(file);
        const std::u16string value = subject.values[2].toStdU16String();
        // The row that the value's index entry names, and the value's first character in it.
        std::uint32_t dataPage = 0;
        std::uint16_t dataRow = 0;
        {
            auto intact = jet::Database::openBytes(b, u"");
            QVERIFY(!jet::failure(intact));
            auto& db = std::get<jet::Database>(intact);
            auto t = db.table(subject.table);
            QVERIFY(!jet::failure(t));
            const auto& info = std::get<jet::TableInfo>(t);
            const auto key = jet::textIndexKey(value, fileFormat(b).textKeys);
            QVERIFY(key);
            for (const auto& index : info.indexes)
                QVERIFY(!db.forEachIndexEntry(info, index.name, [&](auto entry, std::uint32_t page, std::uint8_t row) {
                    if (std::equal(entry.begin(), entry.end(), key->begin(), key->end())) {
                        dataPage = page;
                        dataRow = row;
                    }
                    return true;
                }));
        }
        QVERIFY(dataPage != 0);
        if (unmapped) {
            QVERIFY(f.usageMap != 0);
            QVERIFY(mapPage(b, f.usageMap, dataPage, false));
        } else {
            QVERIFY(spoilValue(b, dataPage, dataRow, value)); // a value no row holds
        }

        auto opened = jet::Database::openBytes(b, u"");
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        db.setUseIndexes(false);
        const auto scanned = db.findFirst(subject.table, subject.column, value, subject.wanted);
        if (unmapped) {
            // The scan meets fewer rows than the definition counts: it fails too.
            QVERIFY(jet::failure(scanned));
            QCOMPARE(int(jet::failure(scanned)->kind), int(jet::ErrorKind::Damaged));
        } else {
            QVERIFY(!jet::failure(scanned));
            QVERIFY(!std::get<std::optional<jet::Row>>(scanned));
        }
        db.setUseIndexes(true);
        const auto indexed = db.findFirst(subject.table, subject.column, value, subject.wanted);
        const jet::Error* e = jet::failure(indexed);
        QVERIFY2(e, "table and index contradict each other, and the look-up did not fail");
        QCOMPARE(int(e->kind), int(jet::ErrorKind::Damaged));
        QCOMPARE(e->page, dataPage);
        QVERIFY2(QString::fromStdString(e->detail).contains(QStringLiteral("index page")), e->detail.c_str());
    }

    void truthOrFailure_data() {
        QTest::addColumn<QString>("form"); // jet4, jet3, accdb, aes or a shared Access file
        QTest::addColumn<Fault>("fault");
        const std::pair<const char*, Fault> clearFaults[] = {
            {"F1 entry past the end", Fault::EntryPastEnd},
            {"F2 page zeroed", Fault::PageZeroed},
            {"F2 page of another table", Fault::OwnerChanged},
            {"F3 page type changed", Fault::TypeChanged},
            {"F3 row count lowered", Fault::RowCountLowered},
            {"F3 page swapped with an index leaf", Fault::SwappedWithIndex},
            {"F5 barcode garbled", Fault::BarcodeGarbled},
        };
        const std::pair<const char*, Fault> definitionFaults[] = {
            {"F6 price read as a Long", Fault::PriceAsLong},
            {"F6 fixed offset past the row", Fault::FixedPastRow},
            {"F6 column number repeated", Fault::NumberRepeated},
        };
        for (const char* form : {"jet4", "jet3", "accdb"}) {
            for (const auto& [what, fault] : clearFaults)
                QTest::addRow("%s, %s", form, what) << QString::fromLatin1(form) << fault;
            for (const auto& [what, fault] : definitionFaults)
                QTest::addRow("%s, %s", form, what) << QString::fromLatin1(form) << fault;
        }
        QTest::newRow("accdb, F6 name flagged calculated")
            << QStringLiteral("accdb") << Fault::CalculatedFlag;
        // Encrypted pages: damage as a disk or a copy leaves it, on the stored bytes.
        for (const auto& [what, fault] :
             {std::pair{"F2 page zeroed", Fault::PageZeroed},
              std::pair{"F2 block garbled", Fault::BlockGarbled},
              std::pair{"F3 page swapped with an index leaf", Fault::SwappedWithIndex},
              std::pair{"F6 definition garbled", Fault::DefinitionGarbled}})
            QTest::addRow("AES accdb, %s", what) << QStringLiteral("aes") << fault;
        for (const auto& [what, fault] : clearFaults) {
            QTest::addRow("Access 97, %s", what) << QStringLiteral("testIndexCodesV1997.mdb") << fault;
            QTest::addRow("Access 2000 password file, %s", what)
                << QStringLiteral("access2000-password.mdb") << fault;
        }
    }

    // Damage under the look-up of a value whose first row it hits: each look-up gives the
    // intact file's answer (the truth) or fails; never another row, never a false "none".
    void truthOrFailure() {
        QFETCH(QString, form);
        QFETCH(Fault, fault);
        QTemporaryDir dir;
        TruthSubject s;
        if (form.endsWith(QLatin1String(".mdb"))) {
            if (zolvek::testsupport::sharedTestFile(form).isEmpty())
                QSKIP("shared Jet test data not present");
            s = accessSubject(form);
        } else {
            const QStringList args = form == QLatin1String("jet4")   ? QStringList{}
                                     : form == QLatin1String("jet3") ? QStringList{"--format", "jet3"}
                                                                     : QStringList{"--format", "accdb"};
            s = writtenSubject(dir, args,
                               form == QLatin1String("aes") ? QStringLiteral("parola") : QString());
        }
        QVERIFY(!s.clear.empty() && s.bytes.size() == s.clear.size());

        // The truth, and where the first row of values[0] and the index lie, from the intact file.
        auto intact = jet::Database::openBytes(s.bytes, s.password);
        QVERIFY(!jet::failure(intact));
        auto& db = std::get<jet::Database>(intact);
        QStringList truth;
        for (const auto& v : s.values) {
            const auto r = db.findFirst(s.table, s.column, v, s.wanted);
            QVERIFY2(!db.lastRoute().index.empty(), db.lastRoute().scanReason.c_str());
            truth << answerText(r);
        }
        QVERIFY(truth.front() != QLatin1String("<none>") && truth.back() == QLatin1String("<none>"));
        auto t = db.table(s.table);
        QVERIFY(!jet::failure(t));
        const jet::TableInfo info = std::get<jet::TableInfo>(t);
        const auto index =
            std::find_if(info.indexes.begin(), info.indexes.end(), [&](const jet::IndexInfo& i) {
                return !i.columns.empty() && i.columns.front() == jet::findColumn(info, s.column)->number;
            });
        QVERIFY(index != info.indexes.end());
        std::uint32_t page = 0, row = 0;
        const KeyKind keyType =
            jet::findColumn(info, s.column)->type == jet::ColumnType::Long ? KeyKind::Long : KeyKind::Text;
        const auto key = keyType == KeyKind::Long
                             ? std::optional(jet::longIndexKey(
                                   std::stoi(std::string(s.values.front().begin(), s.values.front().end()))))
                             : jet::textIndexKey(s.values.front(), fileFormat(s.clear).textKeys);
        QVERIFY(!db.forEachIndexEntry(info, index->name, [&](auto k, std::uint32_t p, std::uint8_t r) {
            if (std::equal(k.begin(), k.end(), key->begin(), key->end()) &&
                (page == 0 || p < page || (p == page && r < row))) {
                page = p;
                row = r;
            }
            return true;
        }));
        QVERIFY(page != 0);
        const jet::Format& format = fileFormat(s.clear);
        const std::size_t pageSize = format.pageSize;
        const std::size_t pageStart = std::size_t(page) * pageSize;
        const std::uint32_t leaf = firstLeaf(s.clear, index->rootPage);
        const auto column = [&](const std::u16string& name) {
            return std::size_t(jet::findColumn(info, name) - info.columns.data());
        };

        FileBytes& b = s.bytes;
        switch (fault) {
        case Fault::EntryPastEnd: {
            // The entry's 4-byte pointer, big endian, on the index's leaves.
            const std::uint8_t pointer[4] = {std::uint8_t(page >> 16), std::uint8_t(page >> 8),
                                             std::uint8_t(page), std::uint8_t(row)};
            std::size_t hits = 0;
            for (std::uint32_t p : leavesFrom(b, leaf)) {
                const auto from = b.begin() + std::ptrdiff_t(pageAt(b, p) + indexLayout(b).firstEntry);
                const auto to = b.begin() + std::ptrdiff_t(pageAt(b, p + 1));
                for (auto at = std::search(from, to, pointer, pointer + 4); at != to;
                     at = std::search(at + 1, to, pointer, pointer + 4)) {
                    putBigEndian32(b, std::size_t(at - b.begin()), 0x00FFF000u | row);
                    ++hits;
                }
            }
            QCOMPARE(hits, std::size_t(1));
            break;
        }
        case Fault::PageZeroed:
            std::fill_n(b.begin() + std::ptrdiff_t(pageStart), pageSize, 0);
            break;
        case Fault::OwnerChanged:
            put32(b, pageStart + jet::data_page::kTablePage, jet::kCatalogPage);
            break;
        case Fault::BlockGarbled:
            b[rowStart(s.clear, page, std::uint16_t(row)) + 3] ^= 0x10;
            break;
        case Fault::TypeChanged:
            b[pageStart] = std::uint8_t(jet::PageType::UsageMap);
            break;
        case Fault::RowCountLowered:
            b[pageStart + format.dataPage.rowCount] = std::uint8_t(row);
            b[pageStart + format.dataPage.rowCount + 1] = 0;
            break;
        case Fault::SwappedWithIndex:
            std::swap_ranges(b.begin() + std::ptrdiff_t(pageStart),
                             b.begin() + std::ptrdiff_t(pageStart + pageSize),
                             b.begin() + std::ptrdiff_t(pageAt(b, leaf)));
            break;
        case Fault::BarcodeGarbled: {
            // The last '1' of the value's text ('1' to '!' is one bit: 0x31 to 0x21), or its
            // first character; a Long's low byte.
            const std::u16string& v = s.values.front();
            const std::size_t charSize = format.textKeys == jet::TextKeyLayout::Jet3 ? 1 : 2;
            std::size_t at = v.rfind(u'1') != std::u16string::npos ? v.rfind(u'1') * charSize : 0;
            std::vector<std::uint8_t> stored;
            if (keyType == KeyKind::Long) {
                stored = {std::uint8_t(std::stoi(std::string(v.begin(), v.end()))), 0, 0, 0};
                at = 0;
            } else {
                for (char16_t c : v) {
                    stored.push_back(std::uint8_t(c));
                    if (charSize == 2)
                        stored.push_back(0);
                }
            }
            const auto from = b.begin() + std::ptrdiff_t(rowStart(b, page, std::uint16_t(row)));
            const auto found = std::search(from, b.begin() + std::ptrdiff_t(pageStart + pageSize),
                                           stored.begin(), stored.end());
            QVERIFY(found != b.begin() + std::ptrdiff_t(pageStart + pageSize));
            found[std::ptrdiff_t(at)] ^= 0x10;
            break;
        }
        case Fault::PriceAsLong:
            b[descriptorAt(b, info.definitionPage, column(s.price)) + format.column.type] =
                std::uint8_t(jet::ColumnType::Long);
            break;
        case Fault::FixedPastRow: {
            const std::size_t at =
                descriptorAt(b, info.definitionPage, column(s.price)) + format.column.fixedOffset;
            b[at] ^= 0x40;
            break;
        }
        case Fault::NumberRepeated: {
            const std::size_t name =
                descriptorAt(b, info.definitionPage, column(s.wanted.front())) + format.column.number;
            const std::size_t barcode =
                descriptorAt(b, info.definitionPage, column(s.column)) + format.column.number;
            b[name] = b[barcode];
            b[name + 1] = b[barcode + 1];
            break;
        }
        case Fault::CalculatedFlag:
            b[descriptorAt(b, info.definitionPage, column(s.wanted.front())) + format.column.miscFlags] |=
                jet::column::kMiscCalculated;
            break;
        case Fault::DefinitionGarbled:
            b[descriptorAt(s.clear, info.definitionPage, column(s.price)) + format.column.type] ^= 0x02;
            break;
        }

        auto opened = jet::Database::openBytes(b, s.password);
        if (jet::failure(opened))
            return; // a clean failure
        auto& damaged = std::get<jet::Database>(opened);
        int failed = 0;
        for (std::size_t i = 0; i < s.values.size(); ++i) {
            const QString answer = answerText(damaged.findFirst(s.table, s.column, s.values[i], s.wanted));
            failed += answer == QLatin1String("failed");
            if (answer != QLatin1String("failed"))
                QCOMPARE(answer, truth[qsizetype(i)]);
        }
        // The damage hits the first value's row or every row: its look-up cannot give the truth.
        QVERIFY(failed > 0 || fault == Fault::EntryPastEnd);
    }

    // Inputs the fuzzer found, kept with the outcome they must have.
    void fuzzRegressions_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty input") << "empty-input.bin" << int(jet::ErrorKind::NotJet);
    }

    void fuzzRegressions() {
        QFETCH(QString, file);
        QFETCH(int, kind);
        const QString path = QStringLiteral(ZOLVEK_JET_REGRESSION_DIR "/") + file;
        QVERIFY(QFile::exists(path));
        QCOMPARE(int(exercise(jet::Database::openBytes(toBytes(readWholeFile(path)), u"password")).kind),
                 kind);
    }

    // Inputs on which the fuzzer found the index's answer other than the scan's.
    void fuzzAnswerRegressions_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("barcode");
        // A leaf entry garbled into a high key just after the wanted one, its row's value
        // without known codes, and the entry of 0000000000007 after it, out of order.
        QTest::newRow("garbled entry hides the rest of its leaf")
            << "garbled-entry-hides-its-leaf.mdb" << "0000000000007";
        // The index's only leaf emptied, the table's definition still counting its 40 rows: the
        // index names no entry to bracket the wanted key, and no neighbour to check.
        QTest::newRow("an empty index over a full table")
            << "empty-index-of-a-full-table.mdb" << "0000000000007";
        QTest::newRow("an empty index over a full table, .accdb")
            << "empty-index-of-a-full-table.accdb" << "0000000000007";
        // Access 97: the last leaf's entry mask ends its entries at 0000000000027 while its free
        // space says they run on 91 bytes further, the table's counts still 40 rows: a miss for
        // the 13 entries the mask lost was believed.
        QTest::newRow("the last entries lost from a leaf's mask")
            << "last-entries-lost-from-the-mask.mdb" << "0000000000030";
    }

    void fuzzAnswerRegressions() {
        QFETCH(QString, file);
        QFETCH(QString, barcode);
        auto opened = jet::Database::openBytes(
            toBytes(readWholeFile(QStringLiteral(ZOLVEK_JET_REGRESSION_DIR "/") + file)), u"");
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        const std::u16string wanted[] = {u"urun", u"satis"};
        db.setUseIndexes(false);
        const auto scanned = db.findFirst(u"urunler", u"barkod", barcode.toStdU16String(), wanted);
        db.setUseIndexes(true);
        const auto indexed = db.findFirst(u"urunler", u"barkod", barcode.toStdU16String(), wanted);
        QVERIFY(!jet::failure(scanned));
        QVERIFY(std::get<std::optional<jet::Row>>(scanned));
        if (jet::failure(indexed))
            return; // a clean failure
        const auto& a = std::get<std::optional<jet::Row>>(indexed);
        QVERIFY2(a, db.lastRoute().index.empty() ? "scanned" : "a false miss through the index");
        QCOMPARE(text(a->at(0)), text(std::get<std::optional<jet::Row>>(scanned)->at(0)));
    }
};

QTEST_GUILESS_MAIN(DamagedFiles)
#include "tst_damaged_files.moc"
