#pragma once

// Bounds-checked little-endian access to a byte range. A read outside the range yields
// std::nullopt instead of touching memory it does not own.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace jet {

using Bytes = std::span<const std::uint8_t>;

template <typename T> std::optional<T> readLE(Bytes bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return std::nullopt;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= std::uint64_t(bytes[offset + i]) << (8 * i);
    T out;
    if constexpr (sizeof(T) == 8 && std::is_floating_point_v<T>) {
        std::memcpy(&out, &v, 8);
    } else if constexpr (sizeof(T) == 4 && std::is_floating_point_v<T>) {
        const auto v32 = static_cast<std::uint32_t>(v);
        std::memcpy(&out, &v32, 4);
    } else {
        out = static_cast<T>(v);
    }
    return out;
}

// An unsigned little-endian field of size bytes (1 to 4), for fields whose width depends on the
// format version.
inline std::optional<std::uint32_t> readUnsigned(Bytes bytes, std::size_t offset, std::size_t size) {
    if (offset > bytes.size() || bytes.size() - offset < size)
        return std::nullopt;
    // Rows are cracked with this a few times each during a scan: the widths rows use first, as
    // plain branches.
    const std::uint8_t* p = bytes.data() + offset;
    if (size == 2)
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
    if (size == 1)
        return p[0];
    if (size == 0 || size > 4)
        return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v |= std::uint32_t(p[i]) << (8 * i);
    return v;
}

// 3-byte little-endian page number, as used in long-value and overflow pointers.
inline std::optional<std::uint32_t> readLE24(Bytes bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 3)
        return std::nullopt;
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16;
}

// Sub-range [offset, offset + length), or nullopt when it does not lie inside bytes.
inline std::optional<Bytes> slice(Bytes bytes, std::size_t offset, std::size_t length) {
    if (offset > bytes.size() || bytes.size() - offset < length)
        return std::nullopt;
    return bytes.subspan(offset, length);
}

template <typename T> void writeLE(std::uint8_t* out, T value) {
    std::uint64_t v;
    if constexpr (std::is_floating_point_v<T>) {
        if constexpr (sizeof(T) == 8) {
            std::memcpy(&v, &value, 8);
        } else {
            std::uint32_t v32;
            std::memcpy(&v32, &value, 4);
            v = v32;
        }
    } else {
        v = static_cast<std::uint64_t>(value);
    }
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace jet
