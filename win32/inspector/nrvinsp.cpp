// NRVINSP.EXE: looks at a Windows desktop as `nrvmachine` looks at the machine's, for the
// differential test under Wine. Each command prints JSON lines in the forms `nrvmachine` prints.
//
// - windows: every top-level window with its tree (as windows --tree --json);
// - wait TITLE [SECONDS] [hidden]: until a top-level window has TITLE (exit 1: none);
// - click WINDOW ID [--tab N | --item N]: the left button over control ID of WINDOW (a title
//   or #HANDLE), or over tab N of a tab control or line N of a list box, as the mouse gives it;
// - wheel WINDOW LIST NOTCHES: the mouse wheel over a list box, until it has scrolled;
// - post NUMBER WPARAM LPARAM: a message posted to every top-level window;
// - listen FILE SECONDS NAME...: the registered messages NAME... that reach a top-level window,
//   one JSON line each in FILE, for SECONDS.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/include/nrv/extensions.h"

namespace {

using nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: NRVINSP windows | wait TITLE [SECONDS] [hidden] |\n"
    "       click WINDOW ID [--tab N | --item N] | wheel WINDOW LIST NOTCHES |\n"
    "       post NUMBER WPARAM LPARAM | listen FILE SECONDS NAME...\n";
// The longest any command waits for a window to appear or a message to come.
constexpr DWORD kPollMs = 100;

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string Utf8(const std::string& cp1252) {
    return nrv::Cp1252ToUtf8(cp1252);
}

ordered_json RectJson(const RECT& r) {
    return ordered_json::array({r.left, r.top, r.right, r.bottom});
}

std::string TextOf(HWND hwnd) {
    // WM_GETTEXT answers controls of other processes too, as GetWindowText does not.
    char text[4096] = "";
    SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

std::string ClassOf(HWND hwnd) {
    char name[256] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

ordered_json Tree(HWND hwnd, bool topLevel) {
    RECT screen{}, client{};
    GetWindowRect(hwnd, &screen);
    GetClientRect(hwnd, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    ordered_json node = {
        {"hwnd", reinterpret_cast<std::uintptr_t>(hwnd)},
        {"class", Utf8(ClassOf(hwnd))},
        {"id", topLevel ? 0 : static_cast<long long>(GetDlgCtrlID(hwnd))},
        {"text", Utf8(TextOf(hwnd))},
        {"rect", RectJson(screen)},
        {"client", RectJson(client)},
        {"style", Hex(style)},
        {"exStyle", Hex(static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)))},
        {"visible", IsWindowVisible(hwnd) != FALSE},
        {"enabled", (style & WS_DISABLED) == 0},
        {"focused", false},
    };
    ordered_json children = ordered_json::array();
    for (HWND child : Children(hwnd)) children.push_back(Tree(child, false));
    node["children"] = children;
    return node;
}

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&out));
    return out;
}

int ListWindows() {
    for (HWND hwnd : TopLevelWindows()) {
        DWORD pid = 0;
        const DWORD tid = GetWindowThreadProcessId(hwnd, &pid);
        ordered_json line = {{"pid", pid}, {"tid", tid}, {"answered", true}};
        line["window"] = Tree(hwnd, true);
        std::printf("%s\n", line.dump().c_str());
    }
    return 0;
}

HWND Find(const std::string& title, bool hiddenToo) {
    for (HWND hwnd : TopLevelWindows())
        if ((hiddenToo || IsWindowVisible(hwnd)) && TextOf(hwnd) == title) return hwnd;
    return nullptr;
}

HWND WaitFor(const std::string& title, DWORD seconds, bool hiddenToo = false) {
    const ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    for (;;) {
        if (HWND hwnd = Find(title, hiddenToo)) return hwnd;
        if (GetTickCount64() >= end) return nullptr;
        Sleep(kPollMs);
    }
}

HWND FindControl(HWND parent, int id) {
    for (HWND child : Children(parent)) {
        if ((GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE) && GetDlgCtrlID(child) == id)
            return child;
        if (HWND inner = FindControl(child, id)) return inner;
    }
    return nullptr;
}

// The screen rectangle of item INDEX of a control of another process (a tab, a list box's line).
// The system carries a list box's answer across processes, as it does for the messages of its own
// controls; a tab control's is asked through memory of that process.
bool ItemRect(HWND control, UINT message, int index, RECT& out) {
    if (message == LB_GETITEMRECT) {
        if (SendMessageA(control, message, index, reinterpret_cast<LPARAM>(&out)) == LB_ERR)
            return false;
        MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&out), 2);
        return true;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(control, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return false;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    const LRESULT asked =
        remote ? SendMessageA(control, message, index, reinterpret_cast<LPARAM>(remote)) : 0;
    bool ok = remote && asked != 0 && ReadProcessMemory(process, remote, &out, sizeof out, nullptr);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (ok) MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&out), 2);
    return ok;
}

