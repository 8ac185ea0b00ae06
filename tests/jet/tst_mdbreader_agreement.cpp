// Our reader against the independent reader mdb-reader (npm, run by node) on the Access 2007
// and later files: every table, column, row count and value. mdb-reader is known to be wrong or
// silent on a few things, each passed over here and checked against the file's own content in
// tst_accdb: calculated columns (it returns them wrapped), complex columns and Date/Time
// Extended (it cannot read them), dates before 1899-12-30 with a time of day (it puts them on
// the wrong day), and the encrypted files other than agile AES-256 (it fails on them).

#include "jet_open.h"
#include "mkdb_run.h"
#include "sharedtestdata.h"

#include <QtTest>

#include <cmath>

using namespace jettest;

namespace {

// node's working directory, and the folder where dump.mjs and the installed package are looked
// for.
const QString kDir = QStringLiteral(ZOLVEK_MDBREADER_DIR);

bool oracleInstalled() {
    return QFileInfo(QStringLiteral(ZOLVEK_NODE_PROGRAM)).isExecutable() &&
           QFileInfo(kDir + QStringLiteral("/node_modules/mdb-reader/package.json")).isFile();
}

// Runs dump.mjs under node and parses what it prints as one JSON object. Output that is no JSON
// object gives an empty one, which compare sees as a file without tables, since it holds no
// "error" either.
QJsonObject theirs(const QString& path, const QString& password) {
    QProcess node;
    node.setWorkingDirectory(kDir);
    QStringList arguments{kDir + QStringLiteral("/dump.mjs"), path};
    if (!password.isEmpty())
        arguments << password;
    node.start(QStringLiteral(ZOLVEK_NODE_PROGRAM), arguments);
    // Two minutes at most. This is also false when node never started; QProcess's destructor ends
    // a node still running.
    if (!node.waitForFinished(120000))
        return {};
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

// Two lower-case digits a byte, so {0x0A, 0xFF} gives "0aff"; no bytes give an empty string.
QString hex(const std::vector<std::uint8_t>& bytes) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex());
}

// Empty when both agree on the value (or mdb-reader is known not to read it), else the difference.
QString disagreement(const jet::Value& ours, const jet::ColumnInfo& column, const QJsonValue& value) {
    using Kind = jet::Value::Kind;
    // This comes before the null checks, so a calculated column passes whatever either side holds.
    if (column.calculated || ours.kind == Kind::ComplexKey || ours.kind == Kind::DateTimeExtended)
        return {};
    // toString gives an empty string for anything but a JSON string, so null and "" look alike in
    // t; the null checks below ask value itself.
    const QString t = value.toString();
    const auto differ = [&](const QString& mine) {
        return mine == t ? QString() : QStringLiteral("\"%1\" against \"%2\"").arg(mine, t);
    };
    if (ours.isNull())
        return value.isNull() ? QString() : QStringLiteral("null against \"%1\"").arg(t);
    if (value.isNull())
        return QStringLiteral("\"%1\" against null").arg(text(ours));
    switch (ours.kind) {
    case Kind::Text:
    case Kind::Exact:
        return differ(text(ours));
    case Kind::Boolean:
        return differ(ours.boolean ? QStringLiteral("true") : QStringLiteral("false"));
    case Kind::Double: {
        const double d = t.toDouble();
        // Relative above 1, absolute below: for 250.5 a Single may be off by about 0.00025, a
        // Double by about 2.5e-13, and for 0.01 the bounds are 1e-6 and 1e-15. Outside them equal
        // texts still agree, which also settles NaN, as it fails every <=.
        const double tolerance = column.type == jet::ColumnType::Single ? 1e-6 : 1e-15;
        return std::fabs(d - ours.number) <= tolerance * std::max(1.0, std::fabs(d)) ? QString() : differ(text(ours));
    }
    case Kind::DateTime:
        // The number counts days from 1899-12-30, its fraction being the time: -1.25 is passed
        // over, while -2.0 and 0.5 are compared.
        if (ours.number < 0 && ours.number != std::trunc(ours.number))
            return {}; // before 1899-12-30 with a time of day: mdb-reader's day is wrong
        // 19 characters are a date and time to the second: 10 for the date, 1 between, 8 for the
        // time. Anything after them is ignored.
        return text(ours) == t.left(19) ? QString() : differ(text(ours));
    case Kind::Binary:
        return differ(hex(ours.binary));
    // A kind without a case above fails the comparison instead of passing unseen.
    default:
        return QStringLiteral("unexpected kind");
    }
}

