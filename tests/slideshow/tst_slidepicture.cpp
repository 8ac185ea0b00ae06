// Reading slide picture files: decoded straight to the shown size, and every kind of bad file
// refused with its reason instead of crashing, blocking or showing grey.

#include "picturefixtures.h"
#include "slidefiles.h"
#include "slidepicture.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using zolvek::slideshow::readSlidePicture;
using zolvek::slideshow::SlidePictureError;
using namespace zolvek::testfixtures;
using zolvek::testsupport::slideColour;
using zolvek::testsupport::slideNumberOf;

// Lets the enum serve as a column type in the data tables.
Q_DECLARE_METATYPE(SlidePictureError)

class SlidePictureTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh folder per case: one case's folder named 3.jpg must not meet the next one's file.
    void init() {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder and
        // the files in it.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void readsAtShownSize_data();
    void readsAtShownSize();
    void neverDecodesLargePictureAtFullSize();
    void oneBitPictureShrunkByArea();
    void hugeFileReadNoFurtherThanNeeded_data();
    void hugeFileReadNoFurtherThanNeeded();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesAboveHundredMegapixels_data();
    void refusesAboveHundredMegapixels();
    void refusesFileTooLargeToBeAPicture();
    void paddingBeforeThePictureNotReadThrough_data();
    void paddingBeforeThePictureNotReadThrough();

private:
    // Gives a name inside the current case's folder; nothing is created by it.
    QString path(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
};

void SlidePictureTest::readsAtShownSize_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<int>("slide");

    const QSize large(1200, 800);
    // 1200 x 800 is 3:2 and 300 x 100 is 3:1, so the result must fill the shown size and not fit
    // inside it.
    QTest::newRow("large JPEG shrunk, aspect not kept")
        << jpegBytes(large, slideColour(1)) << QSize(300, 100) << 1;
    QTest::newRow("small JPEG stretched") << jpegBytes(QSize(40, 30), slideColour(2)) << QSize(320, 90) << 2;
    QTest::newRow("same size") << jpegBytes(QSize(200, 100), slideColour(3)) << QSize(200, 100) << 3;
    QTest::newRow("progressive JPEG") << jpegBytes(large, slideColour(4), true) << QSize(300, 200) << 4;
    // The 5000 bytes behind the end marker must not make the picture look truncated.
    QTest::newRow("data after the end marker")
        << jpegBytes(large, slideColour(5)) + QByteArray(5000, 'x') << QSize(300, 200) << 5;
    // The thumbnail's frame header and end marker come before the picture's own, and neither may
    // be taken for them.
    QTest::newRow("thumbnail in a segment")
        << withThumbnail(jpegBytes(large, slideColour(6))) << QSize(300, 200) << 6;
    // The content decides the format, not the file name.
    QTest::newRow("PNG under a .jpg name") << pngBytes(QSize(64, 64), slideColour(7)) << QSize(128, 96) << 7;
}

void SlidePictureTest::readsAtShownSize() {
    QFETCH(QByteArray, content);
    QFETCH(QSize, shown);
    QFETCH(int, slide);
    QVERIFY(writeFile(path("1.jpg"), content));

    const auto picture = readSlidePicture(path("1.jpg"), shown);

    QCOMPARE(picture.error, SlidePictureError::None);
    QCOMPARE(picture.image.size(), shown);
    QCOMPARE(slideNumberOf(picture.image.pixel(shown.width() / 2, shown.height() / 2)), slide);
    // The bottom right corner is where a picture decoded or scaled only in part would be left
    // unfilled.
    QCOMPARE(slideNumberOf(picture.image.pixel(shown.width() - 1, shown.height() - 1)), slide);
}

