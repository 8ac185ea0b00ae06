/*
 * Builds the byte strings by which index entries are ordered, so that comparing keys byte by byte
 * ranks them as their values rank. Text passes through textSortCode one character at a time,
 * textPrimaryKey joins the codes, and textIndexKey frames them with a start byte and two end
 * bytes. Numbers are written big-endian with the top bit turned over. Text or a double that cannot
 * be encoded here yields nullopt, so callers need another way to find such a value.
 */
#include "index_key.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace jet {

namespace {

using Code = std::span<const std::uint8_t>;

// Sort codes of the letters a..z (capitals the same); 0 where no Access-made file showed one.
// Seen in the index entries of the Access-made test files (fixedText, indexTest,
// access2000-test, testIndexPropertiesV2000 and their system tables): no z anywhere.
constexpr std::array<std::uint8_t, 26> kLetterCodes = {
    0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59, 0x5B, 0x5C, 0x5E, 0x60, // a..m
    0x62, 0x64, 0x66, 0x68, 0x69, 0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x00, // n..z
};
// Digits 0..9: 0x36, 0x38, ... 0x48.
constexpr std::uint8_t kDigitZero = 0x36;
constexpr std::uint8_t kDigitStep = 2;

constexpr std::uint8_t kSpace[] = {0x07};
constexpr std::uint8_t kUnderscore[] = {0x2B, 0x03};

struct Codes {
    std::array<std::uint8_t, 26> letters{};
    std::array<std::uint8_t, 10> digits{};
    constexpr Codes() {
        letters = kLetterCodes;
        for (std::uint8_t d = 0; d < 10; ++d)
            digits[d] = static_cast<std::uint8_t>(kDigitZero + d * kDigitStep);
    }
};
// Static storage matters: textSortCode returns spans into this object.
constexpr Codes kCodes;

// Most significant byte first, since keys are compared from the left.
void appendBigEndian(IndexKey& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

} // namespace

Code textSortCode(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return Code(&kCodes.digits[c - u'0'], 1);
    if (c >= u'a' && c <= u'z')
        c = static_cast<char16_t>(c - u'a' + u'A');
    if (c >= u'A' && c <= u'Z') {
        // A reference, because the returned span points at the element itself; a local copy would
        // leave it dangling. A zero code, as for z, gives an empty span.
        const std::uint8_t& code = kCodes.letters[c - u'A'];
        return code ? Code(&code, 1) : Code();
    }
    if (c == u' ')
        return Code(kSpace, sizeof kSpace);
    if (c == u'_')
        return Code(kUnderscore, sizeof kUnderscore);
    return {};
}

// One character without a code voids the whole key, as leaving it out would give the key of
// another text. "a_" becomes 4A 2B 03.
std::optional<IndexKey> textPrimaryKey(std::u16string_view text) {
    if (text.empty())
        return std::nullopt;
    IndexKey out;
    out.reserve(text.size());
    for (char16_t c : text) {
        const Code code = textSortCode(c);
        if (code.empty())
            return std::nullopt;
        out.insert(out.end(), code.begin(), code.end());
    }
    return out;
}

std::optional<IndexKey> textIndexKey(std::u16string_view text) {
    auto primary = textPrimaryKey(text);
    if (!primary)
        return std::nullopt;
    IndexKey out;
    out.reserve(primary->size() + 3);
    out.push_back(kKeyAscending);
    out.insert(out.end(), primary->begin(), primary->end());
    // The characters above carry no accent, case or other marks: both sections are empty.
    out.push_back(kTextPrimaryEnd);
    out.push_back(kTextKeyEnd);
    return out;
}

IndexKey longIndexKey(std::int32_t value) {
    IndexKey out{kKeyAscending};
    // Flipping the sign bit puts negatives first: -1 becomes 7F FF FF FF, 0 becomes 80 00 00 00.
    appendBigEndian(out, std::uint32_t(value) ^ 0x80000000u, 4);
    return out;
}

std::optional<IndexKey> doubleIndexKey(double value) {
    if (std::isnan(value) || std::signbit(value))
        return std::nullopt;
    IndexKey out{kKeyAscending};
    // The bits of non-negative doubles already rise with the value; 1.0 (3FF0...) becomes BF F0
    // and six zero bytes.
    appendBigEndian(out, std::bit_cast<std::uint64_t>(value) ^ 0x8000000000000000ull, 8);
    return out;
}

IndexKey nullIndexKey() {
    return IndexKey{kKeyNullAscending};
}

// Inverting the start byte along with the rest reverses the order of any two keys that differ at
// some byte.
IndexKey descendingKey(IndexKey ascending) {
    for (auto& b : ascending)
        b = static_cast<std::uint8_t>(~b);
    return ascending;
}

} // namespace jet
