#include "slidecheck.h"

#include "programfolder.h"
#include "slidepicture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace zolvek::check {

namespace {

constexpr int slideCount = 10;
// Small, so that even a huge JPEG is decoded quickly (the decoder scales while it reads).
const QSize trialSize(320, 180);

QString reason(slideshow::SlidePictureError error) {
    switch (error) {
    case slideshow::SlidePictureError::None:
        return QString();
    case slideshow::SlidePictureError::Missing:
        return QStringLiteral("yok");
    case slideshow::SlidePictureError::NotAFile:
        return QStringLiteral("dosya değil (klasör ya da aygıt)");
    case slideshow::SlidePictureError::Unopenable:
        return QStringLiteral("açılamıyor (izin yok)");
    case slideshow::SlidePictureError::NotAPicture:
        return QStringLiteral("resim değil");
    case slideshow::SlidePictureError::TooLarge:
        return QStringLiteral("100 megapikselden büyük, gösterilmez");
    case slideshow::SlidePictureError::Truncated:
        return QStringLiteral("yarım kalmış (kesik) JPEG");
    case slideshow::SlidePictureError::Undecodable:
        return QStringLiteral("çözülemiyor (bozuk)");
    }
    return QString();
}

// Why a file in slayt/ is never shown, with the name it would need.
QString neverShownReason(const QString& name) {
    static const QRegularExpression numbered(QStringLiteral("^0*([0-9]+)\\.(jpe?g)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = numbered.match(name);
    if (!match.hasMatch())
        return QStringLiteral("yalnızca 1.jpg ... 10.jpg adları gösterilir");
    const int number = match.captured(1).toInt();
    if (number < 1 || number > slideCount)
        return QStringLiteral("yalnızca 1'den 10'a kadar numaralar gösterilir");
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
    if (!QFileInfo(folder).isDir()) {
        report.warning(
            QStringLiteral("slayt klasörü yok; boşta slayt gösterisi resimsiz kalır."),
            QStringLiteral("mkdir %1 ve resimleri 1.jpg ... 10.jpg adlarıyla içine koyun.").arg(folder));
        return;
    }

    QList<int> shown;
    QList<int> missing;
    for (int n = 1; n <= slideCount; ++n) {
        const QString path = programPath(context.programFolder, QStringLiteral("\\slayt\\%1.jpg").arg(n));
        const slideshow::SlidePicture picture = slideshow::readSlidePicture(path, trialSize);
        if (picture.error == slideshow::SlidePictureError::Missing) {
            missing << n;
        } else if (picture.error != slideshow::SlidePictureError::None) {
            report.warning(QStringLiteral("%1: %2; bu slaytın yerinde önceki resim kalır.")
                               .arg(path, reason(picture.error)),
                           QStringLiteral("dosyayı geçerli bir JPEG ile değiştirin."));
        } else if (context.otherUser && !readableBy(*context.otherUser, path)) {
            report.warning(QStringLiteral("%1: pencereyi çalıştıran kullanıcı %2 okuyamaz.")
                               .arg(path, context.otherUser->name),
                           QStringLiteral("chmod 644 ") + path);
        } else {
            shown << n;
        }
    }
    if (shown.isEmpty())
        report.warning(
            QStringLiteral("Gösterilecek slayt yok; boşta slayt gösterisi resimsiz kalır."),
            QStringLiteral("resimleri 1.jpg ... 10.jpg adlarıyla %1 klasörüne koyun.").arg(folder));
    else
        report.ok(QStringLiteral("Gösterilecek slaytlar: ") + numberList(shown));
    if (!missing.isEmpty() && !shown.isEmpty())
        report.warning(QStringLiteral("Eksik slaytlar: %1 (bu numaralarda önceki resim kalır).")
                           .arg(numberList(missing)));

    static const QRegularExpression slideName(QStringLiteral("^([1-9]|10)\\.jpg$"));
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!slideName.match(name).hasMatch())
            report.warning(
                QStringLiteral("%1/%2 hiç gösterilmez: %3.").arg(folder, name, neverShownReason(name)));
    }
}

} // namespace zolvek::check
