#pragma once

// One field's value as the reader delivers it.

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

struct Value {
    enum class Kind {
        Null,
        Text,   // Text and Memo
        Double, // Double and Single (as the double the Single holds)
        Exact,  // Currency ("12.5000"), Decimal/Numeric, Byte, Integer, Long: C-locale digits
        Boolean,
        DateTime, // days since 1899-12-30 in number
        Binary,   // Binary, OLE, GUID
        // Access 2007 and later; neither text nor a number to the look-up. Their readable form
        // is in exact.
        ComplexKey,       // Complex: the key (decimal) of the row's entries in the hidden table
        DateTimeExtended, // "YYYY-MM-DDTHH:MM:SS.fffffff"
    };

    Kind kind = Kind::Null;
    std::u16string text;
    double number = 0;
    std::string exact;
    bool boolean = false;
    std::vector<std::uint8_t> binary;

    bool isNull() const { return kind == Kind::Null; }
};

// "YYYY-MM-DDTHH:MM:SS" for a Jet date/time (days since 1899-12-30, the fraction the time of day),
// rounded to the second. Values outside years 1..9999 give an empty string.
std::string formatDateTime(double days);

// The readable form of a stored Date/Time Extended value (42 ASCII bytes); empty when the bytes
// are not digits where digits belong.
std::string formatExtendedDateTime(const std::uint8_t* stored, std::size_t size);

} // namespace jet
