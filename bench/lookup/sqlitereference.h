#pragma once

// The reference for indexed look-ups: the same rows in an SQLite file with an index on barkod,
// each look-up opening the file, running one bound query and closing it again.

#include <optional>
#include <vector>

// Timings in milliseconds of runs look-ups on rows generated rows, found and not found in
// turn; nullopt with a message on standard error when anything fails or answers wrong.
std::optional<std::vector<double>> sqliteIndexedLookups(int rows, int runs);
