#pragma once

#include <algorithm>
#include <vector>

// The middle of the timings (the mean of the two middle ones for an even count).
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}
