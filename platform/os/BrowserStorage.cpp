#include "platform/os/BrowserStorage.hpp"

#include <emscripten.h>

namespace zeroin::platform::web {

// The page owns the queue of copies (web/zeroin-page.js): a copy asked for while one runs follows it.
// clang-format off
EM_JS(void, zeroin_flush_storage, (), { Module.zeroinFlushStorage(); });
// clang-format on

void FlushToBrowserStorage() {
    zeroin_flush_storage();
}

} // namespace zeroin::platform::web
