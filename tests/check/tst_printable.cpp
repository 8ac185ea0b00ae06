// Text from a server or a file as the check prints it: what would act on a terminal shows as an
// escape, everything else as it is.

#include "printable.h"

#include <QTest>

class PrintableTest : public QObject {
    Q_OBJECT
private slots:
    void escapes_data();
    void escapes();
};

void PrintableTest::escapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Turkish letters stay") << "Çay Şekerli ğüşiöçı ĞÜŞİÖÇ" << "Çay Şekerli ğüşiöçı ĞÜŞİÖÇ";
    QTest::newRow("a line of its own") << "hata\n  tamam Bağlantı şifreli" << "hata\\x0A  tamam Bağlantı şifreli";
    QTest::newRow("carriage return over the line") << "x\rtamam" << "x\\x0Dtamam";
    QTest::newRow("colour") << "\x1b[32mtamam\x1b[0m" << "\\x1B[32mtamam\\x1B[0m";
    QTest::newRow("window title") << "\x1b]0;x\x07" << "\\x1B]0;x\\x07";
    QTest::newRow("tab, DEL") << "a\tb\x7f" << "a\\x09b\\x7F";
    QTest::newRow("C1 control") << QString(QChar(0x9B)) + "31m" << "\\x9B31m";
    QTest::newRow("NUL") << QString(QChar(0)) << "\\x00";
    QTest::newRow("line separator") << QString(QChar(0x2028)) << "\\u{2028}";
    QTest::newRow("right-to-left override") << QString(QChar(0x202E)) + "kamat" << "\\u{202E}kamat";
    QTest::newRow("isolate") << QString(QChar(0x2067)) << "\\u{2067}";
    QTest::newRow("backslash and path stay") << "C:\\dukkan\\QEL.key" << "C:\\dukkan\\QEL.key";
    QTest::newRow("emoji stays") << QString::fromUtf8("\xF0\x9F\x8D\x9E") << QString::fromUtf8("\xF0\x9F\x8D\x9E");
}

void PrintableTest::escapes() {
    QFETCH(QString, text);
    QTEST(zolvek::check::printable(text), "shown");
}

QTEST_APPLESS_MAIN(PrintableTest)
#include "tst_printable.moc"
