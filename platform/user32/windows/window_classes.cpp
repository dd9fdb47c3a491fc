#include "platform/user32/windows/window_classes.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/case_fold.h"
#include "platform/include/handles.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

constexpr ATOM kFirstClassAtom = 0xC000;

bool IsAtom(LPCSTR name) {
    return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

struct Entry {
    WindowClass cls;
    std::string menuName;  // when the menu is named by text
};

struct Registry {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<Entry>> byName;  // folded names
    ATOM nextAtom = kFirstClassAtom;
};
Registry& Classes() {
    static auto* registry = new Registry;
    return *registry;
}

Entry* FindLocked(Registry& r, LPCSTR nameOrAtom) {
    if (!nameOrAtom) return nullptr;
    if (IsAtom(nameOrAtom)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(nameOrAtom));
        for (auto& [key, entry] : r.byName)
            if (entry->cls.atom == atom) return entry.get();
        return nullptr;
    }
    auto it = r.byName.find(FoldCase(nameOrAtom));
    return it == r.byName.end() ? nullptr : it->second.get();
}

}  // namespace

std::optional<WindowClass> FindWindowClass(LPCSTR nameOrAtom) {
    Registry& r = Classes();
    std::lock_guard lock(r.lock);
    Entry* e = FindLocked(r, nameOrAtom);
    if (!e) return std::nullopt;
    return e->cls;
}

}  // namespace nrv

ATOM RegisterClass(const WNDCLASS* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        nrv::IsAtom(lpWndClass->lpszClassName) || !*lpWndClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    nrv::Registry& r = nrv::Classes();
    std::lock_guard lock(r.lock);
    std::string key = nrv::FoldCase(lpWndClass->lpszClassName);
    if (r.byName.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    if (r.nextAtom == 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto entry = std::make_unique<nrv::Entry>();
    entry->cls.atom = r.nextAtom++;
    entry->cls.name = lpWndClass->lpszClassName;
    entry->cls.info = *lpWndClass;
    if (lpWndClass->lpszMenuName && !nrv::IsAtom(lpWndClass->lpszMenuName)) {
        entry->menuName = lpWndClass->lpszMenuName;
        entry->cls.info.lpszMenuName = entry->menuName.c_str();
    }
    entry->cls.info.lpszClassName = entry->cls.name.c_str();
    ATOM atom = entry->cls.atom;
    r.byName.emplace(key, std::move(entry));
    return atom;
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE) {
    nrv::Registry& r = nrv::Classes();
    std::lock_guard lock(r.lock);
    nrv::Entry* e = nrv::FindLocked(r, lpClassName);
    if (!e) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (nrv::AnyWindowOfClass(e->cls.name)) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    r.byName.erase(nrv::FoldCase(e->cls.name));
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR lpClassName, LPWNDCLASS lpWndClass) {
    nrv::Registry& r = nrv::Classes();
    std::lock_guard lock(r.lock);
    nrv::Entry* e = nrv::FindLocked(r, lpClassName);
    if (!e || !lpWndClass) {
        SetLastError(e ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *lpWndClass = e->cls.info;
    return TRUE;
}
