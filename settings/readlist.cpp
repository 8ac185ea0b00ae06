#include "ayarlarkayit.h"
#include "codepage.h"
#include "listfileslot.h"
#include "listitems.h"

#include <QListWidget>
#include <algorithm>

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
    QStringList items = parseListItems(text);
    // An unsorted list box takes all items in one insertion, laid out and repainted once. A
    // sorted one puts each item in its sorted place; given in (ascending) order, each lands
    // just after the one before, instead of shifting most of the list.
    if (list->isSortingEnabled())
        std::sort(items.begin(), items.end());
    list->addItems(items);
}

} // namespace ayarlarkayit
