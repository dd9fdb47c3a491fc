// The state that a kind of control (or the dialog manager) keeps for each of its windows, bound
// to one lock per kind: made on a window's first use, taken out when the window goes.
#pragma once

#include <map>
#include <optional>
#include <utility>

#include "platform/base/guarded.h"
#include "platform/include/wintypes.h"

namespace nrv {

template <class State>
class WindowStates {
public:
    // The one table of this kind in the process.
    static WindowStates& Get() {
        static auto* table = new WindowStates;  // outlives every thread's clean-up
        return *table;
    }

    // Runs `f` on the window's state under the lock; its result comes back as a copy.
    template <class F>
    auto With(HWND hwnd, F&& f) {
        return states_.With([&](std::map<HWND, State>& m) { return std::forward<F>(f)(m[hwnd]); });
    }
    bool Has(HWND hwnd) const {
        return states_.With([&](const std::map<HWND, State>& m) { return m.count(hwnd) != 0; });
    }
    // The window's state, out of the table: when the window goes.
    std::optional<State> Take(HWND hwnd) {
        return states_.With([&](std::map<HWND, State>& m) -> std::optional<State> {
            auto it = m.find(hwnd);
            if (it == m.end()) return std::nullopt;
            State state = std::move(it->second);
            m.erase(it);
            return state;
        });
    }

private:
    WindowStates() = default;
    Guarded<std::map<HWND, State>> states_;
};

}  // namespace nrv
