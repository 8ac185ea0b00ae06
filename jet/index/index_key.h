#pragma once

// Index key bytes of single column values, as Jet stores them in index entries for the General
// sort order (0x409, version 0). Keys compare as plain byte strings.
//
// A column's key is a flag byte and the value's bytes: kKeyAscending then the encoding below for
// a value in an ascending column, kKeyNullAscending alone for a null. A descending column stores
// every byte of the ascending key inverted (descendingKey()).
//
// Text, in the layout of the file's version (TextKeyLayout): Jet 4.0 has the sort codes of the
// characters (one or two bytes each), kTextPrimaryEnd, then sections for accents, case and other
// marks, then kTextKeyEnd. Jet 3 has other codes (one byte each), then marks only for characters
// that carry them, then kTextKeyEnd. Case is not kept: "Core User" and "CORE USER" give the same
// key. Only characters whose codes were read off files made by Access are encoded; any other
// character makes the result nullopt ("unknown"), and so does the empty text, whose key has not
// been seen.
//
// Numbers: big endian, the sign bit inverted for Long; Double (and Date/Time) the IEEE bits big
// endian with the sign bit inverted, seen for positive values only, so a negative Double is
// unknown. Currency and Decimal keys have not been seen and are unknown.

#include "jet/file/format.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace jet {

using IndexKey = std::vector<std::uint8_t>;

constexpr std::uint8_t kKeyAscending = 0x7F;
constexpr std::uint8_t kKeyNullAscending = 0x00;
constexpr std::uint8_t kTextPrimaryEnd = 0x01;
constexpr std::uint8_t kTextKeyEnd = 0x00;

// The sort codes of one character (the primary section's bytes for it); empty when unknown.
// The characters with known codes carry no marks in either layout.
std::span<const std::uint8_t> textSortCode(char16_t c, TextKeyLayout layout);

// The primary section alone: the characters' sort codes, without flag or end markers. Two texts
// that are equal ignoring case have equal primary sections.
std::optional<IndexKey> textPrimaryKey(std::u16string_view text, TextKeyLayout layout);

// The bytes that begin the key of every text equal to `text` when letter case is ignored, in an
// ascending column: flag, sort codes, and the byte after them that every such key shares.
std::optional<IndexKey> textMatchPrefix(std::u16string_view text, TextKeyLayout layout);

// The whole column key of a text value in an ascending column.
std::optional<IndexKey> textIndexKey(std::u16string_view text, TextKeyLayout layout);

// Whole column keys of numbers in an ascending column.
IndexKey longIndexKey(std::int32_t value);
std::optional<IndexKey> doubleIndexKey(double value);

// The column key of a null in an ascending column.
IndexKey nullIndexKey();

// The same key as a descending column stores it.
IndexKey descendingKey(IndexKey ascending);

} // namespace jet
