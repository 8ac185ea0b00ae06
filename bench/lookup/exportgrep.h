#pragma once

// The shell pipeline a shop would otherwise use: mdb-export FILE urunler | grep BARCODE.

#include <QString>

// Runs the pipeline once; false when it fails or prints no line.
bool runExportGrep(const QString& database, const QString& barcode);
