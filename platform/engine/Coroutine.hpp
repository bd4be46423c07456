#pragma once

// The coroutine library under its standard names. A standard library that still ships it only in
// <experimental/coroutine> (libc++ 13, the web build's) gets those names brought into std;
// clang accepts either for the compiler's own lookups.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
