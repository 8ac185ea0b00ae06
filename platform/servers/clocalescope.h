#pragma once

// Client libraries that read their configuration or their keys with the C library's letter
// case: under a Turkish locale toupper('i') is not 'I', so Firebird's client refuses every line
// of databases.conf and the ODBC driver manager, matching "Driver" with "DRIVER", finds no
// driver. Each call into one runs under the C locale, for the calling thread only.

#include <clocale>
#include <locale.h>

namespace platform {

class CLocaleScope {
public:
    CLocaleScope() : previous_(::uselocale(cLocale())) {}
    ~CLocaleScope() {
        if (previous_)
            ::uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale() {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return c;
    }
    locale_t previous_;
};

} // namespace platform
