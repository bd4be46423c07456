# The browser build with emscripten: every target is compiled with exceptions, which emscripten turns off
# by default, so that a save that cannot be read is moved aside instead of ending the page.
set(ZEROIN_ASSETS_DIR "/assets")
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# libc++ 13 has the coroutine library only in <experimental/coroutine> (platform/engine/Coroutine.hpp),
# which clang 14 takes with a warning that its support ends with clang 15.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Built for size, as a page downloads it: -Oz everywhere (emcc then runs binaryen's wasm-opt -Oz on the
# link), and link-time optimisation across the game's own libraries, which drops what nothing calls.
# Another level can be set for a comparison (docs/performance.md).
set(ZEROIN_WEB_OPTIMISE "-Oz" CACHE STRING "The browser build's optimisation level")
set(CMAKE_C_FLAGS_RELEASE "${ZEROIN_WEB_OPTIMISE} -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "${ZEROIN_WEB_OPTIMISE} -DNDEBUG")
add_compile_options(-flto)
add_link_options(-flto)