void MouseClickAt(POINT p) {
    SetCursorPos(p.x, p.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// WINDOW is a title or #HANDLE (decimal, as the trees print it).
HWND FindWindowNamed(const std::string& window) {
    if (window.size() > 1 && window[0] == '#') {
        HWND hwnd = reinterpret_cast<HWND>(
            static_cast<std::uintptr_t>(std::strtoull(window.c_str() + 1, nullptr, 10)));
        return IsWindow(hwnd) ? hwnd : nullptr;
    }
    return WaitFor(window, 10);
}

// ITEM_MESSAGE is 0 for the control itself, else the message that gives item ITEM's rectangle.
int Click(const std::string& title, int id, UINT itemMessage, int item) {
    HWND window = FindWindowNamed(title);
    if (!window) {
        std::fprintf(stderr, "NRVINSP: no window \"%s\"\n", title.c_str());
        return 1;
    }
    HWND control = id == 0 ? window : FindControl(window, id);
    if (!control) {
        std::fprintf(stderr, "NRVINSP: no control %d in \"%s\"\n", id, title.c_str());
        return 1;
    }
    RECT r{};
    if (itemMessage ? !ItemRect(control, itemMessage, item, r) : !GetWindowRect(control, &r)) {
        std::fprintf(stderr, "NRVINSP: cannot place control %d\n", id);
        return 1;
    }
    SetForegroundWindow(window);
    MouseClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return 0;
}

// Turns the mouse wheel NOTCHES notches over list box ID of WINDOW (negative: towards the person,
// scrolling down) and waits until the list has scrolled, so that what comes next sees it scrolled.
int Wheel(const std::string& title, int id, int notches) {
    HWND window = FindWindowNamed(title);
    HWND list = window ? FindControl(window, id) : nullptr;
    RECT r{};
    if (!list || !GetWindowRect(list, &r)) {
        std::fprintf(stderr, "NRVINSP: no list %d in \"%s\"\n", id, title.c_str());
        return 1;
    }
    const LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    SetForegroundWindow(window);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    SendInput(1, &input, sizeof(INPUT));
    const ULONGLONG end = GetTickCount64() + 5000;
    while (SendMessageA(list, LB_GETTOPINDEX, 0, 0) == top) {
        if (GetTickCount64() >= end) {
            std::fprintf(stderr, "NRVINSP: list %d did not scroll\n", id);
            return 1;
        }
        Sleep(kPollMs);
    }
    return 0;
}

struct Listener {
    std::vector<std::pair<UINT, std::string>> messages;
    std::ofstream out;
};
Listener* g_listener = nullptr;

LRESULT CALLBACK ListenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    for (const auto& [number, name] : g_listener->messages) {
        if (number != message) continue;
        g_listener->out << ordered_json({{"name", name},
                                         {"message", number},
                                         {"wParam", static_cast<DWORD>(wParam)},
                                         {"lParam", static_cast<DWORD>(lParam)}})
                               .dump()
                        << std::endl;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int Listen(const char* file, DWORD seconds, char** names, int count) {
    Listener listener;
    listener.out.open(file, std::ios::trunc);
    for (int i = 0; i < count; ++i)
        listener.messages.emplace_back(RegisterWindowMessageA(names[i]), names[i]);
    g_listener = &listener;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ListenProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "NrvInspectorListener";
    RegisterClassA(&wc);
    // A hidden top-level window: broadcasts reach it.
    HWND hwnd = CreateWindowA(wc.lpszClassName, "NRVINSP listener", WS_OVERLAPPED, 0, 0, 10, 10,
                              nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) return 1;
    std::printf("listening\n");
    std::fflush(stdout);
    SetTimer(hwnd, 1, seconds * 1000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == hwnd) break;
        DispatchMessageA(&msg);
    }
    DestroyWindow(hwnd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "/?") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "windows" && argc == 2) return ListWindows();
    if (command == "wait" && argc >= 3 && argc <= 5) {
        const DWORD seconds = argc >= 4 ? std::strtoul(argv[3], nullptr, 10) : 10;
        return WaitFor(argv[2], seconds, argc == 5 && std::strcmp(argv[4], "hidden") == 0) ? 0 : 1;
    }
    if (command == "post" && argc == 5) {
        const auto number = [&](int i) { return std::strtoul(argv[i], nullptr, 0); };
        return PostMessageA(HWND_BROADCAST, number(2), number(3), number(4)) ? 0 : 1;
    }
    if (command == "click" && argc == 4) return Click(argv[2], std::atoi(argv[3]), 0, 0);
    if (command == "click" && argc == 6 && std::strcmp(argv[4], "--tab") == 0)
        return Click(argv[2], std::atoi(argv[3]), TCM_GETITEMRECT, std::atoi(argv[5]));
    if (command == "click" && argc == 6 && std::strcmp(argv[4], "--item") == 0)
        return Click(argv[2], std::atoi(argv[3]), LB_GETITEMRECT, std::atoi(argv[5]));
    if (command == "wheel" && argc == 5)
        return Wheel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (command == "listen" && argc >= 5)
        return Listen(argv[2], std::strtoul(argv[3], nullptr, 10), argv + 4, argc - 4);
    std::fputs(kUsage, stderr);
    return 2;
}
