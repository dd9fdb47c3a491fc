#include "platform/user32/remote/window_requests.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/gdi32/device_context.h"
#include "platform/gdi32/drawing.h"
#include "platform/include/commctrl.h"
#include "platform/include/dialogs.h"
#include "platform/include/threads.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/machine.h"
#include "platform/user32/controls/menu_bar.h"
#include "platform/user32/controls/popup_menu.h"
#include "platform/user32/painting/window_surfaces.h"
#include "platform/user32/remote/window_render.h"
#include "platform/user32/windows/activation.h"
#include "platform/user32/windows/message_delivery.h"
#include "platform/user32/windows/window_table.h"

namespace nrv {
namespace {

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

nlohmann::json RectJson(const RECT& r) {
    return nlohmann::json::array({r.left, r.top, r.right, r.bottom});
}

nlohmann::json LocalTree(HWND hwnd) {
    auto g = Geometry(hwnd);
    if (!g) return nullptr;
    RECT screen{}, client{};
    GetWindowRect(hwnd, &screen);
    GetClientRect(hwnd, &client);
    nlohmann::ordered_json node = {
        {"hwnd", reinterpret_cast<std::uintptr_t>(hwnd)},
        {"class", Cp1252ToUtf8(g->className)},
        {"id", g->topLevel ? 0 : static_cast<long long>(static_cast<int>(g->id))},
        {"text", Cp1252ToUtf8(g->text)},
        {"rect", RectJson(screen)},
        {"client", RectJson(client)},
        {"style", Hex(g->style)},
        {"exStyle", Hex(g->exStyle)},
        {"visible", IsWindowVisible(hwnd) != FALSE},
        {"enabled", (g->style & WS_DISABLED) == 0},
        {"focused", GetFocus() == hwnd},
    };
    nlohmann::json children = nlohmann::json::array();
    for (HWND child : ChildWindows(hwnd)) children.push_back(LocalTree(child));
    node["children"] = children;
    if (IsTrackedMenuWindow(hwnd)) node["items"] = TrackedMenuItems(hwnd);
    if (GetMenu(hwnd)) node["menu"] = MenuBarItems(hwnd);
    return node;
}

bool WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Sends a request to the window's owner and waits for its answer.
bool Ask(HWND hwnd, UINT message, LPARAM& n) {
    n = NextRequestNumber();
    std::error_code ec;
    std::filesystem::create_directories(RequestFile(ThisProcessId(), n, "").parent_path(), ec);
    LRESULT answer = 0;
    return SendToWindow(hwnd, message, ThisProcessId(), n, &answer) == Delivery::Done &&
           answer == 1;
}

HWND FindControlIn(HWND hwnd, int id, bool shownOnly) {
    for (HWND child : ChildWindows(hwnd)) {
        if (shownOnly && !(GetWindowLongPtr(child, GWL_STYLE) & WS_VISIBLE)) continue;
        if (GetDlgCtrlID(child) == id) return child;
        if (HWND inner = FindControlIn(child, id, shownOnly)) return inner;
    }
    return nullptr;
}

// A control with the id among those shown first: property pages hidden behind the one shown
// carry controls with the same ids.
HWND FindControl(HWND hwnd, int id) {
    if (HWND shown = FindControlIn(hwnd, id, true)) return shown;
    return FindControlIn(hwnd, id, false);
}

// Item INDEX of a control that has numbered items (list box lines, tabs), in its client area.
std::optional<RECT> ItemRect(HWND control, int index) {
    char cls[64] = {};
    GetClassName(control, cls, sizeof cls);
    UINT message = 0;
    if (NamesEqualNoCase(cls, "ListBox")) message = LB_GETITEMRECT;
    if (NamesEqualNoCase(cls, WC_TABCONTROL)) message = TCM_GETITEMRECT;
    if (!message) return std::nullopt;
    RECT r{};
    LRESULT ok =
        SendMessage(control, message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    if (ok == 0 || ok == LB_ERR) return RECT{-1, -1, -1, -1};
    return r;
}

// A disabled window takes no input, and neither do its children.
bool EnabledWithAncestors(HWND hwnd) {
    for (HWND w = hwnd; w; w = (GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
        if (!IsWindowEnabled(w)) return false;
    return true;
}

void PostTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessage(hwnd, message, wParam, lParam);
}

// Where a click or typing goes: a control of the window by its id, or in an open menu the item
// with that command id or text; 2 when there is none, 3 when a person could not reach it
// (disabled, hidden, grayed), 1 otherwise.
LRESULT FindTarget(HWND hwnd, const nlohmann::json& request, HWND& target, LPARAM& point) {
    target = hwnd;
    if (IsTrackedMenuWindow(hwnd) && (request.contains("control") || request.contains("item"))) {
        std::optional<int> id;
        if (request.contains("control")) id = request.value("control", 0);
        auto spot = TrackedMenuItemSpot(hwnd, id, request.value("item", ""));
        if (!spot) return 2;
        if (!spot->enabled) return 3;
        point = MAKELPARAM(spot->middle.x, spot->middle.y);
        return 1;
    }
    if (request.contains("item")) return 2;
    if (request.contains("control")) {
        target = FindControl(hwnd, request.value("control", 0));
        if (!target) return 2;
        if (!IsWindowVisible(target) || !EnabledWithAncestors(target)) return 3;
    }
    // In the middle, of the control or of its item; or at a point from the top left of either.
    RECT area{};
    GetClientRect(target, &area);
    if (request.contains("index")) {
        auto item = ItemRect(target, request.value("index", 0));
        if (!item) return 4;
        if (item->left < 0 && item->right < 0) return 5;
        area = *item;
    }
    POINT at{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    if (auto offset = request.find("at");
        offset != request.end() && offset->is_array() && offset->size() == 2)
        at = POINT{area.left + (*offset)[0].get<int>(), area.top + (*offset)[1].get<int>()};
    point = MAKELPARAM(at.x, at.y);
    return 1;
}

// Turns a request into the messages a person's action makes, posted to the owning thread's
// queue, and the note that says when they have all been handled. 1: done; 2: no such control or
// menu item; 3: a person could not reach it; 4: the control has no numbered items; 5: it has no
// item of that number; 6: the window is disabled; 0: a bad request.
LRESULT HandleInputRequest(HWND hwnd, DWORD pid, LPARAM n) {
    std::ifstream in(RequestFile(pid, n, ".input.json"));
    auto request = nlohmann::json::parse(in, nullptr, false);
    if (!request.is_object()) return 0;
    if (!IsWindowEnabled(hwnd)) return 6;
    std::string action = request.value("action", "");
    HWND target = hwnd;
    LPARAM middle = 0;
    POINT onBar{};
    if (action == "click" && request.contains("item") && !IsTrackedMenuWindow(hwnd)) {
        // An item of the window's menu bar: pressed there, it opens its pop-up.
        if (!MenuBarItemPoint(hwnd, request.value("item", ""), onBar)) return 2;
        PostTo(hwnd, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(onBar.x, onBar.y));
        PostThreadMessage(GetCurrentThreadId(), WM_NRV_INPUT_DONE, pid, n);
        return 1;
    }
    if (LRESULT found = FindTarget(hwnd, request, target, middle); found != 1) return found;
    if (action == "click") {
        PostTo(target, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        PostTo(target, WM_LBUTTONUP, 0, middle);
        if (request.value("double", false)) {
            PostTo(target, WM_LBUTTONDBLCLK, MK_LBUTTON, middle);
            PostTo(target, WM_LBUTTONUP, 0, middle);
        }
    } else if (action == "type") {
        PostTo(target, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        PostTo(target, WM_LBUTTONUP, 0, middle);
        for (char c : Utf8ToCp1252(request.value("text", "")))
            PostTo(target, WM_CHAR, static_cast<unsigned char>(c), 1);
    } else if (action == "key") {
        HWND focus = GetFocus();
        if (!focus || (focus != hwnd && !IsDescendantWindow(focus, hwnd))) focus = hwnd;
        auto key = static_cast<WPARAM>(request.value("key", 0));
        bool shift = request.value("shift", false);
        if (shift) PostTo(focus, WM_KEYDOWN, VK_SHIFT, 1);
        PostTo(focus, WM_KEYDOWN, key, 1);
        PostTo(focus, WM_KEYUP, key, 1);
        if (shift) PostTo(focus, WM_KEYUP, VK_SHIFT, 1);
    } else if (action == "close") {
        PostTo(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        return 0;
    }
    // A thread message: it is handled even when the input closed the window.
    PostThreadMessage(GetCurrentThreadId(), WM_NRV_INPUT_DONE, pid, n);
    return 1;
}

bool OwnedBy(const desktop::TopLevelWindow& w, HWND owner,
             const std::vector<desktop::TopLevelWindow>& all) {
    for (HWND up = w.owner; up;) {
        if (up == owner) return true;
        auto next =
            std::find_if(all.begin(), all.end(), [&](const auto& o) { return o.hwnd == up; });
        up = next == all.end() ? nullptr : next->owner;
    }
    return false;
}

// What a person meets at a disabled window: which window it owns takes the input instead.
std::string DisabledWindowProblem(HWND window) {
    auto all = desktop::TopLevelWindows();
    auto self =
        std::find_if(all.begin(), all.end(), [&](const auto& w) { return w.hwnd == window; });
    std::string name =
        self == all.end() ? "the window" : "window \"" + Cp1252ToUtf8(self->title) + "\"";
    for (const auto& w : all)
        if (w.visible && !w.disabled && OwnedBy(w, window, all))
            return name + " is disabled: \"" + Cp1252ToUtf8(w.title) +
                   "\", a window it owns, takes the input";
    return name + " is disabled and takes no input";
}

}  // namespace

bool IsPlatformRequest(UINT message) {
    return message >= WM_NRV_FIRST && message <= WM_NRV_LAST;
}

std::filesystem::path RequestFile(DWORD pid, LPARAM n, const char* extension) {
    return Machine::Current().StateDir() / "requests" /
           (std::to_string(pid) + "-" + std::to_string(n) + extension);
}

LPARAM NextRequestNumber() {
    static std::atomic<LPARAM> next{1};
    return next++;
}

LRESULT HandlePlatformRequest(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto pid = static_cast<DWORD>(wParam);
    try {
        switch (message) {
            case WM_NRV_RENDER: {
                auto image = RenderWindow(hwnd, IsActiveTopLevel(hwnd));
                RECT rect{};
                if (!image || !GetWindowRect(hwnd, &rect)) return 0;
                if (!image->WritePng(RequestFile(pid, lParam, ".png"))) return 0;
                return WriteText(RequestFile(pid, lParam, ".json"), RectJson(rect).dump()) ? 1 : 0;
            }
            case WM_NRV_TREE:
                return WriteText(RequestFile(pid, lParam, ".json"), LocalTree(hwnd).dump()) ? 1 : 0;
            case WM_NRV_INPUT:
                return HandleInputRequest(hwnd, pid, lParam);
            case WM_NRV_INPUT_DONE:
                return WriteText(RequestFile(pid, lParam, ".done"), "") ? 1 : 0;
            default:
                return 0;
        }
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<CapturedWindow> CaptureWindow(HWND hwnd) {
    if (auto record = FindWindowRecord(hwnd)) {
        if (record->threadId == GetCurrentThreadId()) {
            CapturedWindow captured{RenderWindow(hwnd, IsActiveTopLevel(hwnd)), {}};
            GetWindowRect(hwnd, &captured.rect);
            return captured;
        }
    }
    LPARAM n = 0;
    if (!Ask(hwnd, WM_NRV_RENDER, n)) return std::nullopt;
    CapturedWindow captured;
    captured.image = ImageSurface::ReadPng(RequestFile(ThisProcessId(), n, ".png"));
    std::ifstream in(RequestFile(ThisProcessId(), n, ".json"));
    auto rect = nlohmann::json::parse(in, nullptr, false);
    std::error_code ec;
    std::filesystem::remove(RequestFile(ThisProcessId(), n, ".png"), ec);
    std::filesystem::remove(RequestFile(ThisProcessId(), n, ".json"), ec);
    if (!captured.image || !rect.is_array() || rect.size() != 4) return std::nullopt;
    captured.rect =
        RECT{rect[0].get<LONG>(), rect[1].get<LONG>(), rect[2].get<LONG>(), rect[3].get<LONG>()};
    return captured;
}

std::unique_ptr<ImageSurface> CaptureDesktop() {
    auto screen = std::make_unique<ImageSurface>(gdi::kScreenWidth, gdi::kScreenHeight);
    screen->Fill(RECT{0, 0, screen->Width(), screen->Height()}, GetSysColor(COLOR_DESKTOP));
    auto windows = desktop::TopLevelWindows();
    cairo_t* cr = cairo_create(screen->Cairo());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!it->visible) continue;
        auto captured = CaptureWindow(it->hwnd);
        if (!captured || !captured->image) continue;
        cairo_set_source_surface(cr, captured->image->Cairo(), captured->rect.left,
                                 captured->rect.top);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    return screen;
}

std::string SendInput(HWND window, const InputAction& input, int patienceMs) {
    LPARAM n = NextRequestNumber();
    DWORD me = ThisProcessId();
    std::error_code ec;
    std::filesystem::create_directories(RequestFile(me, n, "").parent_path(), ec);
    nlohmann::json request = {{"action", input.action}};
    if (input.action == "click" && !input.item.empty())
        request["item"] = input.item;
    else if (input.action == "click" || input.action == "type")
        request["control"] = input.control;
    if (input.action == "type") request["text"] = input.text;
    if (input.action == "key") request["key"] = input.key;
    if (input.action == "key" && input.shift) request["shift"] = true;
    if (input.action == "click" && input.index) request["index"] = *input.index;
    if (input.action == "click" && input.at) request["at"] = {input.at->x, input.at->y};
    if (input.action == "click" && input.twice) request["double"] = true;
    if (!WriteText(RequestFile(me, n, ".input.json"), request.dump()))
        return "cannot write the request";
    // The machine has one mouse: a click anywhere but in an open menu closes that menu.
    if (input.action == "click" || input.action == "type") CancelOpenMenus(window);
    LRESULT answer = 0;
    Delivery delivery = SendToWindow(window, WM_NRV_INPUT, me, n, &answer);
    std::filesystem::remove(RequestFile(me, n, ".input.json"), ec);
    if (delivery != Delivery::Done) return "the window's program did not answer";
    auto top = desktop::FindTopLevel(window);
    bool menu = top && top->className == MENU_WINDOW_CLASS;
    std::string what = !input.item.empty() ? "item \"" + input.item + "\""
                       : menu              ? "item " + std::to_string(input.control)
                                           : "control " + std::to_string(input.control);
    if (answer == 2) return "no " + what;
    if (answer == 3) return what + " is disabled or hidden";
    if (answer == 4) return what + " has no numbered items";
    if (answer == 5) return what + " has no item " + std::to_string(input.index.value_or(0));
    if (answer == 6) return DisabledWindowProblem(window);
    if (answer != 1) return "the window's program refused the request";
    auto done = RequestFile(me, n, ".done");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    // The owner's loop handles the messages in turn; its note comes after the last of them.
    while (!std::filesystem::exists(done, ec)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return "the window's program did not handle the input in time";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::filesystem::remove(done, ec);
    return "";
}

std::optional<nlohmann::json> WindowTree(HWND hwnd) {
    if (auto record = FindWindowRecord(hwnd); record && record->threadId == GetCurrentThreadId())
        return LocalTree(hwnd);
    LPARAM n = 0;
    if (!Ask(hwnd, WM_NRV_TREE, n)) return std::nullopt;
    std::ifstream in(RequestFile(ThisProcessId(), n, ".json"));
    auto tree = nlohmann::json::parse(in, nullptr, false);
    in.close();
    std::error_code ec;
    std::filesystem::remove(RequestFile(ThisProcessId(), n, ".json"), ec);
    if (tree.is_discarded()) return std::nullopt;
    return tree;
}

}  // namespace nrv
