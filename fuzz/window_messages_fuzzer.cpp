// Window messages whose lParam carries data: the window text set and read through messages with
// any text and buffer size, and any message with lParam pointing at any bytes, as the window
// functions' default handling meets them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/include/user_messages.h"
#include "platform/include/user_windows.h"
#include "tests/support/test_machine.h"

namespace {

// The largest structure a message of the layer points at is far smaller.
constexpr std::size_t kPointedBytes = 512;

// The window the messages go to, made again should a message have ended it.
HWND Window() {
    static auto* machine = new nrvtest::TestMachine();
    static HWND window = nullptr;
    (void)machine;
    if (!window) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "FUZZ";
        RegisterClass(&wc);
    }
    if (!window || !IsWindow(window))
        window = CreateWindowEx(0, "FUZZ", "fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    return window;
}

bool EndsTheWindow(UINT message) {
    return message == WM_CLOSE || message == WM_DESTROY || message == WM_NCDESTROY ||
           message == WM_QUIT || message == WM_SYSCOMMAND;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    HWND window = Window();
    WPARAM wParam = 0;
    std::memcpy(&wParam, data + 1, 4);
    std::vector<char> rest(data + 5, data + size);
    rest.push_back('\0');  // a text the messages read ends
    const std::string text(rest.begin(), rest.end());
    switch (data[0] % 5) {
        case 0:
            SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            break;
        case 1: {
            // The caller's buffer holds what wParam says.
            const WPARAM room = wParam % (rest.size() + 1);
            SendMessage(window, WM_GETTEXT, room, reinterpret_cast<LPARAM>(rest.data()));
            break;
        }
        case 2:
            SendMessage(window, WM_GETTEXTLENGTH, wParam, 0);
            break;
        case 3: {
            // A creation's structure, its texts the caller's.
            CREATESTRUCT cs{};
            if (!rest.empty())
                std::memcpy(&cs.cy, rest.data(), std::min(rest.size(), 5 * sizeof(int)));
            cs.lpszName = text.c_str();
            cs.lpszClass = "FUZZ";
            SendMessage(window, WM_NCCREATE, wParam, reinterpret_cast<LPARAM>(&cs));
            break;
        }
        default: {
            // Any other message, lParam at bytes of a caller's (aligned) structure.
            if (rest.size() < 2) return 0;
            const UINT message = static_cast<UINT>(static_cast<unsigned char>(rest[0]) |
                                                   (static_cast<unsigned char>(rest[1]) << 8));
            if (EndsTheWindow(message) || message == WM_NCCREATE || message == WM_GETTEXT) return 0;
            alignas(16) char pointed[kPointedBytes] = {};
            std::memcpy(pointed, rest.data() + 2, std::min(rest.size() - 2, kPointedBytes - 1));
            SendMessage(window, message, wParam, reinterpret_cast<LPARAM>(pointed));
            MSG msg;
            while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        }
    }
    return 0;
}
