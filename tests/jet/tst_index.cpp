// Indexes of files made by Access: the keys our encoding gives for the rows' values are the keys
// Access stored, and a look-up through an index answers as the scan does.

#include "jet/index/index_key.h"
#include "jet_open.h"
#include "sharedtestdata.h"

#include <QtTest>
#include <algorithm>
#include <map>

using namespace jettest;

namespace {

struct SharedFile {
    const char* name;
    const char* password;
};

// Every file of the shared folder whose tables have indexes: Jet 4.0, then Access 97.
constexpr SharedFile kFiles[] = {
    {"fixedText.mdb", ""},
    {"indexTest.mdb", ""},
    {"indexTestV2003.mdb", ""},
    {"access2000-test.mdb", ""},
    {"testIndexPropertiesV2000.mdb", ""},
    {"indexCursorTestV2000.mdb", ""},
    {"bigIndexTestV2000.mdb", ""},
    {"bigIndexTestV2003.mdb", ""},
    {"access2000-plain.mdb", ""},
    {"overflowTestV2000.mdb", ""},
    {"compIndexTestV2000.mdb", ""},
    {"access2000-password.mdb", "password"},
    {"access2003-password.mdb", "password"},
    {"access-encoded.mdb", ""},
    {"indexTestV1997.mdb", ""},
    {"compIndexTestV1997.mdb", ""},
    {"testIndexCodesV1997.mdb", ""},
    {"testV1997.mdb", ""},
    {"delColTestV1997.mdb", ""},
    {"overflowTestV1997.mdb", ""},
    {"jet3-encoded.mdb", ""},
    {"indexTestV2007.accdb", ""},
    {"indexTestV2010.accdb", ""},
    {"testIndexPropertiesV2010.accdb", ""},
    {"bigIndexTestV2010.accdb", ""},
    {"overflowTestV2010.accdb", ""},
    {"testV2007.accdb", ""},
    {"testV2010.accdb", ""},
    {"complexDataTestV2010.accdb", ""},
    {"db2007-enc.accdb", "Test123"},
    {"db2007-oldenc.accdb", "Test123"},
    {"db2013-enc.accdb", "1234"},
    {"db-nonstandard.accdb", "password"},
};

void addFiles() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    for (const SharedFile& f : kFiles)
        QTest::newRow(f.name) << QString::fromLatin1(f.name) << QString::fromLatin1(f.password);
}

const jet::ColumnInfo* columnByNumber(const jet::TableInfo& t, std::uint16_t number) {
    for (const auto& c : t.columns)
        if (c.number == number)
            return &c;
    return nullptr;
}

// Every table of the file, the system tables too (their indexes hold the most text).
std::vector<jet::TableInfo> allTables(jet::Database& db) {
    std::vector<jet::TableInfo> out;
    auto names = db.tableNames();
    if (jet::failure(names))
        return out;
    std::vector<std::u16string> list = std::get<std::vector<std::u16string>>(names);
    list.push_back(u"MSysObjects");
    for (const auto& n : list) {
        auto t = db.table(n);
        if (auto* info = std::get_if<jet::TableInfo>(&t))
            out.push_back(std::move(*info));
    }
    return out;
}

// The column key our encoding gives a value, when it knows every character.
std::optional<jet::IndexKey> keyOf(const jet::Value& v, jet::ColumnType type, jet::TextKeyLayout layout) {
    if (v.isNull())
        return jet::nullIndexKey();
    if (type == jet::ColumnType::Text)
        return jet::textIndexKey(v.text, layout);
    if (type == jet::ColumnType::Long)
        return jet::longIndexKey(std::stoi(v.exact));
    return std::nullopt;
}

QString hex(const jet::IndexKey& k) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(k.data()), qsizetype(k.size())).toHex());
}

// The indexes whose first column is one of the table's columns, with the table's rows.
struct IndexedColumn {
    const jet::TableInfo& table;
    const std::vector<jet::Row>& rows;
    const jet::IndexInfo& index;
    const jet::ColumnInfo& column;
    std::size_t position; // of the column in the rows
};

template <typename Visit> void forEachIndexedColumn(jet::Database& db, Visit visit) {
    for (const auto& t : allTables(db)) {
        const auto rows = allRows(db, QString::fromStdU16String(t.name));
        for (const auto& index : t.indexes) {
            if (!index.backed || index.columns.empty())
                continue;
            if (const jet::ColumnInfo* c = columnByNumber(t, index.columns.front()))
                visit(IndexedColumn{t, rows, index, *c, std::size_t(c - t.columns.data())});
        }
    }
}

} // namespace

// Opens the file of the test's data row, or skips when the shared folder is absent.
#define OPEN_FETCHED_FILE(db)                                                                                \
    QFETCH(QString, file);                                                                                   \
    QFETCH(QString, password);                                                                               \
    const QString path = file.endsWith(QLatin1String(".accdb")) ? zolvek::testsupport::sharedAccdbFile(file) \
                                                                : zolvek::testsupport::sharedTestFile(file);     \
    if (path.isEmpty())                                                                                      \
        QSKIP("shared Jet test data not present");                                                           \
    auto opened = openPath(path, password);                                                                  \
    QVERIFY(!jet::failure(opened));                                                                          \
    auto& db = std::get<jet::Database>(opened)

class AccessIndexes : public QObject {
    Q_OBJECT

private slots:
    void storedKeysAreOurKeys_data() { addFiles(); }

