#include "platform/user32/window_requests.h"

#include <atomic>
#include <cstdio>
#include <fstream>

#include "platform/base/codepage.h"
#include "platform/gdi32/device_context.h"
#include "platform/gdi32/drawing.h"
#include "platform/include/threads.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/machine.h"
#include "platform/user32/message_delivery.h"
#include "platform/user32/window_render.h"
#include "platform/user32/window_surfaces.h"
#include "platform/user32/window_table.h"

namespace nrv {
namespace {

// The active window is the highest visible top-level window of the desktop.
bool IsActive(HWND hwnd) {
    try {
        for (const auto& w : desktop::TopLevelWindows())
            if (w.visible) return w.hwnd == hwnd;
    } catch (const std::exception&) {
    }
    return false;
}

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
    };
    nlohmann::json children = nlohmann::json::array();
    for (HWND child : ChildWindows(hwnd)) children.push_back(LocalTree(child));
    node["children"] = children;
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
                auto image = RenderWindow(hwnd, IsActive(hwnd));
                RECT rect{};
                if (!image || !GetWindowRect(hwnd, &rect)) return 0;
                if (!image->WritePng(RequestFile(pid, lParam, ".png"))) return 0;
                return WriteText(RequestFile(pid, lParam, ".json"), RectJson(rect).dump()) ? 1 : 0;
            }
            case WM_NRV_TREE:
                return WriteText(RequestFile(pid, lParam, ".json"), LocalTree(hwnd).dump()) ? 1 : 0;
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
            CapturedWindow captured{RenderWindow(hwnd, IsActive(hwnd)), {}};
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
