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
        if (wantOneByte != oneByte) {
            out.push_back(0);
            oneByte = wantOneByte;
        }
        out.push_back(low);
        if (!oneByte)
            out.push_back(high);
    }
    if (out.size() >= text.size() * 2)
        return plainText(text);
    return out;
}

std::string toUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace jet
