/*
 * Feeds files to ReadList and lists to WriteList, compares the items and bytes that come out, and
 * checks the numbers that listFileFailure gives for system errors. init() runs before each test
 * row and gives dir_ and path_ a new folder, so no file carries over. put() and content() reach
 * the file without the code under test. Where a message box may appear, closeNextBox() has to be
 * called before the tested call, because the box's modal loop holds that call until the box is
 * closed.
 */
#include "ayarlarkayit.h"
#include "listfilefailure.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>

// ReadList and WriteList on real files, with real list boxes.
class ListsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readItems_data();
    void readItems();
    void readAppends();
    void readMissingFileIsQuiet();
    void readIntoSortedList_data();
    void readIntoSortedList();
    void writeLines_data();
    void writeLines();
    void writeEmptyListLeavesFile_data();
    void writeEmptyListLeavesFile();
    void writeKeepsEncoding_data();
    void writeKeepsEncoding();
    void savedAndLoadedAgain();
    void failedWriteShowsBoxAndFreesSlot_data();
    void failedWriteShowsBoxAndFreesSlot();
    void failureNumbers_data();
    void failureNumbers();

private:
    bool put(const QByteArray& content);
    QByteArray content() const;
    static QStringList items(const QListWidget& list);

    // Owns the folder on disk: replacing or destroying it removes the folder with its files.
    std::unique_ptr<QTemporaryDir> dir_;
    // The file most tests work on. init() sets the path only, so the file does not exist until
    // put() or WriteList makes it.
    QString path_;
};

namespace {

// What a message box looked like, seen from a timer that runs inside its modal loop.
struct SeenBox {
    bool shown = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> buttons;
    QMessageBox::StandardButtons standardButtons;
};

// Arms a look at the next message box; the box is closed with OK as soon as it is seen.
void closeNextBox(SeenBox& seen) {
    // The timer fires when an event loop next runs, which is the box's own loop if one opens.
    // Otherwise the test has to call processEvents() while seen is still alive, since the timer
    // holds a reference to it.
    QTimer::singleShot(0, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible())
                continue;
            // Copied before the click, because the click closes the box. Tests can thus look at
            // seen after the box is gone.
            seen = {true,        box->windowTitle(), box->text(),
                    box->icon(), box->buttons(),     box->standardButtons()};
            box->button(QMessageBox::Ok)->click();
        }
    });
}

// Open descriptors of this process that refer to the file at path.
int descriptorsOn(const QString& path) {
    const QFileInfoList fds =
        QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot);
    return static_cast<int>(std::count_if(fds.begin(), fds.end(),
                                          [&](const QFileInfo& fd) { return fd.symLinkTarget() == path; }));
}

QByteArray utf16(const QString& text) {
    // The encoder writes no byte order mark by itself, so the mark is put in front.
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
}

} // namespace

void ListsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(QStringLiteral("liste.txt"));
}

