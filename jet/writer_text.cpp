/*
 * Turns UTF-16 text into the bytes to be stored. The compressed form is built in one pass and
 * given up for the plain one as soon as it proves impossible or, at the end, no shorter.
 */
#include "writer_text.h"

#include "format.h"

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

} // namespace

std::vector<std::uint8_t> encodeText(const std::u16string& text, bool compress) {
    if (!compress)
        return plainText(text);

    std::vector<std::uint8_t> out(std::begin(kCompressedTextMark), std::end(kCompressedTextMark));
    bool oneByte = true;
    for (const char16_t unit : text) {
        const auto low = static_cast<std::uint8_t>(unit);
        const auto high = static_cast<std::uint8_t>(unit >> 8);
        if (low == 0)
            return plainText(text);
        const bool wantOneByte = high == 0;
        // The switch is written only where the width changes: after the mark, U+0041 U+0436 gives
        // 41, 00, 36 04.
        if (wantOneByte != oneByte) {
            out.push_back(0);
            oneByte = wantOneByte;
        }
        out.push_back(low);
        if (!oneByte)
            out.push_back(high);
    }
    // The mark counts too, so empty text comes out as no bytes.
    if (out.size() >= text.size() * 2)
        return plainText(text);
    return out;
}

} // namespace jet
