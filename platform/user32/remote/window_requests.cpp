#include "platform/user32/remote/window_requests.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <tuple>
#include <utility>

#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/base/guarded.h"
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
#include "platform/user32/remote/display_input.h"
#include "platform/user32/remote/taskbar.h"
#include "platform/user32/remote/window_render.h"
#include "platform/user32/windows/activation.h"
#include "platform/user32/windows/message_delivery.h"
#include "platform/user32/windows/message_endpoint.h"
#include "platform/user32/windows/scroll_bars.h"
#include "platform/user32/windows/thread_queue.h"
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
    // A shown scroll bar: its range, page and position.
    for (auto [bar, style, name] :
         {std::tuple{SB_VERT, WS_VSCROLL, "vscroll"}, std::tuple{SB_HORZ, WS_HSCROLL, "hscroll"}}) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        if ((g->style & static_cast<DWORD>(style)) && GetScrollInfo(hwnd, bar, &si))
            node[name] = {{"min", si.nMin}, {"max", si.nMax}, {"page", si.nPage}, {"pos", si.nPos}};
    }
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
// with that command id or text, and the point there.
InputAnswer FindTarget(HWND hwnd, const nlohmann::json& request, HWND& target, LPARAM& point) {
    target = hwnd;
    if (IsTrackedMenuWindow(hwnd) && (request.contains("control") || request.contains("item"))) {
        std::optional<int> id;
        if (request.contains("control")) id = request.value("control", 0);
        auto spot = TrackedMenuItemSpot(hwnd, id, request.value("item", ""));
        if (!spot) return InputAnswer::NoTarget;
        if (!spot->enabled) return InputAnswer::Unreachable;
        point = MAKELPARAM(spot->middle.x, spot->middle.y);
        return InputAnswer::Done;
    }
    if (request.contains("item")) return InputAnswer::NoTarget;
    if (request.contains("control")) {
        target = FindControl(hwnd, request.value("control", 0));
        if (!target) return InputAnswer::NoTarget;
        if (!IsWindowVisible(target) || !EnabledWithAncestors(target))
            return InputAnswer::Unreachable;
    }
    // In the middle, of the control or of its item; or at a point from the top left of either.
    RECT area{};
    GetClientRect(target, &area);
    if (request.contains("index")) {
        auto item = ItemRect(target, request.value("index", 0));
        if (!item) return InputAnswer::NoNumberedItems;
        if (item->left < 0 && item->right < 0) return InputAnswer::NoSuchItem;
        // A line wider than the list (its horizontal extent) is aimed at where it shows.
        area = RECT{std::max(item->left, area.left), item->top, std::min(item->right, area.right),
                    item->bottom};
    }
    POINT at{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    if (auto offset = request.find("at");
        offset != request.end() && offset->is_array() && offset->size() == 2)
        at = POINT{area.left + (*offset)[0].get<int>(), area.top + (*offset)[1].get<int>()};
    point = MAKELPARAM(at.x, at.y);
    // A line scrolled out of the control's view is out of a person's reach too.
    RECT client{};
    GetClientRect(target, &client);
    const bool inside = at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom;
    if (request.contains("index") && !inside) return InputAnswer::NotInView;
    // A point asked for beside the control must land on one of its scroll bars.
    POINT screen = at;
    ClientToScreen(target, &screen);
    if (request.contains("at") && !inside && !ScrollBarHitTest(target, screen))
        return InputAnswer::Outside;
    return InputAnswer::Done;
}

// A press and release of the left button at POINT of the target's client area, or, beside it
// on one of its scroll bars, of that bar; with "drag" the mouse moves while the button is held.
void PostClick(HWND target, LPARAM point, const nlohmann::json& request) {
    POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)}, to = at;
    if (auto drag = request.find("drag");
        drag != request.end() && drag->is_array() && drag->size() == 2)
        to = POINT{at.x + (*drag)[0].get<int>(), at.y + (*drag)[1].get<int>()};
    LPARAM released = MAKELPARAM(to.x, to.y);
    bool moves = to.x != at.x || to.y != at.y;
    RECT client{};
    GetClientRect(target, &client);
    POINT screen = at;
    ClientToScreen(target, &screen);
    bool inside = at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom;
    if (request.value("right", false)) {
        PostTo(target, WM_RBUTTONDOWN, MK_RBUTTON, point);
        PostTo(target, WM_RBUTTONUP, 0, point);
        return;
    }
    // Shift held: the click extends what it would start (a selection).
    WPARAM keys = request.value("shift", false) ? MK_SHIFT : 0;
    if (keys) PostTo(target, WM_KEYDOWN, VK_SHIFT, 1);
    if (int bar = inside ? 0 : ScrollBarHitTest(target, screen))
        PostTo(target, WM_NCLBUTTONDOWN, static_cast<WPARAM>(bar), MAKELPARAM(screen.x, screen.y));
    else
        PostTo(target, WM_LBUTTONDOWN, MK_LBUTTON | keys, point);
    if (moves) PostTo(target, WM_MOUSEMOVE, MK_LBUTTON | keys, released);
    PostTo(target, WM_LBUTTONUP, keys, released);
    if (keys) PostTo(target, WM_KEYUP, VK_SHIFT, 1);
}

