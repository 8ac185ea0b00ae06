#pragma once

// How the reader's failure kinds reach callers of the access layer.

#include "database.h"
#include "jet/file/error.h"

namespace platform {

DbError toDbError(jet::ErrorKind kind);

} // namespace platform
