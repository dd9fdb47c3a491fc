// A value bound to its lock: reached only through Lock() (a handle that holds the lock while it
// lives) or With() (a function run under the lock, whose result is returned as a copy), so no
// field of it can be read unguarded.
#pragma once

#include <mutex>
#include <utility>

namespace nrv {

template <class T>
class Guarded {
public:
    template <class... Args>
    explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    template <class V>
    class Locked {
    public:
        V* operator->() const { return value_; }
        V& operator*() const { return *value_; }

    private:
        friend class Guarded;
        Locked(std::mutex& mutex, V& value) : lock_(mutex), value_(&value) {}
        std::unique_lock<std::mutex> lock_;
        V* value_;
    };

    Locked<T> Lock() { return Locked<T>(mutex_, value_); }
    Locked<const T> Lock() const { return Locked<const T>(mutex_, value_); }

    template <class F>
    auto With(F&& f) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(value_);
    }
    template <class F>
    auto With(F&& f) const {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(static_cast<const T&>(value_));
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace nrv
