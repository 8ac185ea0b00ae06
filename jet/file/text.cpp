#include "text.h"

#include "case_fold.h"
#include "format.h"

#include <algorithm>
#include <iterator>

namespace jet {

namespace {

bool isCompressed(Bytes stored) {
    return stored.size() >= 2 && stored[0] == kCompressedTextMark[0] && stored[1] == kCompressedTextMark[1];
}

// For a code page the file names but that has no table here.
constexpr codepage::UpperHalf kUnknownUpperHalf = [] {
    codepage::UpperHalf upper{};
    upper.fill(u'\uFFFD');
    return upper;
}();
const codepage::CodePage kUnknownCodePage{0, &kUnknownUpperHalf};

// Calls emit(char16_t) for each character; emit returns false to stop. Returns false when stopped.
template <typename Emit> bool forEachChar(Bytes stored, TextEncoding encoding, Emit&& emit) {
    if (encoding.codePage) {
        for (const std::uint8_t b : stored) {
            if (!emit(encoding.codePage->toUnicode(b)))
                return false;
        }
        return true;
    }
    if (!isCompressed(stored)) {
        for (std::size_t i = 0; i + 1 < stored.size(); i += 2) {
            if (!emit(static_cast<char16_t>(stored[i] | stored[i + 1] << 8)))
                return false;
        }
        return true;
    }
    bool oneByte = true;
    std::size_t i = 2;
    while (i < stored.size()) {
        if (stored[i] == 0) {
            oneByte = !oneByte;
            ++i;
        } else if (oneByte) {
            if (!emit(static_cast<char16_t>(stored[i])))
                return false;
            ++i;
        } else if (i + 1 < stored.size()) {
            if (!emit(static_cast<char16_t>(stored[i] | stored[i + 1] << 8)))
                return false;
            i += 2;
        } else {
            break; // a lone trailing byte carries no character
        }
    }
    return true;
}

} // namespace

TextEncoding textEncoding(const Format& format, std::uint16_t codePage) {
    if (!format.singleByteText)
        return {};
    const codepage::CodePage* known = codepage::byNumber(codePage);
    return {known ? known : &kUnknownCodePage};
}

std::u16string decodeText(Bytes stored, TextEncoding encoding) {
    std::u16string out;
    out.reserve(stored.size());
    forEachChar(stored, encoding, [&](char16_t c) {
        out.push_back(c);
        return true;
    });
    return out;
}

bool storedTextEquals(Bytes stored, std::u16string_view folded, TextEncoding encoding) {
    // Cheap length checks first: one byte a character in a code page, plain Unicode two,
    // compressed at least one.
    if (encoding.codePage) {
        if (stored.size() != folded.size())
            return false;
    } else if (!isCompressed(stored)) {
        if (stored.size() / 2 != folded.size())
            return false;
    } else if (stored.size() - 2 < folded.size()) {
        return false;
    }
    std::size_t k = 0;
    const bool whole = forEachChar(stored, encoding, [&](char16_t c) {
        if (k >= folded.size() || foldCase(c) != folded[k])
            return false;
        ++k;
        return true;
    });
    return whole && k == folded.size();
}

TextMatcher::TextMatcher(std::u16string_view value, TextEncoding encoding)
    : folded_(foldCase(value)), encoding_(encoding) {
    // ASCII other than letters: no other character folds to these, so equal means equal bytes.
    caseless_ = std::all_of(value.begin(), value.end(), [](char16_t c) {
        return c < 0x80 && !((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
    });
    if (!caseless_)
        return;
    if (encoding_.codePage) {
        plain_.assign(value.begin(), value.end()); // ASCII is itself in every code page
        return;
    }
    plain_.reserve(value.size() * 2);
    compressed_.reserve(std::size(kCompressedTextMark) + value.size());
    compressed_.assign(std::begin(kCompressedTextMark), std::end(kCompressedTextMark));
    for (const char16_t c : value) {
        plain_.push_back(static_cast<std::uint8_t>(c));
        plain_.push_back(0);
        if (c == 0)
            compressed_.clear(); // a 00 byte would switch runs: such text is never stored compressed
        else if (!compressed_.empty())
            compressed_.push_back(static_cast<std::uint8_t>(c));
    }
}

bool TextMatcher::matchesDecoded(Bytes stored) const {
    if (!caseless_)
        return storedTextEquals(stored, folded_, encoding_);
    // A compressed value with a two-byte run holds a 00 byte; only then is there another spelling.
    return std::find(stored.begin() + 2, stored.end(), std::uint8_t(0)) != stored.end() &&
           storedTextEquals(stored, folded_);
}

} // namespace jet
