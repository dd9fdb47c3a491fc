// nrvmachine windows: lists the machine's top-level windows.
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/base/codepage.h"
#include "platform/machine/desktop_db.h"
#include "platform/user32/remote/window_requests.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/escaped_text.h"

namespace nrvtool {
namespace {

std::string Rect(const nlohmann::json& r) {
    return "(" + r[0].dump() + "," + r[1].dump() + ")-(" + r[2].dump() + "," + r[3].dump() + ")";
}

std::string HandleText(unsigned long long hwnd) {
    char handle[24];
    std::snprintf(handle, sizeof handle, "0x%08llX", hwnd);
    return handle;
}

unsigned long long Owner(const nrv::desktop::TopLevelWindow& w) {
    return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(w.owner));
}

void PrintTree(const nlohmann::json& node, int depth) {
    std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    char handle[24];
    std::snprintf(handle, sizeof handle, "0x%08llX", node["hwnd"].get<unsigned long long>());
    std::cout << handle << " class " << Quoted(node["class"].get<std::string>());
    if (depth > 0) std::cout << " id " << node["id"].get<long long>();
    std::cout << " text " << Quoted(node["text"].get<std::string>()) << " " << Rect(node["rect"])
              << " style " << node["style"].get<std::string>()
              << (node["visible"].get<bool>() ? " visible" : " hidden")
              << (node["enabled"].get<bool>() ? "" : " disabled")
              << (node["focused"].get<bool>() ? " focused" : "") << "\n";
    for (const auto& bar : node.value("menu", nlohmann::json::array()))
        std::cout << std::string(static_cast<std::size_t>(depth + 1) * 2, ' ') << "menu bar "
                  << Quoted(bar["text"].get<std::string>()) << " " << Rect(bar["rect"])
                  << (bar["grayed"].get<bool>() ? " grayed" : "") << "\n";
    for (const auto& child : node["children"]) PrintTree(child, depth + 1);
    for (const auto& item : node.value("items", nlohmann::json::array())) {
        std::cout << std::string(static_cast<std::size_t>(depth + 1) * 2, ' ');
        if (item["separator"].get<bool>()) {
            std::cout << "separator " << Rect(item["rect"]) << "\n";
            continue;
        }
        std::cout << (item["popup"].get<bool>() ? "pop-up" : "item " + item["id"].dump()) << " "
                  << Quoted(item["text"].get<std::string>()) << " " << Rect(item["rect"])
                  << (item["grayed"].get<bool>() ? " grayed" : "")
                  << (item["checked"].get<bool>() ? " checked" : "")
                  << (item["highlighted"].get<bool>() ? " highlighted" : "") << "\n";
    }
}

int RunWindows(const std::vector<std::string>& args) {
    bool json = false, tree = false;
    for (const auto& a : args) {
        if (a == "--json")
            json = true;
        else if (a == "--tree")
            tree = true;
        else
            throw UsageError("unknown argument " + a);
    }
    for (const auto& w : nrv::desktop::TopLevelWindows()) {
        if (tree) {
            auto found = nrv::WindowTree(w.hwnd);
            nlohmann::json node = found ? *found : nlohmann::json();
            if (json) {
                nlohmann::ordered_json line = {
                    {"pid", w.pid}, {"tid", w.tid}, {"answered", found.has_value()}};
                if (found)
                    line["window"] = *found;
                else
                    line["window"] = {{"hwnd", reinterpret_cast<std::uintptr_t>(w.hwnd)},
                                      {"class", nrv::Cp1252ToUtf8(w.className)},
                                      {"text", nrv::Cp1252ToUtf8(w.title)}};
                std::cout << line.dump() << "\n";
            } else if (found) {
                PrintTree(node, 0);
            } else {
                std::printf(
                    "0x%08llX class %s text %s (its program does not answer)\n",
                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(w.hwnd)),
                    Quoted(nrv::Cp1252ToUtf8(w.className)).c_str(),
                    Quoted(nrv::Cp1252ToUtf8(w.title)).c_str());
            }
            continue;
        }
        auto hwnd = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(w.hwnd));
        std::string title = nrv::Cp1252ToUtf8(w.title), cls = nrv::Cp1252ToUtf8(w.className);
        if (json) {
            std::cout << nlohmann::ordered_json({{"hwnd", hwnd},
                                                 {"pid", w.pid},
                                                 {"tid", w.tid},
                                                 {"class", cls},
                                                 {"title", title},
                                                 {"visible", w.visible},
                                                 {"topmost", w.topmost},
                                                 {"enabled", !w.disabled},
                                                 {"owner", Owner(w)}})
                             .dump()
                      << "\n";
            continue;
        }
        std::cout << HandleText(hwnd) << " pid " << w.pid << " thread " << w.tid << " class "
                  << Quoted(cls) << " title " << Quoted(title)
                  << (w.visible ? " visible" : " hidden") << (w.topmost ? " topmost" : "")
                  << (w.disabled ? " disabled" : "");
        if (w.owner) std::cout << " owner " << HandleText(Owner(w));
        std::cout << "\n";
    }
    return 0;
}

const CommandRegistrar kWindows(
    {"windows", "windows [--tree] [--json]",
     "Lists the machine's top-level windows in their Z order, top-most first, then\n"
     "from the top down: handle, process, thread, class, title, visibility, top-most,\n"
     "disabled (it takes no input: a modal window it owns is open) and the window\n"
     "that owns it (always above its owner).\n\n"
     "  --tree   every window with its child windows, asked of the owning program:\n"
     "           class, control id, text, screen rectangle, style, visible,\n"
     "           enabled, focused; a window's menu bar with its items' texts and\n"
     "           rectangles; an open menu (class #32768) its items: command id,\n"
     "           text, screen rectangle, grayed, checked, highlighted\n"
     "  --json   one JSON object a line",
     true, false, RunWindows, "the machine's top-level windows"});

}  // namespace
}  // namespace nrvtool