bool ListsTest::put(const QByteArray& bytes) {
    QFile file(path_);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ListsTest::content() const {
    QFile file(path_);
    // The marker text keeps a missing file apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<no file>");
}

QStringList ListsTest::items(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts.append(list.item(row)->text());
    return texts;
}

void ListsTest::readItems_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty file") << QByteArray() << QStringList();
    // The empty second line counts as an item, but nothing follows the last line end, so there are
    // three items and not four.
    QTest::newRow("two lines, second empty") << QByteArray("x,y\r\n\r\n") << QStringList{"x", "y", ""};
    QTest::newRow("quoted comma") << QByteArray("\"a,b\"\r\n") << QStringList{"a,b"};
    QTest::newRow("quoted line end") << QByteArray("\"a\r\nb\",c") << QStringList{"a\r\nb", "c"};
    // Spaces before an item are dropped, also before an opening quote, which is still seen as a
    // quote.
    QTest::newRow("leading spaces skipped")
        << QByteArray("  a,   b\r\n   \"c\"") << QStringList{"a", "b", "c"};
    // Only spaces at the front are dropped: the tab before "b" stays, as do the spaces after "a".
    QTest::newRow("trailing spaces and tabs kept") << QByteArray("a  ,\tb\r\n") << QStringList{"a  ", "\tb"};
    // Two commas make three empty items on the first line. The second line adds one empty item
    // before its comma and then "x", five in all.
    QTest::newRow("empty items") << QByteArray(",,\r\n,x") << QStringList{"", "", "", "", "x"};
    QTest::newRow("no item after the last line end") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("no line end at the end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    // LF and CR each end a line alone. LF followed by CR is no pair, so the final CR ends an empty
    // line and adds the fourth item.
    QTest::newRow("lone LF and lone CR") << QByteArray("a\nb\rc\n\r") << QStringList{"a", "b", "c", ""};
    // What stands between the closing quote and the next comma is lost, here " x".
    QTest::newRow("after the closing quote dropped") << QByteArray("\"a\" x,b") << QStringList{"a", "b"};
    // A quote has a meaning only at the start of an item; later on it is an ordinary character.
    QTest::newRow("quote inside an item") << QByteArray("a\"b\r\n") << QStringList{"a\"b"};
    QTest::newRow("number forms stay text")
        << QByteArray("007,1e3,#TRUE#,#NULL#") << QStringList{"007", "1e3", "#TRUE#", "#NULL#"};
    // The quote before "c" is never closed, so that item and all after it are dropped, "e"
    // included. The items read before it stay in the list.
    QTest::newRow("unclosed quote ends the reading")
        << QByteArray("a,b\r\n\"c,d\r\ne\r\n") << QStringList{"a", "b"};
    QTest::newRow("utf-8") << QString("Ürün,ığşİ\r\n").toUtf8() << QStringList{"Ürün", "ığşİ"};
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + QString("Ürün\r\n").toUtf8()
                                     << QStringList{"Ürün"};
    QTest::newRow("windows-1254") << QByteArray("\xDCr\xFCn,\xFD\xF0\xFE\xDD\r\n")
                                  << QStringList{"Ürün", "ığşİ"};
    QTest::newRow("utf-16le") << utf16("Ürün,ığ\r\n") << QStringList{"Ürün", "ığ"};
}

void ListsTest::readItems() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QVERIFY(put(file));
    QListWidget list;
    ayarlarkayit::ReadList(&list, path_);
    QCOMPARE(items(list), expected);
}

void ListsTest::readAppends() {
    QVERIFY(put("a,b\r\n"));
    QListWidget list;
    list.addItem(QStringLiteral("eski"));
    ayarlarkayit::ReadList(&list, path_);
    ayarlarkayit::ReadList(&list, path_);
    // ReadList does not clear the list: the old item stays first and the second reading adds the
    // same items again.
    QCOMPARE(items(list), (QStringList{"eski", "a", "b", "a", "b"}));
}

void ListsTest::readMissingFileIsQuiet() {
    QListWidget list;
    list.addItem(QStringLiteral("eski"));
    SeenBox seen;
    closeNextBox(seen);
    ayarlarkayit::ReadList(&list, dir_->filePath(QStringLiteral("yok.txt")));
    // The path exists but cannot be read as a file; this has to be as quiet as a missing one.
    ayarlarkayit::ReadList(&list, dir_->path()); // a folder
    // Lets the armed timer run now, while seen still exists. No box is open, so it finds nothing.
    QCoreApplication::processEvents();
    QVERIFY(!seen.shown);
    QCOMPARE(items(list), QStringList{"eski"});
}

void ListsTest::readIntoSortedList_data() {
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("expected");
    // The items c and y from the list and six lines from the file. The double "b" has to stay
    // double.
    const QStringList ascending{"a", "b", "b", "c", "k", "m", "y", "z"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QTest::newRow("ascending") << Qt::AscendingOrder << ascending;
    QTest::newRow("descending") << Qt::DescendingOrder << descending;
}

void ListsTest::readIntoSortedList() {
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, expected);
    QVERIFY(put("k\r\nb\r\nz\r\na\r\nm\r\nb\r\n"));
    QListWidget list;
    list.addItems({QStringLiteral("c"), QStringLiteral("y")});
    // Sets the order that the list keeps for items added once sorting is enabled. Each line then
    // moves to its place on insertion, so ReadList cannot count on a new item being the last row.
    list.sortItems(order);
    list.setSortingEnabled(true);
    ayarlarkayit::ReadList(&list, path_);
    QCOMPARE(items(list), expected);
}

