#include "index_key.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace jet {

namespace {

using Code = std::span<const std::uint8_t>;

// The sort codes of one layout: letters a..z (capitals the same; 0 where no Access-made file
// showed one), the digits 0..9 one step apart, and a few other characters (empty: unknown).
struct Codes {
    std::array<std::uint8_t, 26> letters{};
    std::array<std::uint8_t, 10> digits{};
    std::array<std::uint8_t, 2> space{};
    std::size_t spaceSize = 0;
    std::array<std::uint8_t, 2> underscore{};
    std::size_t underscoreSize = 0;
    std::array<std::uint8_t, 2> hyphen{};
    std::size_t hyphenSize = 0;
    // kTextPrimaryEnd after the codes even when no marks follow: every key has it in Jet 4.0;
    // Jet 3 keys of texts without marks end with the codes and kTextKeyEnd.
    bool primaryEnd = true;
    constexpr Codes(std::array<std::uint8_t, 26> letterCodes, std::uint8_t digitZero, std::uint8_t digitStep)
        : letters(letterCodes) {
        for (std::uint8_t d = 0; d < 10; ++d)
            digits[d] = static_cast<std::uint8_t>(digitZero + d * digitStep);
    }
};

// Jet 4.0, seen in the index entries of the Access-made test files (fixedText, indexTest,
// access2000-test, testIndexPropertiesV2000 and their system tables): no z anywhere. The hyphen
// adds only marks, so it has no code here.
constexpr Codes jet4Codes() {
    Codes c({0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59, 0x5B, 0x5C, 0x5E, 0x60,  // a..m
             0x62, 0x64, 0x66, 0x68, 0x69, 0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x00}, // n..z
            0x36, 2);
    c.space = {0x07};
    c.spaceSize = 1;
    c.underscore = {0x2B, 0x03};
    c.underscoreSize = 2;
    return c;
}

// Jet 3, seen in testIndexCodesV1997 (every letter in both cases, every digit, space, hyphen
// and underscore between other characters) and the system tables of the Access 97 files.
constexpr Codes jet3Codes() {
    Codes c({0x60, 0x61, 0x62, 0x64, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6F,  // a..m
             0x70, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E}, // n..z
            0x56, 1);
    c.space = {0x11};
    c.spaceSize = 1;
    c.underscore = {0x2C};
    c.underscoreSize = 1;
    c.hyphen = {0x1E};
    c.hyphenSize = 1;
    c.primaryEnd = false;
    return c;
}

constexpr Codes kJet4Codes = jet4Codes();
constexpr Codes kJet3Codes = jet3Codes();

const Codes& codesOf(TextKeyLayout layout) {
    return layout == TextKeyLayout::Jet3 ? kJet3Codes : kJet4Codes;
}

void appendBigEndian(IndexKey& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

} // namespace

Code textSortCode(char16_t c, TextKeyLayout layout) {
    const Codes& codes = codesOf(layout);
    if (c >= u'0' && c <= u'9')
        return Code(&codes.digits[c - u'0'], 1);
    if (c >= u'a' && c <= u'z')
        c = static_cast<char16_t>(c - u'a' + u'A');
    if (c >= u'A' && c <= u'Z') {
        const std::uint8_t& code = codes.letters[c - u'A'];
        return code ? Code(&code, 1) : Code();
    }
    if (c == u' ')
        return Code(codes.space.data(), codes.spaceSize);
    if (c == u'_')
        return Code(codes.underscore.data(), codes.underscoreSize);
    if (c == u'-')
        return Code(codes.hyphen.data(), codes.hyphenSize);
    return {};
}

std::optional<IndexKey> textPrimaryKey(std::u16string_view text, TextKeyLayout layout) {
    if (text.empty())
        return std::nullopt;
    IndexKey out;
    out.reserve(text.size());
    for (char16_t c : text) {
        const Code code = textSortCode(c, layout);
        if (code.empty())
            return std::nullopt;
        out.insert(out.end(), code.begin(), code.end());
    }
    return out;
}

std::optional<IndexKey> textMatchPrefix(std::u16string_view text, TextKeyLayout layout) {
    auto primary = textPrimaryKey(text, layout);
    if (!primary)
        return std::nullopt;
    IndexKey out;
    out.reserve(primary->size() + 3);
    out.push_back(kKeyAscending);
    out.insert(out.end(), primary->begin(), primary->end());
    // Jet 4.0: the marks that tell case and accents apart follow kTextPrimaryEnd. Jet 3 keeps no
    // case, and the characters with known codes carry no marks: the whole key.
    out.push_back(codesOf(layout).primaryEnd ? kTextPrimaryEnd : kTextKeyEnd);
    return out;
}

std::optional<IndexKey> textIndexKey(std::u16string_view text, TextKeyLayout layout) {
    auto out = textMatchPrefix(text, layout);
    // The characters with known codes carry no accent, case or other marks: the mark sections
    // are empty.
    if (out && codesOf(layout).primaryEnd)
        out->push_back(kTextKeyEnd);
    return out;
}

IndexKey longIndexKey(std::int32_t value) {
    IndexKey out{kKeyAscending};
    appendBigEndian(out, std::uint32_t(value) ^ 0x80000000u, 4);
    return out;
}

std::optional<IndexKey> doubleIndexKey(double value) {
    if (std::isnan(value) || std::signbit(value))
        return std::nullopt;
    IndexKey out{kKeyAscending};
    appendBigEndian(out, std::bit_cast<std::uint64_t>(value) ^ 0x8000000000000000ull, 8);
    return out;
}

IndexKey nullIndexKey() {
    return IndexKey{kKeyNullAscending};
}

IndexKey descendingKey(IndexKey ascending) {
    for (auto& b : ascending)
        b = static_cast<std::uint8_t>(~b);
    return ascending;
}

} // namespace jet
