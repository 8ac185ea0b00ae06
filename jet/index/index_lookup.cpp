/*
 * Turns a search value into the leading bytes of an index key, and decides whether an index can
 * serve the search at all. chooseIndex picks an index or gives the reason for none; textKeyPrefix
 * and numberKeyPrefix then build the bytes that matching entries begin with, under the same type
 * and sort order limits. Number parameters pass through readNumberParameter first, whose
 * normalised form both numberKeyPrefix and numberEquals rely on. onlyMarksApart and numberEquals
 * compare stored values directly, without an index. No state is kept between calls.
 */
#include "index_lookup.h"

#include "jet/file/case_fold.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace jet {

namespace {

// Gives each whole number one spelling, so digit strings can be compared as text: "007" becomes
// "7", while "000" and an empty string become "0".
std::string withoutLeadingZeros(std::string digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : digits.substr(first);
}

// "12.5000" -> whole part and whether the fraction is zero.
struct ExactNumber {
    bool negative = false;
    std::string whole;
    bool integral = true;
};

// Splits decimal text without converting it to floating point, so no digit is lost. "-12.5000"
// gives negative, whole "12" and not integral; text without digits before the point, or with
// anything else there, gives nullopt.
std::optional<ExactNumber> readExact(const std::string& text) {
    ExactNumber n;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        n.negative = true;
        ++i;
    }
    const std::size_t point = text.find('.', i);
    const std::string whole = text.substr(i, point == std::string::npos ? std::string::npos : point - i);
    if (whole.empty() ||
        !std::all_of(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    n.whole = withoutLeadingZeros(whole);
    if (point != std::string::npos)
        n.integral = text.find_first_not_of('0', point + 1) == std::string::npos;
    // Zero has no sign here, matching readNumberParameter; "-0.00" equals a wanted 0, while "-0.5"
    // keeps its sign.
    if (n.whole == "0" && n.integral)
        n.negative = false;
    return n;
}

// The characters with known codes that c sorts as (its letters without their accents, the
// digit or the hyphen it shares codes with; the hyphen as itself, which on Jet 4.0 adds only
// marks); empty: nothing is known of c.
std::u16string_view standIn(char16_t c) {
    // Latin-1 letters from U+00C0: what each sorts as; "" for the two signs among them.
    static constexpr std::u16string_view kLatin1[] = {
        u"A", u"A", u"A", u"A", u"A", u"A", u"AE", u"C", u"E", u"E", u"E", u"E", u"I", u"I", u"I",  u"I",
        u"D", u"N", u"O", u"O", u"O", u"O", u"O",  u"",  u"O", u"U", u"U", u"U", u"U", u"Y", u"TH", u"SS",
        u"A", u"A", u"A", u"A", u"A", u"A", u"AE", u"C", u"E", u"E", u"E", u"E", u"I", u"I", u"I",  u"I",
        u"D", u"N", u"O", u"O", u"O", u"O", u"O",  u"",  u"O", u"U", u"U", u"U", u"U", u"Y", u"TH", u"Y"};
    static constexpr std::u16string_view kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Characters from first to last, all sorting as `as`, or each as its own character of it:
    // U+0130 and U+0131 are I, U+FF10 to U+FF19 the digits.
    struct Alike {
        char16_t first, last;
        std::u16string_view as;
        bool each = false;
    };
    // clang-format off
    static constexpr Alike kAlike[] = {
        {u'\t', u'\t', u" "}, {u'\u00A0', u'\u00A0', u" "}, {u'-', u'-', u"-"}, {u'\u00AD', u'\u00AD', u"-"},
        {u'\u2013', u'\u2014', u"-"}, {u'\u00B2', u'\u00B3', u"23", true}, {u'\u00B9', u'\u00B9', u"1"},
        {u'\u011E', u'\u011F', u"G"}, {u'\u0130', u'\u0131', u"I"}, {u'\u015E', u'\u015F', u"S"},
        {u'\u0152', u'\u0153', u"OE"}, {u'\uFF10', u'\uFF19', u"0123456789", true},
        {u'\uFF21', u'\uFF3A', kLetters, true}, {u'\uFF41', u'\uFF5A', kLetters, true}};
    // clang-format on
    if (c >= u'\u00C0' && c <= u'\u00FF')
        return kLatin1[c - u'\u00C0'];
    for (const Alike& a : kAlike) {
        if (c < a.first || c > a.last)
            continue;
        // The offset into the range selects the character: U+FF13 is 3 past U+FF10 and gives "3".
        // The view points into a static literal, so it outlives the call.
        return a.each ? a.as.substr(std::size_t(c - a.first), 1) : a.as;
    }
    return {};
}

} // namespace

bool onlyMarksApart(std::u16string_view stored, std::u16string_view wanted, TextKeyLayout layout) {
    IndexKey codes;
    for (char16_t c : stored) {
        const auto own = textSortCode(c, layout);
        if (!own.empty()) {
            codes.insert(codes.end(), own.begin(), own.end());
            continue;
        }
        const std::u16string_view as = standIn(c);
        if (as.empty())
            return false;
        for (char16_t s : as) {
            // For a hyphen in Jet 4.0 this is empty: the character is known but adds no bytes.
            const auto shared = textSortCode(s, layout);
            codes.insert(codes.end(), shared.begin(), shared.end());
        }
    }
    const auto mine = textPrimaryKey(wanted, layout);
    // An empty wanted text, or one with a character without a code, has no primary key and matches
    // nothing.
    return mine && codes == *mine;
}

// Accepts one optional sign and then only digits; an empty value, a lone sign, a point or a space
// gives nullopt. "+007" becomes "7", and "-0" loses its sign so that zero has a single form.
std::optional<NumberParameter> readNumberParameter(std::u16string_view value) {
    NumberParameter p;
    std::size_t i = 0;
    if (!value.empty() && (value[0] == u'-' || value[0] == u'+')) {
        p.negative = value[0] == u'-';
        ++i;
    }
    if (i == value.size())
        return std::nullopt;
    std::string digits;
    for (; i < value.size(); ++i) {
        if (value[i] < u'0' || value[i] > u'9')
            return std::nullopt;
        digits.push_back(static_cast<char>(value[i]));
    }
    p.digits = withoutLeadingZeros(std::move(digits));
    if (p.digits == "0")
        p.negative = false;
    return p;
}

bool numberEquals(const Value& stored, const NumberParameter& wanted) {
    if (stored.kind == Value::Kind::Double) {
        // numberKeyPrefix converts the digits the same way, so both round a long number to the
        // same double.
        const double v = std::strtod(wanted.digits.c_str(), nullptr);
        return stored.number == (wanted.negative ? -v : v);
    }
    if (stored.kind != Value::Kind::Exact)
        return false;
    const auto n = readExact(stored.exact);
    // A stored value with a nonzero fraction never equals the parameter, which is always whole.
    return n && n->integral && n->negative == wanted.negative && n->whole == wanted.digits;
}

bool isNumberColumn(ColumnType type) {
    switch (type) {
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::BigInt:
    case ColumnType::Currency:
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::Numeric:
        return true;
    default:
        return false;
    }
}

// The returned pointer refers into table.indexes, so the table must outlive the choice. The checks
// run from the format down to the single index, and the first that fails supplies the reason.
IndexChoice chooseIndex(const Format& format, const TableInfo& table, const ColumnInfo& column) {
    if (format.indexPage.firstEntry == 0)
        return {nullptr, LookupPlan::WhyNot::Version, "indexes of this format version are not read"};
    if (column.type == ColumnType::Text &&
        (column.sortOrder != column::kGeneralSortOrder || column.sortOrderVersion != 0))
        return {nullptr, LookupPlan::WhyNot::SortOrder, "the column's sort order has no known key codes"};
    if (column.type != ColumnType::Text && column.type != ColumnType::Long &&
        column.type != ColumnType::Double)
        return {nullptr, LookupPlan::WhyNot::ColumnType, "no key codes are known for the column's type"};
    const IndexInfo* best = nullptr;
    for (const IndexInfo& i : table.indexes) {
        // The empty test must precede front(), and ascending must have an element whenever columns
        // does. Later columns may be of any kind, since only the start of the key is matched.
        if (!i.backed || i.columns.empty() || i.columns.front() != column.number || !i.ascending.front())
            continue;
        // A single-column index, and one whose misses can be believed, ahead of the others.
        const auto rank = [&](const IndexInfo& x) {
            // Trust outweighs being single-column: a trusted index on several columns ranks 2, an
            // untrusted one on a single column 1. Equal ranks keep the earlier index.
            return (missTrusted(table, x) ? 2 : 0) + (x.columns.size() == 1 ? 1 : 0);
        };
        if (!best || rank(i) > rank(*best))
            best = &i;
    }
    if (!best)
        return {nullptr, LookupPlan::WhyNot::NoIndex, "no ascending index begins with the column"};
    return {best, LookupPlan::WhyNot::None, {}};
}

KeyPrefix textKeyPrefix(std::u16string_view value, TextKeyLayout layout) {
    // The scan also takes dotless and dotted i for I and the long s for S, which the index
    // sorts elsewhere: a value with I or S is found by scanning.
    for (char16_t c : value) {
        const char16_t f = foldCase(c);
        if (f == u'I' || f == u'S')
            return {std::nullopt, "the value holds I or S, which the comparison matches with other letters"};
    }
    auto prefix = textMatchPrefix(value, layout);
    if (!prefix)
        return {std::nullopt, "the value holds characters without known key codes"};
    return {std::move(prefix), {}};
}

KeyPrefix numberKeyPrefix(ColumnType type, const NumberParameter& value) {
    if (type == ColumnType::Long) {
        // Digits beyond the range of Long match no row; an empty range of keys says so.
        const long long limit = std::numeric_limits<std::int32_t>::max();
        long long v = 0;
        if (value.digits.size() > 10)
            v = limit + 2;
        else
            v = std::stoll(value.digits);
        if (value.negative)
            v = -v;
        if (v > limit || v < -limit - 1)
            return {IndexKey{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}};
        return {longIndexKey(static_cast<std::int32_t>(v)), {}};
    }
    if (type == ColumnType::Double) {
        const double v = std::strtod(value.digits.c_str(), nullptr);
        // A parameter of zero arrives without a sign, so it gets a key; other negative values do
        // not.
        auto key = doubleIndexKey(value.negative ? -v : v);
        if (!key)
            return {std::nullopt, "no key codes are known for negative numbers"};
        return {std::move(key), {}};
    }
    return {std::nullopt, "no key codes are known for the column's type"};
}

// The size test comes first because std::equal reads key.size() bytes of the entry. Bytes after
// the prefix, such as those of further columns, are ignored.
bool entryKeyStartsWith(Bytes entryKey, const IndexKey& key) {
    return entryKey.size() >= key.size() && std::equal(key.begin(), key.end(), entryKey.begin());
}

// Decides whether finding no entry may count as finding no row; either stored count equal to the
// table's row count is enough.
bool missTrusted(const TableInfo& table, const IndexInfo& index) {
    return index.storedEntries == table.storedRowCount || index.storedKeys == table.storedRowCount;
}

} // namespace jet
