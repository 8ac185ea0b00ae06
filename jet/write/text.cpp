/*
 * Turns UTF-16 strings into the bytes a file stores and tells beforehand whether they can be
 * stored. A store without a code page writes two bytes a unit or the compressed form; one with a
 * code page writes one byte a unit. The check and the encoder share one byte lookup, so text that
 * passes the check is encoded without replacement characters.
 */
#include "text.h"

#include "jet/file/format.h"

namespace jet {

namespace {

std::vector<std::uint8_t> plainText(const std::u16string& text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

// The code page's byte for the character. The tables give the places a code page leaves
// undefined the C1 control of their number; those are not characters of the code page, and
// other readers (iconv) refuse them.
std::optional<std::uint8_t> codePageByte(const codepage::CodePage& codePage, char16_t unit) {
    if (unit >= 0x80 && unit < 0xA0)
        return std::nullopt;
    return codePage.fromUnicode(unit);
}

} // namespace

std::vector<std::uint8_t> encodeText(const std::u16string& text, bool compress) {
    if (!compress)
        return plainText(text);

    // One-byte mode holds at the start, and a 0 byte toggles it. "a", U+0416, "b" gives 61 00 16
    // 04 00 62 after the mark: six bytes, no gain over plain text, so the plain form is returned.
    std::vector<std::uint8_t> out(std::begin(kCompressedTextMark), std::end(kCompressedTextMark));
    bool oneByte = true;
    for (const char16_t unit : text) {
        const auto low = static_cast<std::uint8_t>(unit);
        const auto high = static_cast<std::uint8_t>(unit >> 8);
        if (low == 0)
            return plainText(text);
        const bool wantOneByte = high == 0;
        if (wantOneByte != oneByte) {
            out.push_back(0);
            oneByte = wantOneByte;
        }
        out.push_back(low);
        if (!oneByte)
            out.push_back(high);
    }
    // Ties go to plain text. Empty text ends here too, so it is stored as no bytes and not as a
    // lone mark.
    if (out.size() >= text.size() * 2)
        return plainText(text);
    return out;
}

TextStore TextStore::unicode(bool compress) {
    return TextStore(nullptr, compress);
}

std::optional<TextStore> TextStore::codePage(std::uint16_t number) {
    const auto* codePage = codepage::byNumber(number);
    if (!codePage)
        return std::nullopt;
    return TextStore(codePage, false);
}

std::optional<std::size_t> TextStore::unstorable(const std::u16string& text) const {
    if (!codePage_)
        return std::nullopt;
    // Positions count UTF-16 units, so each half of a surrogate pair is looked up by itself.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!codePageByte(*codePage_, text[i]))
            return i;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> TextStore::encode(const std::u16string& text, bool compressible) const {
    if (!codePage_)
        return encodeText(text, compress_ && compressible);
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (const char16_t unit : text)
        out.push_back(codePageByte(*codePage_, unit).value_or('?'));
    return out;
}

} // namespace jet
