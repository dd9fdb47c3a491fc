// nrvmachine resources: what a program of the machine carries: dialog templates with their
// controls, menus, accelerators, icons and bitmaps, read from its file without running it.
#include <iostream>

#include "platform/machine/paths.h"
#include "platform/user32/windows/resource_script.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {
namespace {

std::string Names(const nlohmann::json& list) {
    std::string out;
    for (const auto& n : list) out += (out.empty() ? "" : " | ") + n.get<std::string>();
    return out.empty() ? "-" : out;
}

std::string Numbers(const nlohmann::json& rect) {
    std::string out;
    for (const auto& v : rect) out += (out.empty() ? "" : ", ") + v.dump();
    return out;
}

void ListDialogs(const nlohmann::json& dialogs) {
    for (const auto& [key, d] : dialogs.items()) {
        std::cout << "dialog " << key << " \"" << d.value("caption", "") << "\" "
                  << Numbers(d["rect"]) << " style "
                  << Names(d.value("style", nlohmann::json::array()));
        if (d.contains("font"))
            std::cout << " font " << d["font"].value("points", 8) << " \""
                      << d["font"].value("face", "") << "\"";
        std::cout << "\n";
        for (const auto& c : d.value("controls", nlohmann::json::array()))
            std::cout << "  " << c.value("id", 0) << " " << c.value("class", "") << " \""
                      << c.value("text", "") << "\" " << Numbers(c["rect"]) << " "
                      << Names(c.value("style", nlohmann::json::array())) << "\n";
    }
}

void ListMenus(const nlohmann::json& menus) {
    for (const auto& [key, popups] : menus.items()) {
        std::cout << "menu " << key << "\n";
        for (const auto& popup : popups) {
            std::cout << "  popup \"" << popup.value("popup", "") << "\"\n";
            for (const auto& item : popup.value("items", nlohmann::json::array()))
                std::cout << "    " << item.value("id", 0) << " \"" << item.value("text", "")
                          << "\"\n";
        }
    }
}

void ListAccelerators(const nlohmann::json& tables) {
    for (const auto& [key, entries] : tables.items()) {
        std::cout << "accelerators " << key << "\n";
        for (const auto& e : entries) {
            std::string keys;
            for (const auto& m : e.value("modifiers", nlohmann::json::array()))
                keys += m.get<std::string>() + "+";
            std::cout << "  " << keys << e.value("key", "") << " -> " << e.value("id", 0) << "\n";
        }
    }
}

void ListImages(const nlohmann::json& resources, const char* kind, const char* label) {
    if (!resources.contains(kind)) return;
    for (const auto& [key, image] : resources[kind].items()) {
        auto pixels = nrv::ImageFromResources(resources, kind, key);
        std::cout << label << " " << key;
        if (pixels) std::cout << " " << pixels->width << " x " << pixels->height;
        std::cout << "\n";
    }
}

int RunResources(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("needs PROGRAM");
    std::string name = args[0];
    if (name.find_first_of("\\/:") == std::string::npos) {
        auto found = nrv::SearchMachineFile(name);
        if (!found) throw CommandError("no program " + name + " on the machine");
        name = *found;
    }
    std::filesystem::path host;
    if (nrv::ResolveWindowsPath(name, host) != ERROR_SUCCESS)
        throw CommandError("no program " + name);
    nlohmann::json resources;
    std::string problem;
    if (!nrv::ReadProgramResources(host, resources, problem))
        throw CommandError(name + " " + problem);
    if (resources.contains("dialogs")) ListDialogs(resources["dialogs"]);
    if (resources.contains("menus")) ListMenus(resources["menus"]);
    if (resources.contains("accelerators")) ListAccelerators(resources["accelerators"]);
    ListImages(resources, "icons", "icon");
    ListImages(resources, "bitmaps", "bitmap");
    return 0;
}

const CommandRegistrar kResources(
    {"resources", "resources PROGRAM",
     "Lists what a program of the machine carries, read from its file without\n"
     "running it: dialog templates (caption, position and size in dialog units,\n"
     "style, font, and each control's id, class, text, rectangle and style), menus,\n"
     "accelerator tables, icons and bitmaps with their sizes. PROGRAM is a Windows\n"
     "path or a name found as the machine finds programs (NRVALERT.EXE). The\n"
     "agent's string table: nrvmachine strings.",
     true, false, RunResources,
     "a program's dialog templates, menus, icons and bitmaps, read from its file"});

}  // namespace
}  // namespace nrvtool
