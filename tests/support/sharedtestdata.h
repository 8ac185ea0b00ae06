#pragma once

// The folder of real Jet files made by other programs, kept outside the project.

#include <QString>

namespace zolvek::testsupport {

// From ZOLVEK_SHARED_TESTDATA when set, else the folder this build was configured with.
QString sharedTestdataFolder();

// The path of one file in it, or empty when the folder or the file is absent (callers QSKIP).
QString sharedTestFile(const QString& name);

// The same for the Access 2007 and later files, in the folder "accdb" beside it.
QString sharedAccdbFile(const QString& name);

} // namespace zolvek::testsupport