// The QtTest macros return from this function only, so it must stay void, and a test calls it
// last: anything after the call would run even when the comparison failed.
void compare(const QString& path, const QString& password) {
    auto opened = openPath(path, password);
    // The message may be evaluated even when the check passes, and failure() is null then, hence
    // the second test of it.
    QVERIFY2(!jet::failure(opened), jet::failure(opened) ? jet::failure(opened)->detail.c_str() : "");
    // A reference into opened, which must outlive every use of db.
    auto& db = std::get<jet::Database>(opened);
    const QJsonObject other = theirs(path, password);
    QVERIFY2(!other.contains(QStringLiteral("error")), qPrintable(other.value(QStringLiteral("error")).toString()));
    const QJsonObject tables = other.value(QStringLiteral("tables")).toObject();
    auto names = db.tableNames();
    QVERIFY(!jet::failure(names));
    QStringList ours;
    for (const auto& n : std::get<std::vector<std::u16string>>(names))
        ours << QString::fromStdU16String(n);
    QStringList theirNames = tables.keys();
    // Both lists take the same order, so only a missing, extra or differently spelt name makes
    // them unequal.
    ours.sort();
    theirNames.sort();
    QCOMPARE(ours, theirNames);
    for (const QString& name : ours) {
        const QJsonObject table = tables.value(name).toObject();
        auto info = db.table(name.toStdU16String());
        QVERIFY(!jet::failure(info));
        const auto& columns = std::get<jet::TableInfo>(info).columns;
        const QJsonArray theirColumns = table.value(QStringLiteral("columns")).toArray();
        QCOMPARE(qsizetype(columns.size()), theirColumns.size());
        // Names must agree place by place, because the values below are paired by column index
        // alone.
        for (std::size_t c = 0; c < columns.size(); ++c)
            QCOMPARE(QString::fromStdU16String(columns[c].name),
                     theirColumns.at(qsizetype(c)).toObject().value(QStringLiteral("name")).toString());
        // Our rows are read before the other side's error is looked at, so our reader must manage
        // even the tables mdb-reader gives up on.
        jet::Error error;
        const auto rows = allRows(db, name, &error);
        QVERIFY2(!error, error.detail.c_str());
        // A missing key is undefined, not null, so the script has to write a null "error" for each
        // table it read; without it the table counts as failed.
        if (!table.value(QStringLiteral("error")).isNull()) {
            // It stops on a column it cannot read (complex, Date/Time Extended).
            const bool unreadable = std::any_of(columns.begin(), columns.end(), [](const jet::ColumnInfo& c) {
                return c.type == jet::ColumnType::Complex || c.type == jet::ColumnType::DateTimeExtended;
            });
            QVERIFY2(unreadable, qPrintable(table.value(QStringLiteral("error")).toString()));
            continue;
        }
        const QJsonArray theirRows = table.value(QStringLiteral("rows")).toArray();
        QCOMPARE(qsizetype(rows.size()), theirRows.size());
        // The first difference between our row r and their row t, or an empty string when all
        // columns agree.
        const auto rowDisagreement = [&](std::size_t r, qsizetype t) {
            const QJsonArray values = theirRows.at(t).toArray();
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const QString d = disagreement(rows[r][c], columns[c], values.at(qsizetype(c)));
                if (!d.isEmpty())
                    return QStringLiteral("%1 row %2 column %3: %4")
                        .arg(name)
                        .arg(r)
                        .arg(QString::fromStdU16String(columns[c].name), d);
            }
            return QString();
        };
        // A row moved to an overflow page: mdb-reader meets it where it now lies, we at its
        // slot's place. The same rows must be there, in any order.
        std::vector<bool> matched(rows.size());
        // matched marks their rows already paired, so each serves once and duplicates must occur
        // equally often on both sides. Ours A, A, B against B, A, A: the first A takes place 1,
        // the second finds place 1 taken and gets 2, and B gets 0.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The same place is tried first, which keeps a table without moved rows to one
            // comparison a row. The text is kept for the failure message.
            QString first = rowDisagreement(r, qsizetype(r));
            if (first.isEmpty() && !matched[r]) {
                matched[r] = true;
                continue;
            }
            std::size_t m = 0;
            while (m < rows.size() && (matched[m] || !rowDisagreement(r, qsizetype(m)).isEmpty()))
                ++m;
            QVERIFY2(m < rows.size(), qPrintable(first));
            matched[m] = true;
        }
    }
}

} // namespace

