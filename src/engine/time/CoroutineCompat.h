#pragma once
// The one place that knows where the coroutine library lives: <coroutine> on g++ and newer
// toolchains, <experimental/coroutine> on libc++ 13 (the browser build).

#if __has_include(<coroutine>)
#include <coroutine>
namespace pv::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace pv::coro
#else
#include <experimental/coroutine>
namespace pv::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace pv::coro
#endif