void SlidePictureTest::neverDecodesLargePictureAtFullSize() {
    // Under an allocation limit that a full 6000 x 4000 decode (96 MB) exceeds, the picture
    // still reads at screen size: the decoder scaled it down while decoding.
    QVERIFY(writeFile(path("big.jpg"), jpegBytes(QSize(6000, 4000), slideColour(8))));
    const int previousLimit = QImageReader::allocationLimit();
    // The limit is in megabytes and holds for the whole process. Half of what the full decode
    // needs is still ample for a decode at half scale, 3000 x 2000 at 4 bytes a pixel, or 24 MB.
    QImageReader::setAllocationLimit(48);
    // The control: an ordinary load has to fail under this limit, or the success of the next line
    // would prove nothing.
    const QImage plain(path("big.jpg"));
    const auto picture = readSlidePicture(path("big.jpg"), QSize(1920, 1080));
    // Restored before the checks, because a failing check returns from the function at once and
    // would leave the limit to later tests.
    QImageReader::setAllocationLimit(previousLimit);

    QVERIFY2(plain.isNull(), "the allocation limit does not stop a full-size decode");
    QCOMPARE(picture.error, SlidePictureError::None);
    QCOMPARE(picture.image.size(), QSize(1920, 1080));
    QCOMPARE(slideNumberOf(picture.image.pixel(960, 540)), 8);
}

void SlidePictureTest::oneBitPictureShrunkByArea() {
    // A one-bit pattern of yellow and navy pixels, finer than the shown size: each shown pixel is
    // the mean of the picture's pixels it covers, not whichever one lies nearest, and the colours
    // are the picture's own, not black and white.
    const QRgb yellow = qRgb(255, 230, 0);
    const QRgb navy = qRgb(0, 0, 160);
    QImage pattern(1600, 1000, QImage::Format_Mono);
    pattern.setColorTable({yellow, navy});
    // A checkerboard. Picking the nearest pixel at a fixed step of 4 would hit the same colour
    // each time and give a plain yellow or navy picture.
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, (x + y) % 2);
    // PNG keeps the one-bit pixels and their two colours exactly, which JPEG could not.
    QVERIFY(pattern.save(path("1.jpg"), "PNG"));

    const auto picture = readSlidePicture(path("1.jpg"), QSize(400, 250));

    QCOMPARE(picture.error, SlidePictureError::None);
    QCOMPARE(picture.image.size(), QSize(400, 250));
    for (const QPoint at : {QPoint(0, 0), QPoint(200, 125), QPoint(399, 249)}) {
        const QRgb pixel = picture.image.pixel(at);
        // A shown pixel covers 4 x 4 picture pixels, eight of each colour: the mean of (255, 230,
        // 0) and (0, 0, 160) is (127.5, 115, 80). The 2 allows for rounding.
        QVERIFY2(std::abs(qRed(pixel) - 128) <= 2 && std::abs(qGreen(pixel) - 115) <= 2 &&
                     std::abs(qBlue(pixel) - 80) <= 2,
                 qPrintable(QString::number(pixel, 16)));
    }
}

void SlidePictureTest::hugeFileReadNoFurtherThanNeeded_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<SlidePictureError>("error");

    QTest::newRow("picture, then zeros")
        << jpegBytes(QSize(320, 200), slideColour(9)) << SlidePictureError::None;
    // No start bytes at all: the file has to be refused from its beginning, not searched to its
    // end.
    QTest::newRow("zeros only") << QByteArray() << SlidePictureError::NotAPicture;
}

