#pragma once

// Heap allocations made by the whole process (every thread, C++ and C alike) since it started:
// the benchmark takes the difference across one look-up.

#include <cstdint>

std::uint64_t allocationsMade();
