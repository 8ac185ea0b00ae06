#pragma once

// zolvek-bench-lookup's own command line, and the window's look-up timed on a database of the
// user's own (a copy of the shop's file, or the file on the share itself).

#include <QString>
#include <optional>

struct BenchOptions {
    bool help = false;
    QString database;     // empty: the generated benchmark
    QString barcode;      // with database
    QString passwordFile; // the first line is the database password; empty: no password
    int runs = 21;
    bool serversOnly = false; // --servers: only the look-ups on servers
};

// nullopt (with a message on standard error) for arguments that do not make sense.
std::optional<BenchOptions> parseBenchOptions(int argc, char** argv);

void printBenchUsage();

// Times the window's look-up of options.barcode in options.database: a program folder is made
// whose QEL.dll names the database and whose QEL.key holds the password file's line. Prints the
// answer, the median time, and the reads and bytes of one look-up; 1 when a look-up fails.
int timeOwnFile(const BenchOptions& options);