void SlidePictureTest::hugeFileReadNoFurtherThanNeeded() {
    // 8 GB on disk (sparse): reading it all would exhaust memory and stall for seconds.
    QFETCH(QByteArray, start);
    QFETCH(SlidePictureError, error);
    QFile file(path("5.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(start), start.size());
    // Growing the file adds zeros without writing them. The shift needs the 64-bit type, as 8 <<
    // 30 does not fit an int.
    if (!file.resize(qint64(8) << 30))
        QSKIP("this file system cannot hold a sparse 8 GB file");
    file.close();

    const auto picture = readSlidePicture(path("5.jpg"), QSize(160, 100));

    QCOMPARE(picture.error, error);
    // A refused file has no pixels to look at.
    if (error == SlidePictureError::None)
        QCOMPARE(slideNumberOf(picture.image.pixel(80, 50)), 9);
}

void SlidePictureTest::refusesBadFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<SlidePictureError>("error");

    const QByteArray jpeg = jpegBytes(QSize(640, 480), slideColour(1));
    QTest::newRow("missing") << "none" << QByteArray() << SlidePictureError::Missing;
    QTest::newRow("empty file") << "file" << QByteArray() << SlidePictureError::NotAPicture;
    QTest::newRow("text file") << "file" << QByteArray("barkod;urun;satis\n1;a;2\n")
                               << SlidePictureError::NotAPicture;
    // Just the start-of-image marker, with no picture behind it, counts as no picture and not as a
    // truncated one.
    QTest::newRow("JPEG start only") << "file" << jpeg.left(2) << SlidePictureError::NotAPicture;
    QTest::newRow("truncated JPEG") << "file" << cutInHalf(jpeg) << SlidePictureError::Truncated;
    QTest::newRow("truncated progressive JPEG")
        << "file" << cutInHalf(jpegBytes(QSize(640, 480), slideColour(1), true))
        << SlidePictureError::Truncated;
    // The thumbnail brings an end marker of its own, which must not pass for the end of the
    // picture around it.
    QTest::newRow("truncated, thumbnail complete")
        << "file" << cutInHalf(withThumbnail(jpeg)) << SlidePictureError::Truncated;
    // A JPEG ends with FF D9; with the D9 gone the end marker is incomplete, though the image data
    // is all there.
    QTest::newRow("JPEG without its last byte") << "file" << jpeg.chopped(1) << SlidePictureError::Truncated;
    QTest::newRow("folder") << "folder" << QByteArray() << SlidePictureError::NotAFile;
    // A plain open for reading waits until somebody writes to the pipe, so a reader that opened it
    // that way would hang here.
    QTest::newRow("named pipe") << "fifo" << QByteArray() << SlidePictureError::NotAFile;
}

void SlidePictureTest::refusesBadFiles() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(SlidePictureError, error);
    const QString file = path("3.jpg");
    // The kind "none" matches no branch, which leaves the path without a file for the missing
    // case.
    if (kind == "file")
        QVERIFY(writeFile(file, content));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(file));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);

    const auto picture = readSlidePicture(file, QSize(320, 200));

    QCOMPARE(picture.error, error);
    QVERIFY(picture.image.isNull());
}

void SlidePictureTest::refusesAboveHundredMegapixels_data() {
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<bool>("refused");

    QTest::newRow("40000 x 40000") << QSize(40000, 40000) << true;
    // 10001 x 10000 is 100,010,000 pixels and the next row's 12500 x 8001 is 100,012,500, both
    // just above the limit; 12500 x 8000 is exactly 100,000,000 and still allowed.
    QTest::newRow("one column above 100 MP") << QSize(10001, 10000) << true;
    QTest::newRow("one row above 100 MP") << QSize(12500, 8001) << true;
    QTest::newRow("exactly 100 MP") << QSize(12500, 8000) << false;
}

void SlidePictureTest::refusesAboveHundredMegapixels() {
    QFETCH(QSize, claimed);
    QFETCH(bool, refused);
    const QByteArray bomb =
        withClaimedSize(jpegBytes(QSize(64, 48), slideColour(2)), claimed.width(), claimed.height());
    // withClaimedSize returns nothing if it finds no frame header to patch.
    QVERIFY(!bomb.isEmpty());
    QVERIFY(writeFile(path("4.jpg"), bomb));

    const auto picture = readSlidePicture(path("4.jpg"), QSize(320, 200));

    // Only TooLarge is asked about: the file holds data for 64 x 48 pixels, so a claim within the
    // limit may still fail for another reason.
    QCOMPARE(picture.error == SlidePictureError::TooLarge, refused);
}

