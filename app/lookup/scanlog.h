#pragma once

// The installer's scan log: with ZOLVEK_SCAN_LOG=1 in the environment the window writes one line
// per scan to standard error (the journal, under the kiosk unit): the barcode, what came of it
// and how long the look-up took. Nothing else goes into it: no password, no settings content.

#include "lookup.h"

#include <QString>

namespace zolvek::lookup {

// The line for one scan, without its line end, e.g.
//   scan barcode="8690000000017" result=found ms=4
//   scan barcode="123" result=not-found ms=3
//   scan barcode="8690000000017" result=failed stage=password error=file-not-found ms=2
//   scan barcode="036000291452" result=found form=ean-13 key="0036000291452" ms=5
//   scan barcode="2800123004825" result=found form=terazi mask=1 key="2800123" ms=6
// form= names the other form looked up after the scanned barcode missed (found or not).
// The barcode comes from the scanner: control and other invisible characters, the backslash
// and the quote are escaped, and a barcode longer than fits a journal line is cut.
QString scanLogLine(const QString& barcode, const LookupReport& report, qint64 milliseconds);

// The line for an event of the serial scanner, e.g.
//   scanner device="/dev/ttyACM0" event=closed reason="Input/output error"
QString scannerLogLine(const QString& device, const QString& event, const QString& reason);

// Writes the line to standard error when the scan log is on.
void writeScanLogLine(const QString& line);

// runLookup(), and its line on standard error when the scan log is on. Whether it is on is read
// from the environment once, at the first scan.
LookupReport runLoggedLookup(LookupView& view, const QString& programFolder);

} // namespace zolvek::lookup
