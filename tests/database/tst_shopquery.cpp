// The shop's own query as sorgu= gives it: what is taken, what it becomes for each server, and
// why the rest is refused.

#include "shopquery.h"

#include <QTest>

using platform::SqlDialect;

// Feeds shop queries to platform::checkShopQuery and lists of column names to
// platform::missingResultColumn, and compares what comes back. Qt Test calls check_data first,
// then check once for each row it added. A row's statement column picks the branch: a null one
// expects a refusal holding the row's reason, any other is the exact text the check must return.
// The slots share no state, and declaring the metatype lets the dialect travel through the table
// as a column value.
Q_DECLARE_METATYPE(platform::SqlDialect)

class ShopQueryTest : public QObject {
    Q_OBJECT
private slots:
    // Each row must stream its values in the order and with the types of the four columns. A
    // refused row needs QString(), which is null; an empty but non-null string would count as an
    // expected statement.
    void check_data() {
        QTest::addColumn<SqlDialect>("dialect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statement"); // null: refused
        QTest::addColumn<QString>("reason");    // a word of the refusal

        const SqlDialect pg = SqlDialect::PostgreSql;
        const SqlDialect my = SqlDialect::MariaDb;
        const SqlDialect fb = SqlDialect::Firebird;
        const QString simple = QStringLiteral("SELECT ad AS urun, fiyat AS satis FROM stok WHERE kod = ?");
        QTest::newRow("pg: ? becomes $1")
            << pg << simple << QStringLiteral("SELECT ad AS urun, fiyat AS satis FROM stok WHERE kod = $1")
            << QString();
        QTest::newRow("mariadb: kept as written") << my << simple << simple << QString();
        QTest::newRow("firebird: trailing ; and blanks dropped")
            << fb << simple + QStringLiteral(" ;  \n") << simple << QString();
        QTest::newRow("WITH ... SELECT")
            << fb
            << QStringLiteral("with b as (select * from barkod) select 1 urun, 2 satis from b where b.kod=?")
            << QStringLiteral("with b as (select * from barkod) select 1 urun, 2 satis from b where b.kod=?")
            << QString();
        // Six question marks, but only the fifth, after k =, is a placeholder and becomes $1. The
        // line break ends the -- comment, and the doubled quote in 'it''s?' keeps that string open
        // over the last one.
        QTest::newRow("? in a string, a name and comments does not count")
            << pg
            << QStringLiteral(
                   "SELECT '?' AS urun, \"a?\" AS satis -- ?\n/* ? */ FROM t WHERE k = ? AND x <> 'it''s?'")
            << QStringLiteral(
                   "SELECT '?' AS urun, \"a?\" AS satis -- ?\n/* ? */ FROM t WHERE k = $1 AND x <> 'it''s?'")
            << QString();
        // Between the two $q$ marks both ? and ; are plain text, so the later ? is the first
        // placeholder and no second statement begins.
        QTest::newRow("pg: dollar-quoted text")
            << pg << QStringLiteral("SELECT $q$?;$q$ urun, 1 satis WHERE ? = 'a'")
            << QStringLiteral("SELECT $q$?;$q$ urun, 1 satis WHERE $1 = 'a'") << QString();
        // In SQL the string reads 'a\'?': the backslash escapes the quote, so the ? is still
        // inside. Only the one after k = counts.
        QTest::newRow("mariadb: backslash in a string, # comment and `name`")
            << my << QStringLiteral("SELECT 'a\\'?' urun, `?` satis # ?\nFROM t WHERE k = ?")
            << QStringLiteral("SELECT 'a\\'?' urun, `?` satis # ?\nFROM t WHERE k = ?") << QString();

        QTest::newRow("no ?") << pg << QStringLiteral("SELECT 1 urun, 2 satis") << QString()
                              << QStringLiteral("?");
        QTest::newRow("two ?") << my << QStringLiteral("SELECT 1 urun, 2 satis FROM t WHERE a = ? OR b = ?")
                               << QString() << QStringLiteral("2");
        QTest::newRow("a second statement")
            << fb << simple + QStringLiteral("; DELETE FROM stok") << QString() << QStringLiteral("komut");
        // The first semicolon is string content; the second has text after it, unlike the trailing
        // one accepted above.
        QTest::newRow("a second statement after a string with ;")
            << pg << QStringLiteral("SELECT ';' urun, 1 satis WHERE k = ?; SELECT 1") << QString()
            << QStringLiteral("komut");
        QTest::newRow("not a SELECT")
            << pg << QStringLiteral("DELETE FROM t WHERE k = ?") << QString() << QStringLiteral("SELECT");
        // The opening WITH and the single ? match an accepted query, so the refusal has to come
        // from the DELETE inside the parentheses.
        QTest::newRow("a write behind WITH")
            << pg << QStringLiteral("WITH d AS (DELETE FROM t WHERE k = ? RETURNING *) SELECT * FROM d")
            << QString() << QStringLiteral("DELETE");
        QTest::newRow("SELECT ... INTO OUTFILE")
            << my << QStringLiteral("SELECT * FROM t WHERE k = ? INTO OUTFILE '/x'") << QString()
            << QStringLiteral("INTO");
        QTest::newRow("FOR UPDATE") << fb << simple + QStringLiteral(" FOR UPDATE") << QString()
                                    << QStringLiteral("UPDATE");
        QTest::newRow("pg: $1 of its own") << pg << QStringLiteral("SELECT 1 urun, 2 satis WHERE k = $1")
                                           << QString() << QStringLiteral("$1");
        // The open string swallows the ?, yet the refusal must speak of the quote. The cut-off
        // word matches both tırnak and tırnağı.
        QTest::newRow("a string left open") << fb << QStringLiteral("SELECT 'a urun FROM t WHERE k = ?")
                                            << QString() << QStringLiteral("tırna");
        QTest::newRow("a comment left open") << pg << QStringLiteral("SELECT 1 /* urun FROM t WHERE k = ?")
                                             << QString() << QStringLiteral("/*");
        QTest::newRow("empty") << pg << QString() << QString() << QStringLiteral("SELECT");
    }

    void check() {
        QFETCH(SqlDialect, dialect);
        QFETCH(QString, text);
        QFETCH(QString, statement);
        QFETCH(QString, reason);
        const platform::ShopQueryCheck result = platform::checkShopQuery(text, dialect);
        if (statement.isNull()) {
            // value_or gives the message a string even when no statement is set.
            QVERIFY2(!result.statement, qPrintable(result.statement.value_or(QString())));
            QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        } else {
            // A failed QVERIFY2 returns from the slot, so the dereference below is reached only
            // with a statement present.
            QVERIFY2(result.statement, qPrintable(result.error));
            QCOMPARE(*result.statement, statement);
        }
    }

    // Names match in any letter case and at any position, extra columns are allowed, and the
    // missing name comes back in lower case.
    void resultColumns() {
        QCOMPARE(platform::missingResultColumn({QStringLiteral("URUN"), QStringLiteral("SATIS")}),
                 std::nullopt);
        QCOMPARE(platform::missingResultColumn(
                     {QStringLiteral("barkod"), QStringLiteral("Urun"), QStringLiteral("satis")}),
                 std::nullopt);
        QCOMPARE(platform::missingResultColumn({QStringLiteral("ad"), QStringLiteral("satis")}),
                 QStringLiteral("urun"));
        QCOMPARE(platform::missingResultColumn({QStringLiteral("urun"), QStringLiteral("fiyat")}),
                 QStringLiteral("satis"));
    }
};

QTEST_GUILESS_MAIN(ShopQueryTest)
#include "tst_shopquery.moc"