// What a person's action is in messages, posted to the owning thread's queue: the action's name,
// whether it aims at a control (or menu item), and the messages it makes there.
struct InputKind {
    const char* action;
    bool aimed;
    void (*post)(HWND window, HWND target, LPARAM at, const nlohmann::json& request);
};

const InputKind kInputKinds[] = {
    {"click", true,
     [](HWND, HWND target, LPARAM at, const nlohmann::json& request) {
         PostClick(target, at, request);
         if (request.value("double", false)) {
             PostTo(target, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
             PostTo(target, WM_LBUTTONUP, 0, at);
         }
     }},
    {"type", true,
     [](HWND, HWND target, LPARAM at, const nlohmann::json& request) {
         PostClick(target, at, nlohmann::json::object());
         for (char c : Utf8ToCp1252(request.value("text", "")))
             PostTo(target, WM_CHAR, static_cast<unsigned char>(c), 1);
     }},
    {"key", false,
     [](HWND window, HWND, LPARAM, const nlohmann::json& request) {
         HWND focus = GetFocus();
         if (!focus || (focus != window && !IsDescendantWindow(focus, window))) focus = window;
         auto key = static_cast<WPARAM>(request.value("key", 0));
         bool shift = request.value("shift", false), ctrl = request.value("ctrl", false);
         if (ctrl) PostTo(focus, WM_KEYDOWN, VK_CONTROL, 1);
         if (shift) PostTo(focus, WM_KEYDOWN, VK_SHIFT, 1);
         PostTo(focus, WM_KEYDOWN, key, 1);
         PostTo(focus, WM_KEYUP, key, 1);
         if (shift) PostTo(focus, WM_KEYUP, VK_SHIFT, 1);
         if (ctrl) PostTo(focus, WM_KEYUP, VK_CONTROL, 1);
     }},
    {"hover", true,
     [](HWND, HWND target, LPARAM at, const nlohmann::json&) {
         PostTo(target, WM_MOUSEMOVE, 0, at);
     }},
    {"wheel", true,
     [](HWND window, HWND target, LPARAM at, const nlohmann::json& request) {
         // Over the control named, otherwise where the focus is.
         if (!request.contains("control")) {
             HWND focus = GetFocus();
             target =
                 focus && (focus == window || IsDescendantWindow(focus, window)) ? focus : window;
             RECT area{};
             GetClientRect(target, &area);
             at = MAKELPARAM(area.right / 2, area.bottom / 2);
         }
         POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
         ClientToScreen(target, &screen);
         auto delta = static_cast<short>(request.value("notches", 0) * WHEEL_DELTA);
         PostTo(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                MAKELPARAM(screen.x, screen.y));
     }},
    {"close", false,
     [](HWND window, HWND, LPARAM, const nlohmann::json&) {
         PostTo(window, WM_SYSCOMMAND, SC_CLOSE, 0);
     }},
};

const InputKind* FindInputKind(const std::string& action) {
    for (const InputKind& kind : kInputKinds)
        if (action == kind.action) return &kind;
    return nullptr;
}

// Where the owner tells each asker of another process that its input was handled: the asker's
// endpoint, by asker and request number, from the request to its WM_NRV_INPUT_DONE.
Guarded<std::map<std::pair<DWORD, LPARAM>, std::string>>& ReplyEndpoints() {
    static auto* endpoints = new Guarded<std::map<std::pair<DWORD, LPARAM>, std::string>>;
    return *endpoints;
}

// Turns a request into the messages a person's action makes, posted to the owning thread's
// queue, followed by the thread message that tells the asker when they have all been handled.
thread_local std::string t_inputAction;

InputAnswer HandleInputRequest(HWND hwnd, DWORD pid, LPARAM n) {
    std::ifstream in(RequestFile(pid, n, ".input.json"));
    auto request = nlohmann::json::parse(in, nullptr, false);
    if (!request.is_object()) return InputAnswer::BadRequest;
    if (!IsWindowEnabled(hwnd)) return InputAnswer::WindowDisabled;
    std::string action = request.value("action", "");
    const InputKind* kind = FindInputKind(action);
    if (!kind) return InputAnswer::BadRequest;
    HWND target = hwnd;
    LPARAM at = 0;
    POINT onBar{};
    if (action == "click" && request.contains("item") && !IsTrackedMenuWindow(hwnd)) {
        // An item of the window's menu bar: pressed there, it opens its pop-up.
        if (!MenuBarItemPoint(hwnd, request.value("item", ""), onBar)) return InputAnswer::NoTarget;
        PostTo(hwnd, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(onBar.x, onBar.y));
    } else {
        if (kind->aimed) {
            if (InputAnswer found = FindTarget(hwnd, request, target, at);
                found != InputAnswer::Done)
                return found;
        }
        kind->post(hwnd, target, at, request);
    }
    if (pid != ThisProcessId())
        ReplyEndpoints().Lock()->insert_or_assign({pid, n}, request.value("replyTo", ""));
    // A thread message: it is handled even when the input closed the window.
    t_inputAction = action;  // until that note comes through the queue
    PostThreadMessage(GetCurrentThreadId(), WM_NRV_INPUT_DONE, pid, n);
    return InputAnswer::Done;
}

// The inputs this process waits to see handled, each with the thread that waits.
struct AwaitedInput {
    std::shared_ptr<ThreadQueue> waiter;
    bool done = false;  // guarded by waiter->Lock()
};
Guarded<std::map<LPARAM, std::shared_ptr<AwaitedInput>>>& AwaitedInputs() {
    static auto* awaited = new Guarded<std::map<LPARAM, std::shared_ptr<AwaitedInput>>>;
    return *awaited;
}

void NoteInputHandled(LPARAM n) {
    auto awaited = AwaitedInputs().With([&](auto& all) {
        auto it = all.find(n);
        return it == all.end() ? nullptr : it->second;
    });
    if (!awaited) return;  // the asker gave up already
    std::lock_guard lock(awaited->waiter->Lock());
    awaited->done = true;
    awaited->waiter->NotifyLocked();
}

// On the owning thread, after the input's messages: tells the asker.
bool TellInputHandled(DWORD pid, LPARAM n) {
    if (pid == ThisProcessId()) {
        NoteInputHandled(n);
        return true;
    }
    std::string endpoint = ReplyEndpoints().With([&](auto& all) {
        auto it = all.find({pid, n});
        if (it == all.end()) return std::string();
        std::string found = std::move(it->second);
        all.erase(it);
        return found;
    });
    return !endpoint.empty() &&
           PostToProcess(endpoint, nullptr, WM_NRV_INPUT_DONE, pid, n) == Delivery::Done;
}

// What a person meets at a disabled window: which window it owns takes the input instead.
std::string DisabledWindowProblem(HWND window) {
    auto all = desktop::TopLevelWindows();
    auto self =
        std::find_if(all.begin(), all.end(), [&](const auto& w) { return w.hwnd == window; });
    std::string name =
        self == all.end() ? "the window" : "window \"" + Cp1252ToUtf8(self->title) + "\"";
    if (const auto* modal = desktop::TakingInputFor(window, all))
        return name + " is disabled: \"" + Cp1252ToUtf8(modal->title) +
               "\", a window it owns, takes the input";
    return name + " is disabled and takes no input";
}

std::string AnswerProblem(InputAnswer answer, HWND window, const InputAction& input) {
    const FoundWindow found = LookUpWindow(window);
    const bool menu = found.own ? found.own->className == MENU_WINDOW_CLASS
                                : found.other && found.other->className == MENU_WINDOW_CLASS;
    std::string what = !input.item.empty() ? "item \"" + input.item + "\""
                       : menu              ? "item " + std::to_string(input.control)
                                           : "control " + std::to_string(input.control);
    switch (answer) {
        case InputAnswer::Done:
            return "";
        case InputAnswer::NoTarget:
            return "no " + what;
        case InputAnswer::Unreachable:
            return what + " is disabled or hidden";
        case InputAnswer::NoNumberedItems:
            return what + " has no numbered items";
        case InputAnswer::NoSuchItem:
            return what + " has no item " + std::to_string(input.index.value_or(0));
        case InputAnswer::WindowDisabled:
            return DisabledWindowProblem(window);
        case InputAnswer::NotInView:
            return "item " + std::to_string(input.index.value_or(0)) + " of " + what +
                   " is not in view: scroll it into view first";
        case InputAnswer::Outside:
            return "the point " + std::to_string(input.at ? input.at->x : 0) + "," +
                   std::to_string(input.at ? input.at->y : 0) + " lies outside " + what;
        case InputAnswer::BadRequest:
            break;
    }
    return "the window's program refused the request";
}

}  // namespace

