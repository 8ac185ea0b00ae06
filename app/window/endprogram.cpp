/*
 * Exits through std::_Exit, which skips destructors and atexit handlers.
 */
#include "endprogram.h"

#include <cstdlib>

namespace zolvek::window {

void endProgramNow() {
    std::_Exit(0);
}

} // namespace zolvek::window
