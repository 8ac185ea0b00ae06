/*
 * Turns an ErrorKind into a fixed lower-case word for output, so that ErrorKind::NotJet becomes
 * "not-jet". The strings are literals: callers may keep the pointer and must not free it.
 */
#include "error.h"

namespace jet {

const char* errorKindName(ErrorKind kind) {
    // Without a default label, a compiler that checks enum switches can warn when a new kind has
    // no name here.
    switch (kind) {
    case ErrorKind::None:
        return "none";
    case ErrorKind::NotFound:
        return "not-found";
    case ErrorKind::NotAFile:
        return "not-a-file";
    case ErrorKind::AccessDenied:
        return "access-denied";
    case ErrorKind::Io:
        return "io-error";
    case ErrorKind::NotJet:
        return "not-jet";
    case ErrorKind::NewerFormat:
        return "newer-format";
    case ErrorKind::Damaged:
        return "damaged";
    case ErrorKind::Truncated:
        return "truncated";
    case ErrorKind::WrongPassword:
        return "wrong-password";
    case ErrorKind::NoSuchTable:
        return "no-such-table";
    case ErrorKind::NoSuchColumn:
        return "no-such-column";
    case ErrorKind::WrongColumnType:
        return "wrong-column-type";
    case ErrorKind::Cancelled:
        return "cancelled";
    case ErrorKind::UnsupportedEncryption:
        return "unsupported-encryption";
    }
    // Reached only by a value that matches no enumerator, such as a cast integer.
    return "unknown";
}

} // namespace jet
