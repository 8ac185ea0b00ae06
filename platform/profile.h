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

// Copies the value of key in section of the file, or defaultValue when the file, the section or
// the key is missing, into buffer, cut to size - 1 bytes without splitting a character, and ends
// it with a NUL. Returns the count of bytes copied, the NUL not counted.
std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                       char* buffer, std::uint32_t size, const char* file);

// Stores value under key in section of the file, creating what is missing; every other line
// stays as it was. A value that reading would trim or unquote is written in quotes. The file is
// replaced as a whole or not at all. Returns false when it could not be done, for a read-only
// file, and for a section, key or value that would not stay the one line it belongs to (a line
// end anywhere, ']' in the section, '=' in the key, a key that starts like a section or comment).
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file);

} // namespace platform
