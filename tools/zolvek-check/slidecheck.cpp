/*
 * Tries the numbered pictures of the idle slideshow through the slideshow's own reader and reports
 * those that would be left out, appear in other colours or take long to read. checkSlides first
 * makes sure the folder is there, then puts each number through a chain of tests in which the
 * first hit decides what is reported. Numbers that can be shown collect in one list and absent
 * ones in another, and the two lists give the summary. Last, the folder's entries are compared by
 * name alone, to explain the files that no slide number reaches.
 */
#include "slidecheck.h"

#include "programfolder.h"
#include "slidecolours.h"
#include "slidepicture.h"

#include <QDir>
#include <QImageReader>
#include <QLocale>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace zolvek::check {

namespace {

// The name pattern in checkSlides and the Turkish texts spell out 1 to 10 by hand, so a new count
// has to be changed there too.
constexpr int slideCount = 10;
// Small, so that even a huge JPEG is decoded quickly (the decoder scales while it reads).
const QSize trialSize(320, 180);

constexpr qint64 mebibyte = 1024 * 1024;
// Past either, reading the slide takes the PC a noticeable while each time it comes up (a
// 31-megapixel photo of 60 MB some 300 ms of a core): a 4K screen's pixels, and a file size no
// picture of them needs.
constexpr qint64 largeSlidePixels = 3840LL * 2160;
constexpr qint64 largeSlideBytes = 16 * mebibyte;

// A warning for a slide larger than a screen shows, with the size to save it at; empty when not.
QString largeSlide(const QString& path) {
    // size() asks for the dimensions without decoding the picture. When they can't be told it is
    // -1 x -1, whose product is 1, so the file size alone decides.
    const QSize size = QImageReader(path).size();
    const qint64 bytes = QFileInfo(path).size();
    // The limit is on the pixel count, not on either side: 2160 x 3840 gives 8,294,400 and still
    // passes, 6000 x 4000 gives 24,000,000 and doesn't. The cast comes before the multiplication
    // so that huge dimensions can't overflow an int.
    if (qint64(size.width()) * size.height() <= largeSlidePixels && bytes <= largeSlideBytes)
        return QString();
    // Gives the decimal comma that the Turkish text needs: 23,500,000 bytes become "23,5".
    const QLocale turkish(QLocale::Turkish);
    return QStringLiteral("%1 büyük: %2 × %3 piksel, %4 MB; her gösterilişinde okunması bilgisayarı uğraştırır. "
                          "Bir slayt en çok %5 × %6 piksel ve %7 MB olsun.")
        .arg(path)
        .arg(size.width())
        .arg(size.height())
        .arg(turkish.toString(double(bytes) / 1e6, 'f', 1))
        .arg(3840)
        .arg(2160)
        .arg(largeSlideBytes / mebibyte);
}

// reason is set into the middle of checkSlides' warning, after the path and before a semicolon, so
// it starts in lower case and has no full stop; fix is a sentence of its own.
struct Refusal {
    QString reason;
    QString fix;
};

// Why the slideshow leaves the picture at path out, and what to do about it.
Refusal refusal(slideshow::SlidePictureError error, const QString& path) {
    const QString replace = QStringLiteral("dosyayı geçerli bir JPEG ile değiştirin.");
    // There is no default, so a compiler that checks enum switches can point out a new error that
    // has no text yet.
    switch (error) {
    case slideshow::SlidePictureError::None:
        return {};
    case slideshow::SlidePictureError::Missing:
        return {QStringLiteral("yok"), replace};
    case slideshow::SlidePictureError::NotAFile:
        return {QStringLiteral("dosya değil (klasör ya da aygıt)"), replace};
    case slideshow::SlidePictureError::Unopenable:
        return {QStringLiteral("açılamıyor (izin yok)"), replace};
    case slideshow::SlidePictureError::NotAPicture:
        return {QStringLiteral("resim değil"), replace};
    case slideshow::SlidePictureError::TooLarge:
        return {
            QStringLiteral("%1 megapikselden büyük, gösterilmez").arg(slideshow::maxSlidePixels / 1'000'000),
            replace};
    case slideshow::SlidePictureError::HeaderTooLong:
        // The one arg(path) fills each %1 in the command. jpegtran writes to a second file, and &&
        // lets mv replace the slide only when that succeeded.
        return {QStringLiteral("resmin kendisinden önce %1 MiB'tan fazla ek veri var (meta veri bölümleri: "
                               "Exif, XMP, renk profili), gösterilmez")
                    .arg(slideshow::maxSlideHeaderBytes / mebibyte),
                QStringLiteral("resmi ek veriler olmadan yeniden kaydedin: resim düzenleyicide meta verileri "
                               "atarak ya da jpegtran ile (libjpeg-turbo-progs paketi): "
                               "jpegtran -copy none -outfile %1.yeni %1 && mv %1.yeni %1")
                    .arg(path)};
    case slideshow::SlidePictureError::TooLong:
        return {QStringLiteral("ilk %1 MiB içinde JPEG bitiş işareti yok, gösterilmez")
                    .arg(slideshow::maxSlideFileBytes / mebibyte),
                QStringLiteral("resmi ekran boyutunda (ör. 1920 x 1080) yeniden kaydedin ya da dosyayı "
                               "yeniden kopyalayın.")};
    case slideshow::SlidePictureError::Truncated:
        return {QStringLiteral("yarım kalmış (kesik) JPEG"), replace};
    case slideshow::SlidePictureError::Undecodable:
        return {QStringLiteral("çözülemiyor (bozuk)"), replace};
    }
    return {};
}

// Why a file in slayt/ is never shown, with the name it would need.
QString neverShownReason(const QString& name) {
    // The zeros stay outside the first group, so "007.JPG" captures "7". For "0.jpg" the group
    // still needs a digit and takes the zero, which the range test then turns down.
    static const QRegularExpression numbered(QStringLiteral("^0*([0-9]+)\\.(jpe?g)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = numbered.match(name);
    if (!match.hasMatch())
        return QStringLiteral("yalnızca 1.jpg ... 10.jpg adları gösterilir");
    // toInt gives 0 for a number too long for an int, so such a name also ends in the range
    // message.
    const int number = match.captured(1).toInt();
    if (number < 1 || number > slideCount)
        return QStringLiteral("yalnızca 1'den 10'a kadar numaralar gösterilir");
    // Left here are names with a good number in the wrong spelling: "03.jpg", "3.JPG" and "3.jpeg"
    // are all told to become 3.jpg.
    return QStringLiteral("adı tam olarak %1.jpg olmalı (küçük harf, başında sıfır yok)").arg(number);
}

QString numberList(const QList<int>& numbers) {
    QStringList out;
    for (int n : numbers)
        out << QString::number(n);
    return out.join(QStringLiteral(", "));
}

} // namespace

void checkSlides(Report& report, const CheckContext& context) {
    const QString folder = programPath(context.programFolder, QStringLiteral("\\slayt"));
    report.heading(QStringLiteral("Slaytlar: ") + folder);
    // Also true when slayt is a plain file. Returning here saves a separate line for each slide
    // that can't be there.
    if (!QFileInfo(folder).isDir()) {
        report.warning(
            QStringLiteral("slayt klasörü yok; boşta slayt gösterisi resimsiz kalır."),
            QStringLiteral("mkdir %1 ve resimleri 1.jpg ... 10.jpg adlarıyla içine koyun.").arg(folder));
        return;
    }

    // A slide with a refusal, wrong colours or no read permission goes into neither list, as its
    // own warning has named it already.
    QList<int> shown;
    QList<int> missing;
    for (int n = 1; n <= slideCount; ++n) {
        const QString path = programPath(context.programFolder, QStringLiteral("\\slayt\\%1.jpg").arg(n));
        const slideshow::SlidePicture picture = slideshow::readSlidePicture(path, trialSize);
        if (picture.error == slideshow::SlidePictureError::Missing) {
            missing << n;
        } else if (picture.error != slideshow::SlidePictureError::None) {
            const Refusal why = refusal(picture.error, path);
            report.warning(
                QStringLiteral("%1: %2; bu slaytın yerinde önceki resim kalır.").arg(path, why.reason),
                why.fix);
        } else if (const QImage reference = referencePicture(path, picture.image);
                   !reference.isNull() && !sameColours(picture.image, reference)) {
            // referencePicture gives a null image for real JPEG data, so this concerns other
            // formats saved under a .jpg name.
            report.warning(QStringLiteral("%1: ekranda dosyadakinden farklı renklerle görünür.").arg(path),
                           QStringLiteral("resmi JPEG olarak yeniden kaydedin."));
        } else if (context.otherUser && !readableBy(*context.otherUser, path)) {
            report.warning(QStringLiteral("%1: pencereyi çalıştıran kullanıcı %2 okuyamaz.")
                               .arg(path, context.otherUser->name),
                           QStringLiteral("chmod 644 ") + path);
        } else {
            // Size is only a remark: the slide still counts as shown. The fix text has no arg()
            // call, which would take its "%90" for a place marker.
            if (const QString large = largeSlide(path); !large.isEmpty())
                report.warning(large, QStringLiteral("resmi ekranın boyutunda, 1920 × 1080 piksel olarak yeniden "
                                                     "kaydedin (JPEG, kalite %90 yeter)."));
            shown << n;
        }
    }
    if (shown.isEmpty())
        report.warning(
            QStringLiteral("Gösterilecek slayt yok; boşta slayt gösterisi resimsiz kalır."),
            QStringLiteral("resimleri 1.jpg ... 10.jpg adlarıyla %1 klasörüne koyun.").arg(folder));
    else
        report.ok(QStringLiteral("Gösterilecek slaytlar: ") + numberList(shown));
    // With no slide to show, the warning above already covers the whole folder, so the missing
    // numbers are listed only beside some that work.
    if (!missing.isEmpty() && !shown.isEmpty())
        report.note(QStringLiteral("Eksik slaytlar: %1. On slayttan azı da olur; bu numaralarda bir önceki "
                                   "resim ekranda kalır.")
                        .arg(numberList(missing)));

    // Case matters here, unlike in neverShownReason, which gets just the names this pattern turns
    // down.
    static const QRegularExpression slideName(QStringLiteral("^([1-9]|10)\\.jpg$"));
    // Hidden entries and subfolders are listed as well, so a stray Thumbs.db or a folder of
    // originals is explained too.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!slideName.match(name).hasMatch())
            report.warning(
                QStringLiteral("%1/%2 hiç gösterilmez: %3.").arg(folder, name, neverShownReason(name)));
    }
}

} // namespace zolvek::check
