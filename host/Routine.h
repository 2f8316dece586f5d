// Delayed routines: C++20 coroutines that wait a number of seconds or one frame and
// are resumed by the engine between frames, on the main thread.
//
//   DelayedRoutine fade() {
//       co_await WaitForSeconds{0.1f};
//       while (...) { ...; co_await NextFrame{}; }
//   }
//   startRoutine(fade());
#pragma once

#include "Coro.h"

#include <exception>
#include <utility>

namespace qf {

enum class WaitKind { None, Seconds, Frame };

class DelayedRoutine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;

        DelayedRoutine get_return_object() {
            return DelayedRoutine{coro::coroutine_handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    DelayedRoutine() = default;
    explicit DelayedRoutine(Handle h) : handle_(h) {}
    DelayedRoutine(DelayedRoutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    DelayedRoutine& operator=(DelayedRoutine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    DelayedRoutine(const DelayedRoutine&) = delete;
    DelayedRoutine& operator=(const DelayedRoutine&) = delete;
    ~DelayedRoutine() { reset(); }

    // The engine takes the handle over when the routine is started.
    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(DelayedRoutine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(DelayedRoutine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Frame;
        h.promise().seconds = 0;
    }
    void await_resume() const noexcept {}
};

} // namespace qf
