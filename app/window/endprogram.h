#pragma once

namespace zolvek::window {

// Ends the process at once with status 0: no further handler, no question, nothing saved (the
// program keeps nothing to save).
[[noreturn]] void endProgramNow();

} // namespace zolvek::window