void ListsTest::writeLines_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("a, b and c") << QStringList{"a", "b", "c"} << QByteArray("a\r\nb\r\nc\r\n");
    // Items are written as they are, even those with commas, quotes or leading spaces. Some of
    // them read back differently, as savedAndLoadedAgain() shows.
    QTest::newRow("unchanged, no quotes added")
        << QStringList{"a,b", "\"q\"", "  x", ""} << QByteArray("a,b\r\n\"q\"\r\n  x\r\n\r\n");
    QTest::newRow("utf-8 for a new file")
        << QStringList{"Ürün", "ığşİ"} << QString("Ürün\r\nığşİ\r\n").toUtf8();
}

void ListsTest::writeLines() {
    QFETCH(QStringList, items);
    QFETCH(QByteArray, expected);
    QListWidget list;
    list.addItems(items);
    ayarlarkayit::WriteList(&list, path_);
    QCOMPARE(content(), expected);
}

// An empty list must not touch the disk: an existing file keeps its content and a missing one is
// not created.
void ListsTest::writeEmptyListLeavesFile_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("file kept") << true;
    QTest::newRow("no file made") << false;
}

void ListsTest::writeEmptyListLeavesFile() {
    QFETCH(bool, existing);
    if (existing)
        QVERIFY(put("eski\r\n"));
    QListWidget list;
    SeenBox seen;
    closeNextBox(seen);
    ayarlarkayit::WriteList(&list, path_);
    QCoreApplication::processEvents();
    QVERIFY(!seen.shown);
    QCOMPARE(content(), existing ? QByteArray("eski\r\n") : QByteArray("<no file>"));
}

void ListsTest::writeKeepsEncoding_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // DD FE is no valid UTF-8, so the old file counts as Windows-1254 and the new text is written
    // the same way, with ı as FD and ğ as F0.
    QTest::newRow("windows-1254") << QByteArray("\xDD\xFE\r\n") << QByteArray("\xDCr\xFCn\r\n\xFD\xF0\r\n");
    QTest::newRow("utf-8") << QString("İş\r\n").toUtf8() << QString("Ürün\r\nığ\r\n").toUtf8();
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFx\r\n")
                                     << QByteArray("\xEF\xBB\xBF") + QString("Ürün\r\nığ\r\n").toUtf8();
    QTest::newRow("utf-16le") << utf16("x\r\n") << utf16("Ürün\r\nığ\r\n");
    // Plain ASCII counts as UTF-8, so Turkish letters go into such a file as two bytes each.
    QTest::newRow("ascii is utf-8") << QByteArray("x\r\n") << QString("Ürün\r\nığ\r\n").toUtf8();
}

void ListsTest::writeKeepsEncoding() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QVERIFY(put(before));
    QListWidget list;
    list.addItems({QStringLiteral("Ürün"), QStringLiteral("ığ")});
    ayarlarkayit::WriteList(&list, path_);
    QCOMPARE(content(), after);
    // A second, empty list reads the file back, which shows that the bytes written are also
    // detected as the encoding they were written in.
    QListWidget back;
    ayarlarkayit::ReadList(&back, path_);
    QCOMPARE(items(back), items(list));
}

