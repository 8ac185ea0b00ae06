#include "endprogram.h"
#include "pricecheckwindow.h"
#include "programfolder.h"

#include <QApplication>
#include <sys/prctl.h>

int main(int argc, char** argv) {
    // The window holds the database password and the keys derived from it: no core dump of it
    // is written, and no other process of the kiosk user may read its memory.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    QApplication application(argc, argv);
    zolvek::window::PriceCheckWindow window(zolvek::programFolder(), zolvek::window::endProgramNow);
    window.showOnWholeScreen();
    return QApplication::exec();
}
