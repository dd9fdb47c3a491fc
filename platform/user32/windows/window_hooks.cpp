#include "platform/user32/windows/window_hooks.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/include/handles.h"
#include "platform/include/threads.h"

namespace nrv {
namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};
thread_local std::vector<Hook> t_hooks;  // newest last
std::atomic<std::uintptr_t> g_nextHook{0x10};

LRESULT CallFrom(std::size_t index, int code, WPARAM wParam, LPARAM lParam) {
    // Walks from the newest down; `index` counts hooks already passed.
    if (index >= t_hooks.size()) return 0;
    const Hook& hook = t_hooks[t_hooks.size() - 1 - index];
    return hook.proc(code, wParam, lParam);
}

}  // namespace

LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam) {
    return CallFrom(0, code, wParam, lParam);
}

}  // namespace nrv

HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
    if (idHook != WH_CBT || !lpfn || dwThreadId != GetCurrentThreadId()) {
        SetLastError(dwThreadId == 0 ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto handle = reinterpret_cast<HHOOK>(nrv::g_nextHook.fetch_add(4));
    nrv::t_hooks.push_back({handle, lpfn});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
    auto it = std::find_if(nrv::t_hooks.begin(), nrv::t_hooks.end(),
                           [&](const nrv::Hook& h) { return h.handle == hhk; });
    if (it == nrv::t_hooks.end()) {
        SetLastError(ERROR_HOOK_NOT_INSTALLED);
        return FALSE;
    }
    nrv::t_hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
    auto& hooks = nrv::t_hooks;
    for (std::size_t i = 0; i < hooks.size(); ++i)
        if (hooks[hooks.size() - 1 - i].handle == hhk)
            return nrv::CallFrom(i + 1, nCode, wParam, lParam);
    return 0;
}
