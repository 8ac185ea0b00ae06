#pragma once

// Text as the file stores it: Jet 4.0 as UTF-16LE, or compressed Unicode where a column asks for
// it; Jet 3 as one byte a character in the database's code page.

#include "code_page.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jet {

// Compressed Unicode is used only when it makes the value shorter and every code unit can be
// written (a unit whose low byte is 0 cannot: 00 is the mode switch).
std::vector<std::uint8_t> encodeText(const std::u16string& text, bool compress);

class TextStore {
public:
    // Jet 4.0.
    static TextStore unicode(bool compress);
    // Jet 3 in one of the code pages the writer knows (1252, 1254); nullopt for any other.
    static std::optional<TextStore> codePage(std::uint16_t number);

    bool singleByte() const { return codePage_ != nullptr; }
    bool compressed() const { return compress_; }
    std::uint16_t codePageNumber() const { return codePage_ ? codePage_->number : 0; }

    // The position of the first character the store cannot hold (Jet 3: one its code page
    // lacks), or nullopt when it can hold them all.
    std::optional<std::size_t> unstorable(const std::u16string& text) const;
    // The stored bytes. Call unstorable first. compressible: whether the value may be compressed
    // where the store compresses (names and long Memo values may not).
    std::vector<std::uint8_t> encode(const std::u16string& text, bool compressible = true) const;

private:
    TextStore(const codepage::CodePage* codePage, bool compress) : codePage_(codePage), compress_(compress) {}

    const codepage::CodePage* codePage_ = nullptr; // nullptr: Unicode
    bool compress_ = false;
};

} // namespace jet