void SlidePictureTest::refusesFileTooLargeToBeAPicture() {
    // A picture without its end marker, then a sparse tail past the limit: the search for the
    // end marker gives up at the limit instead of holding the whole file in memory.
    const QByteArray head = jpegBytes(QSize(64, 48), slideColour(5));
    QVERIFY(!head.isEmpty());
    QFile file(path("5.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Leaves out the last two bytes, the end marker FF D9.
    QCOMPARE(file.write(head.left(head.size() - 2)), head.size() - 2);
    // One byte past the limit, the smallest file that must be refused; the added zeros contain no
    // marker.
    QVERIFY(file.resize(zolvek::slideshow::maxSlideFileBytes + 1));
    file.close();

    const auto picture = readSlidePicture(path("5.jpg"), QSize(320, 200));

    QCOMPARE(picture.error, SlidePictureError::TooLong);
    QVERIFY(picture.image.isNull());
}

namespace {

// Bytes this process has read from files so far.
qint64 bytesReadByThisProcess() {
    // Linux keeps these counts per process; elsewhere the file is missing and the result is -1, on
    // which the caller skips its test.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        // rchar counts the bytes handed over by read calls, whether they came from disk or cache,
        // so a warm cache does not hide a long read. The name with its colon takes 6 characters.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

void SlidePictureTest::paddingBeforeThePictureNotReadThrough_data() {
    QTest::addColumn<int>("segments");
    QTest::addColumn<qint64>("zeros"); // after the start of image, instead of segments
    QTest::addColumn<SlidePictureError>("error");

    // A full segment is a 2-byte marker plus at most 0xFFFF bytes, 65537 together. The division
    // rounds down, and one segment less leaves room for the picture's own header.
    const int withinHeader = static_cast<int>(zolvek::slideshow::maxSlideHeaderBytes / (2 + 0xFFFF)) - 1;
    // 3200 segments of 65537 bytes come to about 210 million bytes.
    QTest::newRow("200 MB of segments before the picture")
        << 3200 << qint64(0) << SlidePictureError::HeaderTooLong;
    QTest::newRow("as many segments as a picture may carry")
        << withinHeader << qint64(0) << SlidePictureError::None;
    QTest::newRow("1 GB without a marker after the start")
        << 0 << (qint64(1) << 30) << SlidePictureError::HeaderTooLong;
}

void SlidePictureTest::paddingBeforeThePictureNotReadThrough() {
    QFETCH(int, segments);
    QFETCH(qint64, zeros);
    QFETCH(SlidePictureError, error);
    const QByteArray picture = jpegBytes(QSize(320, 200), slideColour(6));
    if (zeros > 0) {
        QFile file(path("6.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("\xFF\xD8", 2), 2);
        // Gives the two start bytes, zeros up to the given offset, then the picture without its
        // own start bytes, hence mid(2) and the size less 2.
        if (!file.resize(zeros) || !file.seek(zeros) || file.write(picture.mid(2)) != picture.size() - 2)
            QSKIP("this file system cannot hold the sparse file");
    } else {
        QVERIFY(zolvek::testsupport::writePaddedJpeg(path("6.jpg"), segments, picture));
    }
    // Taken after the file is built, so that the difference covers the reading of the picture and
    // little else.
    const qint64 before = bytesReadByThisProcess();
    if (before < 0)
        QSKIP("no count of the bytes read (/proc/self/io) here");

    const auto picture6 = readSlidePicture(path("6.jpg"), QSize(160, 100));
    // Computed before the checks, since QFileInfo and the messages are no part of what is
    // measured.
    const qint64 read = bytesReadByThisProcess() - before;

    QCOMPARE(picture6.error, error);
    if (error == SlidePictureError::None)
        QCOMPARE(slideNumberOf(picture6.image.pixel(80, 50)), 6);
    // Never more than a header may hold, and the reading ahead of a few chunks, for a refused
    // file; a shown one once, and no more.
    const qint64 allowed = error == SlidePictureError::None
                               ? QFileInfo(path("6.jpg")).size() + (1 << 20)
                               : zolvek::slideshow::maxSlideHeaderBytes + (1 << 20);
    // The extra 1 << 20 bytes, 1 MB, also cover the few bytes spent on reading the counter itself.
    QVERIFY2(read <= allowed, qPrintable(QStringLiteral("read %1 bytes").arg(read)));
}

// QImage and its readers work without a window system, so a core application is enough.
QTEST_GUILESS_MAIN(SlidePictureTest)
#include "tst_slidepicture.moc"
