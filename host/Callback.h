// A typed call back that needs no heap: a plain function, a function bound to the
// object it acts on (a member function, or a function whose first parameter is that
// object), or a function object called in place. It owns nothing: what it calls must
// outlive every call. Empty, a call does nothing (and gives R's default value).
#pragma once

#include <functional>

namespace qf {

template <class Signature> class Callback;

template <class R, class... Args> class Callback<R(Args...)> {
  public:
    constexpr Callback() = default;
    constexpr Callback(R (*fn)(Args...)) : call_(fn ? &callFunction : nullptr) { target_.fn = fn; }

    // `Fn` called on `object`: object.*Fn(args...), or Fn(object, args...).
    template <auto Fn, class T> static constexpr Callback bind(T& object) {
        Callback c;
        c.target_.object = &object;
        c.call_ = [](Target t, Args... args) -> R {
            return std::invoke(Fn, *static_cast<T*>(t.object), static_cast<Args&&>(args)...);
        };
        return c;
    }
    // The function object `f` (a lambda, say), called where it stands.
    template <class F> static constexpr Callback to(F& f) {
        Callback c;
        c.target_.object = &f;
        c.call_ = [](Target t, Args... args) -> R {
            return (*static_cast<F*>(t.object))(static_cast<Args&&>(args)...);
        };
        return c;
    }

    constexpr explicit operator bool() const { return call_ != nullptr; }
    R operator()(Args... args) const {
        if (!call_) return R();
        return call_(target_, static_cast<Args&&>(args)...);
    }
    // The object it acts on (none for a plain function), by which those who keep
    // callbacks drop the ones of an object that goes away.
    constexpr const void* object() const {
        return call_ && call_ != &callFunction ? target_.object : nullptr;
    }

  private:
    union Target {
        void* object = nullptr;
        R (*fn)(Args...);
    };
    static R callFunction(Target t, Args... args) { return t.fn(static_cast<Args&&>(args)...); }

    Target target_{};
    R (*call_)(Target, Args...) = nullptr;
};

} // namespace qf