void ListsTest::savedAndLoadedAgain() {
    // The quotes make "a,b" one item. WriteList leaves them out, so the next reading sees two
    // items: saving and loading is not lossless for commas.
    QVERIFY(put("\"a,b\"\r\n"));
    QListWidget list;
    ayarlarkayit::ReadList(&list, path_);
    QCOMPARE(items(list), QStringList{"a,b"});
    ayarlarkayit::WriteList(&list, path_);
    list.clear();
    ayarlarkayit::ReadList(&list, path_);
    QCOMPARE(items(list), (QStringList{"a", "b"}));

    list.clear();
    // Spaces in front are written but skipped on reading, while spaces at the end survive both
    // ways.
    list.addItems({QStringLiteral("   girintili"), QStringLiteral("son  ")});
    ayarlarkayit::WriteList(&list, path_);
    list.clear();
    ayarlarkayit::ReadList(&list, path_);
    QCOMPARE(items(list), (QStringList{"girintili", "son  "}));
}

void ListsTest::failedWriteShowsBoxAndFreesSlot_data() {
    QTest::addColumn<QString>("path"); // relative to the test folder, or absolute
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("missing folder") << "yok/liste.txt"
                                    << "Error In WriteList\r\r76 - Path not found";
    // The dot becomes the test folder itself, which cannot be opened as a file to write.
    QTest::newRow("a folder") << "."
                              << "Error In WriteList\r\r75 - Path/File access error";
    // This device can be opened, but writing to it fails with ENOSPC. The failure therefore comes
    // later than in the two rows above, when the file is already open.
    QTest::newRow("full disk") << "/dev/full"
                               << "Error In WriteList\r\r61 - Disk full";
}

void ListsTest::failedWriteShowsBoxAndFreesSlot() {
    QFETCH(QString, path);
    QFETCH(QString, expectedText);
    // An absolute path such as /dev/full passes through unchanged. cleanPath() takes away the
    // trailing "/." of the folder row.
    const QString target = QDir::cleanPath(QDir(dir_->path()).absoluteFilePath(path));
    if (target == QLatin1String("/dev/full") && !QFileInfo::exists(target))
        QSKIP("no /dev/full on this system");
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});

    SeenBox seen;
    closeNextBox(seen);
    ayarlarkayit::WriteList(&list, target);
    // WriteList comes back only after its box is closed, so seen is already filled here and
    // processEvents() is not needed.
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Error"));
    QCOMPARE(seen.text, expectedText);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons.size(), 1);
    QCOMPARE(seen.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(descriptorsOn(target), 0);
    // WriteList must not make the missing folder on its own.
    QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("yok"))));

    // The slot is free again: the next call writes its file.
    ayarlarkayit::WriteList(&list, path_);
    QCOMPARE(content(), QByteArray("a\r\nb\r\n"));
}

void ListsTest::failureNumbers_data() {
    QTest::addColumn<int>("systemError");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::newRow("ENOENT") << ENOENT << 76 << "Path not found";
    QTest::newRow("ENOTDIR") << ENOTDIR << 76 << "Path not found";
    // No right to the file gives 75, whereas a read-only file system gives 70, although both sound
    // like a matter of permission.
    QTest::newRow("EACCES") << EACCES << 75 << "Path/File access error";
    QTest::newRow("EISDIR") << EISDIR << 75 << "Path/File access error";
    QTest::newRow("EROFS") << EROFS << 70 << "Permission denied";
    QTest::newRow("ETXTBSY") << ETXTBSY << 70 << "Permission denied";
    QTest::newRow("ENOSPC") << ENOSPC << 61 << "Disk full";
    QTest::newRow("EDQUOT") << EDQUOT << 61 << "Disk full";
    QTest::newRow("EIO") << EIO << 57 << "Device I/O error";
    // An error without a number of its own falls back to 57, the same as EIO. EPROTO serves as the
    // example.
    QTest::newRow("anything else") << EPROTO << 57 << "Device I/O error";
}

void ListsTest::failureNumbers() {
    QFETCH(int, systemError);
    QFETCH(int, number);
    QFETCH(QString, description);
    const ayarlarkayit::ListFileFailure failure = ayarlarkayit::listFileFailure(systemError);
    QCOMPARE(failure.number, number);
    QCOMPARE(failure.description, description);
}

// List and message boxes are widgets and need the QApplication that this macro creates; the
// guiless variant would not do.
QTEST_MAIN(ListsTest)
#include "tst_lists.moc"
