/*
 * Formats two stored kinds of date as ISO-style text: a double counting days from 1899-12-30, and
 * digit strings counting days from 0001-01-01 plus ticks within the day. Both are shifted to days
 * from 1970-01-01 for civilFromDays. A value that cannot be shown gives an empty string.
 */
#include "value.h"

#include "jet/file/format.h"

#include <cmath>
#include <cstdio>

namespace jet {

namespace {

// Proleptic Gregorian date from days since 1970-01-01 (H. Hinnant's algorithm).
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Counts from 0000-03-01 instead, so that a leap day comes last in its year. Day 0 becomes
    // 719468, which works out as day 306 of the March-based year 1969: 1970-01-01.
    z += 719468;
    // Rounds down for negative days too: -1 gives era -1, which keeps doe within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    y += m <= 2 ? 1 : 0;
}

} // namespace

std::string formatDateTime(double days) {
    // Jet keeps the date in the whole part and the time of day in the fraction, also before 1899.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    // Truncated, not floored: -1.25 is day -1 at 06:00, so 1899-12-29T06:00:00.
    const double whole = std::trunc(days);
    auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(days - whole) * 86400.0));
    auto day = static_cast<std::int64_t>(whole);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds and becomes midnight of day 2.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    constexpr std::int64_t kJetEpochFromUnix = -25569; // 1899-12-30
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(day + kJetEpochFromUnix, y, m, d);
    if (y < 1 || y > 9999)
        return {};
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(y), m, d,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return out;
}

std::string formatExtendedDateTime(const std::uint8_t* stored, std::size_t size) {
    namespace x = extended_date;
    if (size < x::kTicks + x::kTicksLength)
        return {};
    const auto digits = [&](std::size_t at, std::size_t length, std::uint64_t& out) {
        out = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (stored[i] < '0' || stored[i] > '9')
                return false;
            out = out * 10 + (stored[i] - '0');
        }
        return true;
    };
    // Ticks must stay below one day, and day 3652058 is 9999-12-31, the last with a four-digit
    // year.
    std::uint64_t days = 0, ticks = 0;
    if (!digits(x::kDays, x::kDaysLength, days) || !digits(x::kTicks, x::kTicksLength, ticks) ||
        ticks >= 86400 * x::kTicksPerSecond || days > 3652058)
        return {};
    const std::uint64_t seconds = ticks / x::kTicksPerSecond;
    // The fraction is kept exactly and padded to seven digits: 5 prints as .0000005.
    const std::uint64_t fraction = ticks % x::kTicksPerSecond;
    constexpr std::int64_t kYearOneFromUnix = -719162; // 0001-01-01
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(static_cast<std::int64_t>(days) + kYearOneFromUnix, y, m, d);
    char out[48];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02d.%07llu", static_cast<int>(y), m, d,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60), static_cast<unsigned long long>(fraction));
    return out;
}

} // namespace jet
