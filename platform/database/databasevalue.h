#pragma once

// A value from the reader as the look-up receives it.

#include "database.h"
#include "jet/read/value.h"

#include <optional>

namespace platform {

// nullopt for binary data, which is neither text, number nor null.
std::optional<FieldValue> toFieldValue(const jet::Value& value);

} // namespace platform
