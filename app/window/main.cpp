/*
 * Starts Qt, shows the price-check window and runs the event loop; the QApplication must exist
 * before any widget is built.
 */
#include "endprogram.h"
#include "pricecheckwindow.h"
#include "programfolder.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    zolvek::window::PriceCheckWindow window(zolvek::programFolder(), zolvek::window::endProgramNow);
    window.showOnWholeScreen();
    return QApplication::exec();
}
