/*
 * Extracts the result types of calculated columns from a property blob. calculatedResultTypes
 * walks the blocks in order, gathers property names from the names blocks and resolves the indexes
 * in later maps against them, so names must precede the maps that use them. Parsing is lenient: a
 * malformed part ends or skips its own level, and what was found before it is kept.
 */
#include "properties.h"

#include "jet/file/case_fold.h"

#include <vector>

namespace jet {

namespace {

constexpr std::uint8_t kMark[4] = {'M', 'R', '2', 0};
constexpr std::uint16_t kNamesBlock = 0x80;
constexpr std::size_t kBlockHeader = 6; // 32-bit length, 16-bit type
constexpr std::size_t kValueHeader = 8; // length, flag, type, name index, data length

// Moves at past the name only on success. "Id" is stored as 04 00 49 00 64 00, so at advances by
// 6.
std::optional<std::u16string> name(Bytes b, std::size_t& at) {
    const auto length = readLE<std::uint16_t>(b, at);
    if (!length || *length % 2 != 0 || b.size() - at - 2 < *length)
        return std::nullopt;
    std::u16string out;
    for (std::size_t i = 0; i < *length; i += 2)
        out.push_back(static_cast<char16_t>(b[at + 2 + i] | b[at + 3 + i] << 8));
    at += 2 + *length;
    return out;
}

} // namespace

std::map<std::u16string, ColumnType> calculatedResultTypes(Bytes blob) {
    std::map<std::u16string, ColumnType> out;
    if (blob.size() < sizeof kMark || !std::equal(kMark, kMark + sizeof kMark, blob.begin()))
        return out;
    std::vector<std::u16string> names;
    for (std::size_t at = sizeof kMark; at + kBlockHeader <= blob.size();) {
        // The loop condition guarantees the six header bytes, so both reads can be dereferenced
        // unchecked.
        const std::uint32_t length = *readLE<std::uint32_t>(blob, at);
        const std::uint16_t type = *readLE<std::uint16_t>(blob, at + 4);
        // The length counts the header too. A smaller one, such as 0, would leave at in place and
        // the loop would never end.
        if (length < kBlockHeader || length > blob.size() - at)
            break;
        const Bytes block = blob.subspan(at + kBlockHeader, length - kBlockHeader);
        // Advanced before the block is parsed, so each continue below goes on to the next block.
        at += length;
        std::size_t p = 0;
        if (type == kNamesBlock) {
            while (p < block.size()) {
                auto n = name(block, p);
                if (!n)
                    break;
                names.push_back(std::move(*n));
            }
            continue;
        }
        // The map's own name: 32-bit length (itself included), then the name.
        const auto nameLength = readLE<std::uint32_t>(block, 0);
        if (!nameLength || *nameLength < 4 || *nameLength > block.size())
            continue;
        std::size_t n = 4;
        // At 6 or less there is room for the two lengths but no characters: the map has an empty
        // name and its values are not recorded.
        const std::optional<std::u16string> mapName = *nameLength > 6 ? name(block, n) : std::u16string();
        if (!mapName)
            continue;
        for (p = *nameLength; p + kValueHeader <= block.size();) {
            const std::uint16_t valueLength = *readLE<std::uint16_t>(block, p);
            const std::uint16_t index = *readLE<std::uint16_t>(block, p + 4);
            const std::uint16_t dataLength = *readLE<std::uint16_t>(block, p + 6);
            // A value at least as long as its header keeps p moving forward, and its data must fit
            // within its own length.
            if (valueLength < kValueHeader || valueLength > block.size() - p ||
                dataLength > valueLength - kValueHeader)
                break;
            // The index comes from the blob, so it is checked before names is accessed. The first
            // data byte is the type, and a later match for the same column replaces an earlier
            // one.
            if (index < names.size() && foldCase(names[index]) == foldCase(u"ResultType") && dataLength >= 1 &&
                !mapName->empty())
                out[*mapName] = static_cast<ColumnType>(block[p + kValueHeader]);
            p += valueLength;
        }
    }
    return out;
}

} // namespace jet
