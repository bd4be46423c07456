// Under the offscreen driver SDL loads Mesa through EGL and unloads it at the end of each test, which
// orphans what Mesa keeps in its globals: the leak checker then reports it from an unknown module. Kept
// loaded, that memory stays reachable, as it does in the game, which loads Mesa once.
#include <dlfcn.h>
#include <initializer_list>

namespace {

const bool kept = [] {
    for (const char* library : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLdispatch.so.0", "libglapi.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
    }
    return true;
}();

} // namespace
