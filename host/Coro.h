// One place that knows where the coroutine library lives: <coroutine> on current
// toolchains, <experimental/coroutine> on the older libc++ that the web build uses.
#pragma once

#if __has_include(<coroutine>) && !defined(__EMSCRIPTEN__)
#include <coroutine>
namespace qf::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace qf::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace qf::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace qf::coro
#else
#include <coroutine>
namespace qf::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace qf::coro
#endif
