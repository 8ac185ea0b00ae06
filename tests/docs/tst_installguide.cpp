// KURULUM.md, the installer's guide in Turkish, kept in step with the README's shop sections:
// every command, settings line and SQL statement in their code blocks and every file name in
// their text is in both, and the README links the guide from its top.

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

QString readSource(const QString& name) {
    QFile file(QStringLiteral(ZOLVEK_SOURCE_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The README from "## Installing in a shop" to the section after the server one.
QString readmeShopSections(const QString& readme) {
    const qsizetype start = readme.indexOf(QStringLiteral("\n## Installing in a shop"));
    const qsizetype end = readme.indexOf(QStringLiteral("\n## Where the code lives"));
    return start < 0 || end < start ? QString() : readme.mid(start, end - start);
}

// The lines of the fenced code blocks, as commands: blanks around dropped, a comment after the
// command (two blanks and # or --) dropped, and the lines that are only a comment left out, but
// for the scan log's sample lines, which are the same in both.
QSet<QString> codeLines(const QString& text) {
    static const QRegularExpression trailingComment(QStringLiteral("\\s{2,}(#|--)\\s.*$"));
    QSet<QString> lines;
    bool inBlock = false;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("```"))) {
            inBlock = !inBlock;
            continue;
        }
        if (!inBlock || line.isEmpty())
            continue;
        if ((line.startsWith(u'#') && !line.startsWith(QLatin1String("# scan "))) || line.startsWith(u';'))
            continue;
        lines.insert(QString(line).remove(trailingComment));
    }
    return lines;
}

// The absolute file and folder names the text gives, in code blocks or in its sentences.
QSet<QString> fileNames(const QString& text) {
    static const QRegularExpression path(
        QStringLiteral("(?<![\\w./~])/(?:opt|etc|mnt|root|run|var|tmp|usr|dev)(?:/[^\\s`'\"),;*]*)?"));
    QSet<QString> names;
    for (auto match = path.globalMatch(text); match.hasNext();) {
        QString name = match.next().captured(0);
        while (name.endsWith(u'.') || name.endsWith(u':'))
            name.chop(1);
        names.insert(name);
    }
    return names;
}

QString listed(QSet<QString> set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(u'\n');
}

} // namespace

class InstallGuideTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        readme_ = readSource(QStringLiteral("README.md"));
        guide_ = readSource(QStringLiteral("KURULUM.md"));
        QVERIFY2(!readme_.isEmpty(), "README.md is not readable");
        QVERIFY2(!guide_.isEmpty(), "KURULUM.md is not readable");
        shop_ = readmeShopSections(readme_);
        QVERIFY2(!shop_.isEmpty(), "the README's shop sections were not found");
    }

    void readmeLinksTheGuideAtItsTop() {
        const qsizetype firstSection = readme_.indexOf(QStringLiteral("\n## "));
        const qsizetype link = readme_.indexOf(QStringLiteral("](KURULUM.md)"));
        QVERIFY2(link >= 0 && link < firstSection, "no link to KURULUM.md before the README's first section");
    }

    void sameCommands() {
        const QSet<QString> readme = codeLines(shop_);
        const QSet<QString> guide = codeLines(guide_);
        QVERIFY(readme.size() > 20);
        QVERIFY2(readme == guide, qPrintable(QStringLiteral("only in README.md:\n%1\nonly in KURULUM.md:\n%2")
                                                 .arg(listed(readme - guide), listed(guide - readme))));
    }

    void sameFileNames() {
        const QSet<QString> readme = fileNames(shop_);
        const QSet<QString> guide = fileNames(guide_);
        QVERIFY(readme.contains(QStringLiteral("/opt/zolvek/QEL.key")));
        QVERIFY2(readme == guide, qPrintable(QStringLiteral("only in README.md:\n%1\nonly in KURULUM.md:\n%2")
                                                 .arg(listed(readme - guide), listed(guide - readme))));
    }

private:
    QString readme_;
    QString guide_;
    QString shop_;
};

QTEST_GUILESS_MAIN(InstallGuideTest)
#include "tst_installguide.moc"