    // For every index whose first column is text or Long: each row's value, where every character
    // has a known code, encodes to a key that the index holds, once per row.
    void storedKeysAreOurKeys() {
        OPEN_FETCHED_FILE(db);
        int compared = 0;
        forEachIndexedColumn(db, [&](const IndexedColumn& x) {
            std::map<jet::IndexKey, int> stored; // every leading part of every key, counted
            std::size_t entries = 0;
            const jet::Error e = db.forEachIndexEntry(
                x.table, x.index.name, [&](std::span<const std::uint8_t> key, std::uint32_t, std::uint8_t) {
                    ++entries;
                    for (std::size_t n = 1; n <= key.size(); ++n)
                        ++stored[jet::IndexKey(key.begin(), key.begin() + std::ptrdiff_t(n))];
                    return true;
                });
            QVERIFY2(!e, e.detail.c_str());
            std::size_t nulls = 0;
            std::map<jet::IndexKey, int> expected;
            for (const auto& r : x.rows) {
                const jet::Value& v = r[x.position];
                nulls += v.isNull();
                if (v.isNull() && x.index.ignoreNulls)
                    continue;
                // The "General" sort order of Access 2010 and later (version 1) stores other
                // keys (testV2010's B holds 7f4c... where ours is 7f4a...): the look-up scans
                // such columns, and their keys are not ours to compare.
                if (x.column.type == jet::ColumnType::Text && x.column.sortOrderVersion != 0)
                    continue;
                auto key = keyOf(v, x.column.type, jet::formatOf(db.header().version)->textKeys);
                if (!key)
                    continue;
                if (!x.index.ascending.front())
                    key = jet::descendingKey(*key);
                ++expected[*key];
            }
            // An index that ignores nulls leaves out the rows whose key columns are all null.
            if (!x.index.ignoreNulls)
                QCOMPARE(entries, x.rows.size());
            else if (x.index.columns.size() == 1)
                QCOMPARE(entries, x.rows.size() - nulls);
            for (const auto& [key, count] : expected) {
                QVERIFY2(stored[key] >= count,
                         qPrintable(QStringLiteral("%1 %2 %3: key %4 missing")
                                        .arg(file, QString::fromStdU16String(x.table.name),
                                             QString::fromStdU16String(x.index.name), hex(key))));
                compared += count;
            }
        });
        QVERIFY(compared > 0);
    }

    void lookUpsAnswerAsTheScan_data() { addFiles(); }

    // Every value of every indexed text or Long column, in other letter case, with leading zeros
    // and with a character more or less at either end: the look-up gives the scan's row, and goes through an
    // index.
    void lookUpsAnswerAsTheScan() {
        OPEN_FETCHED_FILE(db);
        int throughIndex = 0;
        forEachIndexedColumn(db, [&](const IndexedColumn& x) {
            if (x.column.type != jet::ColumnType::Text && x.column.type != jet::ColumnType::Long)
                return;
            std::vector<std::u16string> wanted;
            for (const auto& c : x.table.columns)
                wanted.push_back(c.name);
            QStringList values = {QStringLiteral("0"), QStringLiteral("zz9"), QStringLiteral("77")};
            for (const auto& r : x.rows) {
                if (r[x.position].isNull())
                    continue;
                const QString v = text(r[x.position]);
                values << v << v.toUpper() << v.toLower() << v + QLatin1Char('0') << v.left(v.size() - 1)
                       << QLatin1Char('a') + v << v.mid(1);
                if (x.column.type == jet::ColumnType::Long)
                    values << QStringLiteral("00") + v;
            }
            for (const QString& v : values) {
                const std::u16string value = v.toStdU16String();
                db.setUseIndexes(false);
                auto scanned = db.findFirst(x.table.name, x.column.name, value, wanted);
                db.setUseIndexes(true);
                auto indexed = db.findFirst(x.table.name, x.column.name, value, wanted);
                throughIndex += !db.lastRoute().index.empty();
                QCOMPARE(bool(jet::failure(indexed)), bool(jet::failure(scanned)));
                if (jet::failure(scanned))
                    continue;
                QCOMPARE(rowText(std::get<std::optional<jet::Row>>(indexed)),
                         rowText(std::get<std::optional<jet::Row>>(scanned)));
            }
        });
        QVERIFY(throughIndex > 0);
    }

    // "-1" has the sort codes of "1" and marks after them: a look-up of 1 passes over it through
    // the index and finds nothing, as the scan does.
    void otherValuesWithTheSameCodes() {
        const QString path = zolvek::testsupport::sharedTestFile(QStringLiteral("fixedText.mdb"));
        if (path.isEmpty())
            QSKIP("shared Jet test data not present");
        auto opened = openPath(path);
        QVERIFY(!jet::failure(opened));
        auto& db = std::get<jet::Database>(opened);
        const std::u16string wanted[] = {u"c_user_name"};
        for (const auto& [value, found] : {std::pair{u"1", false}, std::pair{u"-1", true}}) {
            auto r = db.findFirst(u"users", u"c_user_session", value, wanted);
            QVERIFY(!jet::failure(r));
            QCOMPARE(bool(std::get<std::optional<jet::Row>>(r)), found);
            QCOMPARE(db.lastRoute().index.empty(), found); // "-1" holds a character without a known code
        }
    }
};

QTEST_GUILESS_MAIN(AccessIndexes)
#include "tst_index.moc"