std::string CurrentInputAction() {
    return t_inputAction;
}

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

void HandlePlatformNote(UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NRV_INPUT_DONE) NoteInputHandled(lParam);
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
                return static_cast<LRESULT>(HandleInputRequest(hwnd, pid, lParam));
            case WM_NRV_INPUT_DONE:
                t_inputAction.clear();
                return TellInputHandled(pid, lParam) ? 1 : 0;
            case WM_NRV_POINTER:
            case WM_NRV_KEY:
                return HandleDisplayInput(hwnd, message, wParam, lParam);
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

std::unique_ptr<ImageSurface> CaptureDesktop(std::vector<PlacedWindow>* placed) {
    auto screen = std::make_unique<ImageSurface>(gdi::kScreenWidth, gdi::kScreenHeight);
    screen->Fill(RECT{0, 0, screen->Width(), screen->Height()}, GetSysColor(COLOR_DESKTOP));
    auto windows = desktop::TopLevelWindows();
    const RECT all{0, 0, screen->Width(), screen->Height()};
    // The taskbar is top-most: above every other window, below the top-most ones (and the menus).
    bool taskbarDrawn = false;
    auto drawTaskbar = [&] {
        if (!std::exchange(taskbarDrawn, true)) DrawTaskbar(*screen, LayOutTaskbar());
    };
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (it->topmost) drawTaskbar();
        if (!it->visible) continue;
        auto captured = CaptureWindow(it->hwnd);
        if (!captured || !captured->image) continue;
        screen->Composite(*captured->image, POINT{captured->rect.left, captured->rect.top}, all);
        if (placed)
            placed->insert(placed->begin(), PlacedWindow{it->hwnd, captured->rect, it->topmost});
    }
    drawTaskbar();
    return screen;
}

