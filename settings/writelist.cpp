#include "ayarlarkayit.h"
#include "codepage.h"
#include "codepagefile.h"
#include "listfilefailure.h"
#include "listfileslot.h"

#include <QFileInfo>
#include <QListWidget>

namespace ayarlarkayit {

namespace {

// A list file that is there keeps its encoding; a new one is UTF-8.
platform::TextEncoding encodingToKeep(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return platform::TextEncoding::Utf8;
    const std::optional<platform::DecodedFile> old = platform::readDecodedFile(path);
    return old ? old->encoding : platform::TextEncoding::Utf8;
}

// Writes the items, one line each; returns 0, or the errno of the step that failed. Lines
// written before a failure stay in the file.
int writeItems(const QListWidget& list, const QString& path) {
    const platform::TextEncoding encoding = encodingToKeep(path);
    ListFileSlot slot;
    if (!slot.openForWriting(path))
        return slot.error();

    constexpr qsizetype flushAt = 64 * 1024;
    const QByteArray lineEnd = platform::encodeText(u"\r\n", encoding);
    QByteArray pending = platform::byteOrderMark(encoding).toByteArray();
    pending.reserve(flushAt + 4096);
    const int count = list.count();
    for (int row = 0; row < count; ++row) {
        pending += platform::encodeText(list.item(row)->text(), encoding);
        pending += lineEnd;
        if (pending.size() >= flushAt) {
            if (!slot.write(pending))
                return slot.error();
            pending.clear();
        }
    }
    if (!slot.write(pending) || !slot.close())
        return slot.error();
    return 0;
}

} // namespace

void WriteList(QListWidget* list, const QString& path) {
    if (list == nullptr || list->count() <= 0)
        return; // an empty list box leaves the file alone
    // The slot is closed again before the message box is shown.
    const int error = writeItems(*list, path);
    if (error != 0)
        showWriteListFailure(listFileFailure(error));
}

} // namespace ayarlarkayit