class MdbReaderAgreement : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every data row, so without the oracle each row is skipped rather
    // than failed.
    void init() {
        if (!oracleInstalled())
            QSKIP("mdb-reader not installed: scripts/test runs npm ci in build/mdbreader");
    }

    void realFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        for (const char* file :
             {"empty2007.accdb", "empty2010.accdb", "empty2016.accdb", "empty2019.accdb", "testV2007.accdb",
              "testV2010.accdb", "indexTestV2007.accdb", "indexTestV2010.accdb", "bigIndexTestV2010.accdb",
              "testIndexPropertiesV2010.accdb", "overflowTestV2010.accdb", "fixedNumericTestV2010.accdb",
              "calcFieldTestV2010.accdb", "complexDataTestV2010.accdb", "testEmoticonsV2010.accdb",
              "extDateTestV2019.accdb"})
            QTest::newRow(file) << QString::fromLatin1(file) << QString();
        QTest::newRow("db2013-enc.accdb, agile AES-256") << "db2013-enc.accdb"
                                                         << "1234";
    }

    void realFiles() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        const QString path = zolvek::testsupport::sharedAccdbFile(file);
        if (path.isEmpty())
            QSKIP("shared .accdb test data not present");
        compare(path, password);
    }

    // Every kind of .accdb file zolvek-mkdb writes.
    void writtenFiles_data() {
        QTest::addColumn<QStringList>("arguments");
        const QStringList accdb{"--format", "accdb"};
        // The password has a space and letters beyond ASCII, so the writer and both readers must
        // treat such characters alike.
        const QStringList encrypted = accdb + QStringList{"--password", "Gizli Şifre ğüşiöç"};
        QTest::newRow("plain") << accdb + QStringList{"--generate", "3000"};
        QTest::newRow("encrypted") << encrypted + QStringList{"--generate", "3000"};
        QTest::newRow("compressed text, double price")
            << accdb + QStringList{"--compress-text", "--price-type", "double", "--generate", "2000"};
        QTest::newRow("encrypted, memo names, text price")
            << encrypted + QStringList{"--name-type", "memo", "--price-type", "text", "--generate", "500"};
        QTest::newRow("encrypted, 50000 rows") << encrypted + QStringList{"--generate", "50000"};
    }

    void writtenFiles() {
        QFETCH(QStringList, arguments);
        // Removes the written file when it goes out of scope, so it has to live until compare
        // returns.
        QTemporaryDir dir;
        QString error;
        const QString path = runMkdb(dir, QStringLiteral("urunler.accdb"), arguments, {}, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        // The password is the argument after the option: at index 2 for the encrypted rows, so 3
        // is taken. The plain rows give -1 and open without one.
        const qsizetype at = arguments.indexOf(QStringLiteral("--password"));
        compare(path, at < 0 ? QString() : arguments.at(at + 1));
    }
};

QTEST_GUILESS_MAIN(MdbReaderAgreement)
#include "tst_mdbreader_agreement.moc"
