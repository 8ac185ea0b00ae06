#pragma once

// What a look-up on a column did or will do: through an index, or by scanning and why.

#include <cstdint>
#include <string>

namespace jet {

// How the last findFirst went: through an index, or by scanning and why.
struct SearchRoute {
    std::u16string index;       // the index used; empty when the table was scanned
    std::string scanReason;     // why it scanned
    bool missConfirmed = false; // the index found nothing and a scan confirmed it
    bool fileChanged = false;   // the file changed while it was read and was read again afresh
};

// What a look-up on a column will do on this file before any value is known.
struct LookupPlan {
    enum class WhyNot {
        None,
        Version,    // indexes of the file's format version are not read
        SortOrder,  // a text column in a sort order whose key codes are not known
        ColumnType, // no key codes are known for the column's type
        NoIndex,    // no ascending index begins with the column
        Damaged,    // the index's pages are damaged
        Mismatch,   // an entry does not lead to a row holding its key
    };
    std::u16string index; // the index the look-up uses; empty: it scans
    WhyNot why = WhyNot::None;
    std::string whyNot;          // why it scans, for people
    std::uint32_t damagedPage = 0; // WhyNot::Damaged: the index page at fault
    bool missTrusted = false;    // a miss through the index needs no scan
    std::uint64_t scanBytes = 0; // bytes a scan of the table reads
};

} // namespace jet
