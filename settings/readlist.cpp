#include "ayarlarkayit.h"
#include "codepage.h"
#include "listfileslot.h"
#include "listitems.h"

#include <QListWidget>

namespace ayarlarkayit {

void ReadList(QListWidget* list, const QString& path) {
    // Every failure ends the loading quietly; what was added before it stays.
    if (list == nullptr)
        return;
    QByteArray bytes;
    {
        ListFileSlot slot;
        if (!slot.openForReading(path) || !slot.readAll(bytes) || !slot.close())
            return;
    }
    const QString text = platform::decodeText(bytes, platform::detectEncoding(bytes));
    bytes.clear();
    // One insertion for all items: the list box lays itself out and repaints once. A sorted list
    // box puts each item in its sorted place instead.
    list->addItems(parseListItems(text).items);
}

} // namespace ayarlarkayit
