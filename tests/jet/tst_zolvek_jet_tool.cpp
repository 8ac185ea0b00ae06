// zolvek-jet as an installer runs it: output format, password file, exit status and messages.

#include "export_format.h"
#include "mkdb_run.h"
#include "sharedtestdata.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace jettest;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out, err;
};

Run zolvekJet(const QStringList& arguments) {
    Run r;
    QProcess p;
    p.start(QStringLiteral(ZOLVEK_JET_PROGRAM), arguments);
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString writePasswordFile(const QTemporaryDir& dir, const QByteArray& content) {
    const QString path = dir.filePath(QStringLiteral("pw"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(content);
    return path;
}

} // namespace

class ZolvekJetTool : public QObject {
    Q_OBJECT

private slots:
    void fields_data() {
        QTest::addColumn<int>("columnType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<QByteArray>("field");
        using K = jet::Value::Kind;
        using T = jet::ColumnType;
        QTest::newRow("null") << int(T::Text) << int(K::Null) << "" << 0.0 << QByteArray("\\N");
        QTest::newRow("text escapes")
            << int(T::Text) << int(K::Text) << "a\tb\nc\\d" << 0.0 << QByteArray("a\\tb\\nc\\\\d");
        QTest::newRow("Turkish text as UTF-8")
            << int(T::Memo) << int(K::Text) << "Ürün" << 0.0 << QByteArray("Ürün");
        QTest::newRow("exact") << int(T::Currency) << int(K::Exact) << "-12.5000" << 0.0
                               << QByteArray("-12.5000");
        QTest::newRow("double, shortest")
            << int(T::Double) << int(K::Double) << "" << 0.07 << QByteArray("0.07");
        QTest::newRow("double, all digits needed")
            << int(T::Double) << int(K::Double) << "" << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("single, shortest as a float")
            << int(T::Single) << int(K::Double) << "" << double(0.1f) << QByteArray("0.1");
        QTest::newRow("date") << int(T::DateTime) << int(K::DateTime) << "" << 1.5
                              << QByteArray("1899-12-31T12:00:00");
    }

    void fields() {
        QFETCH(int, columnType);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(QByteArray, field);
        jet::ColumnInfo c;
        c.type = jet::ColumnType(columnType);
        jet::Value v;
        v.kind = jet::Value::Kind(kind);
        v.text = text.toStdU16String();
        v.exact = text.toStdString();
        v.number = number;
        QCOMPARE(QByteArray::fromStdString(zolvekjet::formatField(v, c)), field);
    }

    void booleans() {
        jet::ColumnInfo c;
        c.type = jet::ColumnType::Boolean;
        jet::Value v;
        v.kind = jet::Value::Kind::Boolean;
        v.boolean = true;
        QCOMPARE(zolvekjet::formatField(v, c), std::string("1"));
        v.boolean = false;
        QCOMPARE(zolvekjet::formatField(v, c), std::string("0"));
    }

    void exportWithPasswordFile() {
        QTemporaryDir dir;
        const QString db = runMkdb(dir, QStringLiteral("u.mdb"), {"--password", "Şifre 1"},
                                   QStringLiteral("barkod;urun;satis\n1;\"Çay\tdemli\";12.5\n2;;\n"));
        QVERIFY(!db.isEmpty());
        const Run ok = zolvekJet(
            {"--password-file", writePasswordFile(dir, "Şifre 1\r\nignored\n"), "export", db, "urunler"});
        QCOMPARE(ok.exitCode, 0);
        QCOMPARE(ok.out, QByteArray("barkod\turun\tsatis\n1\tÇay\\tdemli\t12.5000\n2\t\\N\t\\N\n"));
        const Run tables = zolvekJet({"--password-file", writePasswordFile(dir, "Şifre 1\n"), "tables", db});
        QCOMPARE(tables.exitCode, 0);
        QCOMPARE(tables.out, QByteArray("urunler\n"));
    }

    // What an installer's file has wrong, named as such: never "not found" for a file that is there.
    void namedProblems_data() {
        QTest::addColumn<QString>("source");          // "mkdb", or a file of the shared folder of real files
        QTest::addColumn<QString>("change");          // "none", "accdb" or "cut:N" (keep the first N bytes)
        QTest::addColumn<QByteArray>("passwordFile"); // null: no --password-file
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("Access 2007 signature")
            << "mkdb"
            << "accdb" << QByteArray() << QByteArray("newer-format: Access 2007 or later database (.accdb)");
        QTest::newRow("first 100 bytes of a written file")
            << "mkdb"
            << "cut:100" << QByteArray() << QByteArray("truncated: the file ends inside its first page");
        QTest::newRow("first 3000 bytes of a written file")
            << "mkdb"
            << "cut:3000" << QByteArray() << QByteArray("truncated: the file ends inside its first page");
        QTest::newRow("first 100 bytes of an Access file")
            << "access2000-plain.mdb"
            << "cut:100" << QByteArray() << QByteArray("truncated: the file ends inside its first page");
        QTest::newRow("password not given")
            << "mkdb"
            << "none" << QByteArray() << QByteArray("wrong-password: the database has a password; give it");
        QTest::newRow("password file empty")
            << "mkdb"
            << "none" << QByteArray("\n")
            << QByteArray("wrong-password: the database has a password; give it");
        QTest::newRow("password letter case wrong")
            << "mkdb"
            << "none" << QByteArray("şifre 1\n")
            << QByteArray("wrong-password: the password in the password file is not the database's");
        QTest::newRow("Access file, password not given")
            << "access2003-password.mdb"
            << "none" << QByteArray() << QByteArray("wrong-password: the database has a password; give it");
    }

    void namedProblems() {
        QFETCH(QString, source);
        QFETCH(QString, change);
        QFETCH(QByteArray, passwordFile);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        QString db;
        if (source == QLatin1String("mkdb")) {
            db = runMkdb(dir, QStringLiteral("u.mdb"), {"--password", "Şifre 1", "--generate", "3"},
                         QString());
        } else {
            db = zolvek::testsupport::sharedTestFile(source);
            if (db.isEmpty())
                QSKIP("the shared folder of real Jet files is not there");
        }
        QVERIFY(!db.isEmpty());
        if (change != QLatin1String("none")) {
            QFile in(db);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            if (change == QLatin1String("accdb")) {
                bytes.replace(4, 15, "Standard ACE DB");
                bytes[0x14] = 0x02;
            } else {
                bytes.truncate(change.section(QLatin1Char(':'), 1).toInt());
            }
            db = dir.filePath(QStringLiteral("changed.mdb"));
            QFile out(db);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bytes), bytes.size());
        }
        QStringList arguments;
        if (!passwordFile.isNull())
            arguments << "--password-file" << writePasswordFile(dir, passwordFile);
        for (const QStringList& command : {QStringList{"tables", db}, QStringList{"export", db, "urunler"}}) {
            const Run r = zolvekJet(arguments + command);
            QCOMPARE(r.exitCode, 1);
            QVERIFY(r.out.isEmpty());
            QVERIFY2(r.err.startsWith("zolvek-jet: " + message), r.err.constData());
            QVERIFY(!r.err.contains("not-found"));
            QVERIFY(!r.err.contains("ifre"));
        }
    }

    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no arguments") << QStringList{} << 2 << QByteArray("usage:");
        QTest::newRow("unknown command") << QStringList{"list", "DB"} << 2 << QByteArray("usage:");
        QTest::newRow("export without table") << QStringList{"export", "DB"} << 2 << QByteArray("usage:");
        QTest::newRow("password file missing")
            << QStringList{"--password-file", "/nonexistent/pw", "tables", "DB"} << 2
            << QByteArray("password file");
        QTest::newRow("missing database")
            << QStringList{"tables", "/nonexistent/x.mdb"} << 1 << QByteArray("not-found");
        QTest::newRow("no such table")
            << QStringList{"export", "DB", "nope"} << 1 << QByteArray("no-such-table");
        QTest::newRow("a folder") << QStringList{"tables", "DIR"} << 1 << QByteArray("not-a-file");
    }

    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        const QString db = runMkdb(dir, QStringLiteral("u.mdb"), {"--generate", "3"}, QString());
        QVERIFY(!db.isEmpty());
        arguments.replaceInStrings(QStringLiteral("DB"), db);
        arguments.replaceInStrings(QStringLiteral("DIR"), dir.path());
        const Run r = zolvekJet(arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }

    void damagedPageNamed() {
        QTemporaryDir dir;
        const QString db = runMkdb(dir, QStringLiteral("u.mdb"), {"--generate", "3"}, QString());
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(2 * 4096));
        f.write(QByteArray(4096, '\0'));
        f.close();
        const Run r = zolvekJet({"tables", db});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("damaged at page 2"), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(ZolvekJetTool)
#include "tst_zolvek_jet_tool.moc"
