#pragma once
// The coroutine types the routines are made of, as qf::co. A standard library that has no
// <coroutine> yet (the browser build's) still has them under std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace qf::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace qf::co
#else
#include <experimental/coroutine>
namespace qf::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace qf::co
#endif
