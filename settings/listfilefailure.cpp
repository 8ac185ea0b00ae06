#include "listfilefailure.h"

#include <QMessageBox>
#include <cerrno>

namespace ayarlarkayit {

// This system's errors, mapped onto the file errors that users of the list files know:
//   76 "Path not found"         ENOENT, ENOTDIR, ENAMETOOLONG, ELOOP: a folder of the path is
//                               missing or is no folder
//   75 "Path/File access error" EACCES, EPERM, EISDIR: the file may not be opened so, or is a folder
//   70 "Permission denied"      EROFS, ETXTBSY, EBUSY, EAGAIN: a write-protected disk, or a file
//                               that is in use
//   61 "Disk full"              ENOSPC, EDQUOT, EFBIG
//   57 "Device I/O error"       EIO and every other error
ListFileFailure listFileFailure(int systemError) {
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return {76, QStringLiteral("Path not found")};
    case EACCES:
    case EPERM:
    case EISDIR:
        return {75, QStringLiteral("Path/File access error")};
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
        return {70, QStringLiteral("Permission denied")};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {61, QStringLiteral("Disk full")};
    default:
        return {57, QStringLiteral("Device I/O error")};
    }
}

QString writeListMessage(const ListFileFailure& failure) {
    return QStringLiteral("Error In WriteList\r\r") + QString::number(failure.number) +
           QStringLiteral(" - ") + failure.description;
}

void showWriteListFailure(const ListFileFailure& failure) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), writeListMessage(failure),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("writeListFailure"));
    box.exec();
}

} // namespace ayarlarkayit