// How often a wait for an input's note looks whether the window is still there.
constexpr auto kWindowGoneLook = std::chrono::milliseconds(100);

std::string SendInput(HWND window, const InputAction& input, int patienceMs) {
    LPARAM n = NextRequestNumber();
    DWORD me = ThisProcessId();
    std::error_code ec;
    std::filesystem::create_directories(RequestFile(me, n, "").parent_path(), ec);
    nlohmann::json request = {{"action", input.action}, {"replyTo", LocalEndpoint()}};
    const bool pointed = input.action == "click" || input.action == "hover";
    if (pointed && !input.item.empty())
        request["item"] = input.item;
    else if (pointed || input.action == "type")
        request["control"] = input.control;
    if (input.action == "type") request["text"] = input.text;
    if (input.action == "key") request["key"] = input.key;
    if (input.action == "key" && input.shift) request["shift"] = true;
    if (input.action == "click" && input.index) request["index"] = *input.index;
    if (pointed && input.at) request["at"] = {input.at->x, input.at->y};
    if (input.action == "click" && input.twice) request["double"] = true;
    if (input.action == "click" && input.drag) request["drag"] = {input.drag->x, input.drag->y};
    if (input.action == "click" && input.right) request["right"] = true;
    if (input.action == "click" && input.shift) request["shift"] = true;
    if (input.action == "key" && input.ctrl) request["ctrl"] = true;
    if (input.action == "wheel") {
        request["notches"] = input.notches;
        if (input.control) request["control"] = input.control;
    }
    if (!WriteText(RequestFile(me, n, ".input.json"), request.dump()))
        return "cannot write the request";
    // The machine has one mouse: a click anywhere but in an open menu closes that menu.
    if (input.action == "click" || input.action == "type" || input.action == "wheel")
        CancelOpenMenus(window);
    auto awaited = std::make_shared<AwaitedInput>();
    awaited->waiter = CurrentThreadQueue();
    AwaitedInputs().Lock()->insert_or_assign(n, awaited);
    LRESULT answer = 0;
    Delivery delivery = SendToWindow(window, WM_NRV_INPUT, me, n, &answer);
    std::filesystem::remove(RequestFile(me, n, ".input.json"), ec);
    std::string problem = delivery != Delivery::Done
                              ? "the window's program did not answer"
                              : AnswerProblem(static_cast<InputAnswer>(answer), window, input);
    // The owner's loop handles the messages in turn; its note comes after the last of them. A
    // window that went has handled them too: a modal box answered may end its loop, and its
    // program, before the note is sent.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    bool handled = !problem.empty();
    while (!handled && std::chrono::steady_clock::now() < deadline) {
        auto look = std::min(deadline, std::chrono::steady_clock::now() + kWindowGoneLook);
        handled = awaited->waiter->WaitRunningSends([&] { return awaited->done; }, look) ||
                  !IsWindow(window);
    }
    if (!handled) problem = "the window's program did not handle the input in time";
    AwaitedInputs().Lock()->erase(n);
    return problem;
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
