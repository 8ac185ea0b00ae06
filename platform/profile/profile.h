#pragma once

// This system's profile routines: reading and writing one value of an initialization file, with
// the interface and the behaviour of the Windows routines of the same name, so that a file
// written by hand on a shop's Windows PC reads the same here.
//
// Byte strings are NUL-terminated UTF-8, this system's "ANSI" encoding; the file's own content
// may be UTF-8, Windows-1254 or UTF-16LE (see codepage.h). Listing sections or keys (a null
// section or key) is not offered: such a call reads as a missing value.

#include <cstdint>

namespace platform {

// The room a buffer must have for a value cut to size - 1 units: four bytes of UTF-8 for each
// (a unit of a Windows-1254 or UTF-16 file may take up to four), and the NUL.
constexpr std::uint32_t profileBufferBytes(std::uint32_t size) {
    return size == 0 ? 0 : (size - 1) * 4 + 1;
}

// Copies the value of key in section of the file, or defaultValue when the file, the section or
// the key is missing, into buffer, and ends it with a NUL. The value is cut, never inside a
// character, to size - 1 units of the file's own encoding, which is what the Windows routine
// cuts on a shop's PC with its single-byte Turkish code page: bytes of a UTF-8 file, bytes (so
// characters) of a Windows-1254 file, characters of a UTF-16 file; the default, to size - 1
// bytes. The copy is UTF-8, so buffer must hold profileBufferBytes(size) bytes. Returns the
// count of bytes copied, the NUL not counted. A file that is not a regular file, or is larger
// than maxProfileFileBytes (profileformat.h), reads as missing and is never waited on.
std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                       char* buffer, std::uint32_t size, const char* file);

// Stores value under key in section of the file, creating what is missing; every other line
// stays as it was. A value that reading would trim or unquote is written in quotes. The file is
// replaced as a whole or not at all; only where its folder takes no new file but the file itself
// may be written is it rewritten in place. Returns false when it could not be done: for a
// read-only file, a file that reading refuses or that the value would take past
// maxProfileFileBytes, and for a section, key or value that would not stay the one line it
// belongs to (a line end anywhere, ']' in the section, '=' in the key, a key that starts like a
// section or comment).
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file);

} // namespace platform
