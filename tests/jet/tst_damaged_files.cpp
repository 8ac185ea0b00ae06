// Damaged, truncated and foreign files: every operation returns a failure kind, nothing
// crashes, nothing loops. Runs under AddressSanitizer and UndefinedBehaviorSanitizer too.

#include "jet_open.h"
#include "mkdb_run.h"
#include "page_patch.h"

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
    AceSignature,   // the signature and version byte of an .accdb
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

// Sets the bit of page in the inline usage map row that mapPointer names.
bool mapPage(FileBytes& b, std::uint32_t mapPointer, std::uint32_t page) {
    const std::size_t map = rowStart(b, mapPointer >> 8, std::uint16_t(mapPointer & 0xFF));
    const std::uint32_t bit = page - get32(b, map + jet::usage_map::kInlineStartPage);
    if (b[map + jet::usage_map::kType] != jet::usage_map::kInline ||
        bit >= jet::usage_map::kInlineBitmapSize * 8)
        return false;
    b[map + jet::usage_map::kInlineBitmap + bit / 8] |= std::uint8_t(1 << bit % 8);
    return true;
}

// Adds a page to the end of the file and to the table's usage map; returns its number.
std::uint32_t addMappedPage(Fixture& f, ExtraPage kind, std::uint32_t dataPage) {
    FileBytes& b = f.bytes;
    const auto added = std::uint32_t(b.size() / 4096);
    const std::uint32_t copied = kind == CatalogDefinition ? jet::kCatalogPage : dataPage;
    const FileBytes page(b.begin() + std::ptrdiff_t(copied) * 4096,
                         b.begin() + std::ptrdiff_t(copied + 1) * 4096);
    b.insert(b.end(), page.begin(), page.end());
    const std::size_t owner = std::size_t(added) * 4096 + jet::data_page::kTablePage;
    switch (kind) {
    case RandomExtra:
        randomize(b, std::size_t(added) * 4096, b.size(), 17);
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

} // namespace

Q_DECLARE_METATYPE(Damage)

class DamagedFiles : public QObject {
    Q_OBJECT

private slots:
    void failureKind_data() {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("kind");
        const int notFound = int(jet::ErrorKind::NotFound), notJet = int(jet::ErrorKind::NotJet);
        const int damaged = int(jet::ErrorKind::Damaged);
        QTest::newRow("missing") << Damage::Missing << 0 << notFound;
        QTest::newRow("a folder") << Damage::Folder << 0 << int(jet::ErrorKind::NotAFile);
        QTest::newRow("a device") << Damage::Device << 0 << int(jet::ErrorKind::NotAFile);
        QTest::newRow("empty") << Damage::Empty << 0 << notJet;
        const int truncated = int(jet::ErrorKind::Truncated);
        QTest::newRow("truncated inside the masked header fields") << Damage::TruncateTo << 100 << truncated;
        QTest::newRow("truncated inside the header page") << Damage::TruncateTo << 3000 << truncated;
        QTest::newRow("header page only") << Damage::TruncateTo << 4096 << damaged;
        QTest::newRow("catalog page only") << Damage::TruncateTo << 3 * 4096 << damaged;
        QTest::newRow("truncated in the middle") << Damage::TruncateTo << 40 * 4096 + 1234 << damaged;
        QTest::newRow("last page cut short") << Damage::TruncateTo << -100 << damaged;
        QTest::newRow("not a Jet file") << Damage::TextFile << 0 << notJet;
        QTest::newRow("random bytes") << Damage::RandomBytes << 0 << notJet;
        QTest::newRow("random pages after the header") << Damage::RandomAfterHeader << 0 << damaged;
        QTest::newRow("Jet 3 version") << Damage::Version << 0 << int(jet::ErrorKind::Jet3);
        QTest::newRow("Access 2007 version") << Damage::Version << 2 << int(jet::ErrorKind::NewerFormat);
        QTest::newRow("Access 2007 signature")
            << Damage::AceSignature << 0 << int(jet::ErrorKind::NewerFormat);
        QTest::newRow("catalog page overwritten") << Damage::ZeroPage << 2 << damaged;
        QTest::newRow("table definition overwritten") << Damage::ZeroPage << -1 << damaged;
        QTest::newRow("usage map page overwritten") << Damage::ZeroPage << 1 << damaged;
        QTest::newRow("row area overwritten") << Damage::RandomRows << 0 << damaged;
        QTest::newRow("first data page zeroed") << Damage::ZeroPage << -2 << damaged;
        QTest::newRow("data page overwritten") << Damage::RandomPage << 0 << damaged;
        QTest::newRow("data page overwritten but its type") << Damage::RandomPage << 1 << damaged;
        QTest::newRow("data page overwritten but its type bytes") << Damage::RandomPage << 2 << damaged;
        const int none = int(jet::ErrorKind::None);
        QTest::newRow("usage map names random bytes") << Damage::MapExtraPage << int(RandomExtra) << damaged;
        QTest::newRow("usage map names a data page of no table")
            << Damage::MapExtraPage << int(DataOfNoTable) << damaged;
        // Pages Jet writes for something else are passed over, the table's own rows read as ever.
        QTest::newRow("usage map names another table's definition")
            << Damage::MapExtraPage << int(CatalogDefinition) << none;
        QTest::newRow("usage map names another table's data page")
            << Damage::MapExtraPage << int(OtherTablesData) << none;
        QTest::newRow("usage map names a long-value page") << Damage::MapExtraPage << int(LongValues) << none;
        QTest::newRow("catalog definition chain loops") << Damage::DefinitionLoop << 2 << damaged;
        QTest::newRow("table definition chain loops") << Damage::DefinitionLoop << 0 << damaged;
        QTest::newRow("overflow rows loop") << Damage::OverflowLoop << 0 << damaged;
        QTest::newRow("overflow row points past the end") << Damage::OverflowOutside << 0 << damaged;
        QTest::newRow("row count too large") << Damage::RowCountHuge << 0 << damaged;
        QTest::newRow("column count too large") << Damage::ColumnCountHuge << 0 << damaged;
        QTest::newRow("memo chain loops") << Damage::MemoChainLoop << 0 << damaged;
    }

    void failureKind() {
        QFETCH(Damage, damage);
        QFETCH(int, parameter);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const bool memo = damage == Damage::MemoChainLoop;
        const QString longName = QString(QStringLiteral("Uzun ürün adı ")).repeated(1500);
        // Without an index, so that data pages end the file, as the truncations assume.
        Fixture f = memo ? writtenFile(dir, {"--index", "none", "--name-type", "memo"},
                                       QStringLiteral("barkod;urun;satis\nM;%1;1\n").arg(longName))
                         : writtenFile(dir, {"--index", "none", "--generate", "3000"}, QString());
        QVERIFY(f.bytes.size() > 40 * 4096 || memo);
        QVERIFY(f.definitionPage != 0);
        FileBytes& b = f.bytes;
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
            randomize(b, 4096, b.size(), 11);
            break;
        case Damage::Version:
            b[0x14] = std::uint8_t(parameter);
            break;
        case Damage::AceSignature:
            std::copy_n("Standard ACE DB", 15, b.begin() + 4);
            b[0x14] = 0x02;
            break;
        case Damage::ZeroPage: {
            const std::uint32_t p = parameter == -1   ? f.definitionPage
                                    : parameter == -2 ? first
                                                      : std::uint32_t(parameter);
            std::fill_n(b.begin() + std::ptrdiff_t(p) * 4096, 4096, 0);
            faultAt = p;
            break;
        }
        case Damage::RandomPage:
            randomize(b, std::size_t(middle) * 4096 + std::size_t(parameter), std::size_t(middle + 1) * 4096,
                      19);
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
            randomize(b, std::size_t(first) * 4096 + 12, std::size_t(first + 1) * 4096, 13);
            break;
        case Damage::DefinitionLoop: {
            const std::uint32_t p = parameter == 2 ? 2 : f.definitionPage;
            put32(b, std::size_t(p) * 4096 + jet::tdef::kNextPage, p);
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
            b[std::size_t(first) * 4096 + jet::data_page::kRowCount] = 0xFF;
            b[std::size_t(first) * 4096 + jet::data_page::kRowCount + 1] = 0xFF;
            break;
        case Damage::ColumnCountHuge:
            b[std::size_t(f.definitionPage) * 4096 + jet::tdef::kColumnCount] = 0xFF;
            b[std::size_t(f.definitionPage) * 4096 + jet::tdef::kColumnCount + 1] = 0xFF;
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
};

QTEST_GUILESS_MAIN(DamagedFiles)
#include "tst_damaged_files.moc"
