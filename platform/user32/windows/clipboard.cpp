#include "platform/include/clipboard.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/error_mapping.h"
#include "platform/base/guarded.h"
#include "platform/include/handles.h"
#include "platform/include/threads.h"
#include "platform/machine/clipboard_store.h"

namespace {

// Who has the clipboard open in this process, and the blocks it handed out while open.
struct OpenClipboardState {
    DWORD thread = 0;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> given;
};

nrv::Guarded<OpenClipboardState>& State() {
    static auto* state = new nrv::Guarded<OpenClipboardState>;
    return *state;
}

bool OpenByThisThread() {
    DWORD me = GetCurrentThreadId();
    if (State().With([&](OpenClipboardState& s) { return s.thread == me; })) return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

void FreeGiven(OpenClipboardState& s) {
    for (auto& [format, block] : s.given) GlobalFree(block);
    s.given.clear();
}

bool IsText(UINT format) {
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

// A text format's bytes as UTF-8, up to its terminating zero.
std::string TextToUtf8(UINT format, std::string data) {
    if (format == CF_UNICODETEXT) {
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            if (data[i] == 0 && data[i + 1] == 0) {
                data.resize(i);
                break;
            }
        std::string utf8;
        return nrv::Utf16LeToUtf8(data, utf8) ? utf8 : "";
    }
    data.resize(std::strlen(data.c_str()));
    return format == CF_OEMTEXT ? nrv::Cp850ToUtf8(data) : nrv::Cp1252ToUtf8(data);
}

std::string Utf8ToText(UINT format, const std::string& utf8) {
    if (format == CF_UNICODETEXT) return nrv::Utf8ToUtf16Le(utf8) + std::string(2, '\0');
    return (format == CF_OEMTEXT ? nrv::Utf8ToCp850(utf8) : nrv::Utf8ToCp1252(utf8)) + '\0';
}

// The format's data, or, for a text format, another text format's converted.
std::optional<std::string> DataOf(UINT format) {
    if (auto data = nrv::ClipboardFormatData(format)) return data;
    if (!IsText(format)) return std::nullopt;
    for (UINT other : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
        if (other != format)
            if (auto data = nrv::ClipboardFormatData(other))
                return Utf8ToText(format, TextToUtf8(other, *data));
    return std::nullopt;
}

}  // namespace

BOOL OpenClipboard(HWND hWndNewOwner) {
    DWORD me = GetCurrentThreadId();
    bool opened = State().With([&](OpenClipboardState& s) {
        if (s.thread && s.thread != me) return false;
        s.thread = me;
        s.owner = hWndNewOwner;
        return true;
    });
    if (!opened) SetLastError(ERROR_ACCESS_DENIED);
    return opened ? TRUE : FALSE;
}

BOOL CloseClipboard() {
    if (!OpenByThisThread()) return FALSE;
    State().With([](OpenClipboardState& s) {
        FreeGiven(s);
        s.thread = 0;
        s.owner = nullptr;
        return 0;
    });
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!OpenByThisThread()) return FALSE;
    State().With([](OpenClipboardState& s) {
        FreeGiven(s);
        return 0;
    });
    return nrv::ApiCall(nrv::ApiFamily::Other, FALSE, [] {
        nrv::EmptyClipboardStore();
        return TRUE;
    });
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
    if (!OpenByThisThread()) return nullptr;
    auto block = static_cast<HGLOBAL>(hMem);
    const void* at = block ? GlobalLock(block) : nullptr;
    if (!at) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::string data(static_cast<const char*>(at), GlobalSize(block));
    GlobalUnlock(block);
    // A text ends at its zero: what follows in the block is not the clipboard's.
    if (IsText(uFormat)) data = Utf8ToText(uFormat, TextToUtf8(uFormat, data));
    if (!nrv::ApiCall(nrv::ApiFamily::Other, false, [&] {
            nrv::PutClipboardFormat(uFormat, data);
            return true;
        }))
        return nullptr;
    // The clipboard keeps the block as its own until it is emptied or closed.
    State().With([&](OpenClipboardState& s) {
        if (auto old = s.given.find(uFormat); old != s.given.end() && old->second != block)
            GlobalFree(old->second);
        return s.given[uFormat] = block;
    });
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
    if (!OpenByThisThread()) return nullptr;
    auto data = nrv::ApiCall(nrv::ApiFamily::Other, std::optional<std::string>{},
                             [&] { return DataOf(uFormat); });
    if (!data) return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, data->size());
    if (!block) return nullptr;
    if (void* at = GlobalLock(block)) {
        std::memcpy(at, data->data(), data->size());
        GlobalUnlock(block);
    }
    State().With([&](OpenClipboardState& s) {
        if (auto old = s.given.find(uFormat); old != s.given.end()) GlobalFree(old->second);
        return s.given[uFormat] = block;
    });
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    auto formats = nrv::ApiCall(nrv::ApiFamily::Other, std::vector<std::uint32_t>{},
                                [] { return nrv::ClipboardFormats(); });
    for (std::uint32_t f : formats)
        if (f == format || (IsText(format) && IsText(f))) return TRUE;
    return FALSE;
}

int CountClipboardFormats() {
    return static_cast<int>(nrv::ApiCall(nrv::ApiFamily::Other, std::vector<std::uint32_t>{}, [] {
                                return nrv::ClipboardFormats();
                            }).size());
}
