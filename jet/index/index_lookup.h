#pragma once

// How a look-up on one column can use the table's indexes: which index, the key bytes that the
// wanted value's entries begin with, and when a miss may be believed without a scan.

#include "jet/file/bytes.h"
#include "jet/read/table_info.h"
#include "lookup_plan.h"
#include "index_key.h"

#include <optional>
#include <string>

namespace jet {

// A look-up value read against a number column, as Jet reads a text parameter there: optional
// sign and decimal digits; leading zeros do not count. nullopt: not a number (a type mismatch).
struct NumberParameter {
    bool negative = false;
    std::string digits; // without leading zeros; "0" for zero
};
std::optional<NumberParameter> readNumberParameter(std::u16string_view value);

// Whether a stored number equals the parameter.
bool numberEquals(const Value& stored, const NumberParameter& wanted);

bool isNumberColumn(ColumnType type);

// The index a look-up on `column` may use, or why none: ascending on `column` as its first
// column, and for text the General sort order, in a format version whose index pages are read.
struct IndexChoice {
    const IndexInfo* index = nullptr;
    LookupPlan::WhyNot why = LookupPlan::WhyNot::None;
    std::string whyNot; // when index is null
};
IndexChoice chooseIndex(const Format& format, const TableInfo& table, const ColumnInfo& column);

// The bytes every entry for `value` begins with, or why the index cannot find it.
struct KeyPrefix {
    std::optional<IndexKey> bytes;
    std::string whyNot;
};
KeyPrefix textKeyPrefix(std::u16string_view value, TextKeyLayout layout);
KeyPrefix numberKeyPrefix(ColumnType type, const NumberParameter& value);

// Whether the column key at the start of an entry's key is `key` (a whole column key).
bool entryKeyStartsWith(Bytes entryKey, const IndexKey& key);

// Whether a stored text with characters of unknown codes can share the entries of `wanted`
// (a text of known codes) without being equal to it: each of its characters taken as the
// letters, digit or sign whose codes it shares (accented Latin letters as their letters,
// ligatures as their pair, superscript and full-width digits as digits, tab and no-break space
// as space, soft hyphen and dashes as hyphen) gives exactly the codes of `wanted` ("-1" beside
// "1": on Jet 4.0 the hyphen adds only marks). Any other character (a control character, a sign
// whose codes were never seen) makes it false: the row is taken as changed under its entry, a
// clean failure where such a text was really stored.
bool onlyMarksApart(std::u16string_view stored, std::u16string_view wanted, TextKeyLayout layout);

// A miss through the index is believed when its stored count of entries or of distinct keys
// equals the table's stored row count (see NOTES.md).
bool missTrusted(const TableInfo& table, const IndexInfo& index);

} // namespace jet
