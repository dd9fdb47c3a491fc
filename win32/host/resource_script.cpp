#include "win32/host/resource_script.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "agent/res/string_table.h"
#include "win32/host/resource_images.h"
#include "win32/host/text_encoding.h"

namespace nrvrc {
namespace {

using nlohmann::json;

constexpr const char* kHeader =
    "// Made by nrvrc from the program's resource source; do not edit.\n"
    "#include <windows.h>\n#include <commctrl.h>\n#pragma code_page(1252)\n"
    "LANGUAGE LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN\n\n";

std::string Text(const json& value) {
    return Quoted(Utf8ToCp1252(value.get<std::string>()));
}

// A style list as the script's expression, joined with | ("NOT X" is the script's own form).
std::string Styles(const json& list, const std::string& none = "0") {
    std::string out;
    for (const auto& s : list) {
        if (!out.empty()) out += " | ";
        out += s.get<std::string>();
    }
    return out.empty() ? none : out;
}

std::string Rect(const json& r) {
    return std::to_string(r.at(0).get<int>()) + ", " + std::to_string(r.at(1).get<int>()) + ", " +
           std::to_string(r.at(2).get<int>()) + ", " + std::to_string(r.at(3).get<int>());
}

// A static's text "#N" names icon N; it is the template's ordinal, not text.
std::string ControlText(const json& control) {
    const std::string text = control.value("text", "");
    if (text.size() > 1 && text[0] == '#' &&
        text.find_first_not_of("0123456789", 1) == std::string::npos)
        return text.substr(1);
    return Quoted(Utf8ToCp1252(text));
}

void Dialog(std::ostream& out, const std::string& id, const json& d) {
    out << id << " DIALOGEX " << Rect(d.at("rect")) << "\n";
    out << "STYLE " << Styles(d.at("style")) << (d.contains("font") ? " | DS_SETFONT" : "") << "\n";
    if (d.contains("exStyle")) out << "EXSTYLE " << Styles(d.at("exStyle")) << "\n";
    if (d.contains("caption")) out << "CAPTION " << Text(d.at("caption")) << "\n";
    if (d.contains("font"))
        out << "FONT " << d.at("font").at("points").get<int>() << ", "
            << Text(d.at("font").at("face")) << "\n";
    out << "BEGIN\n";
    for (const auto& c : d.contains("controls") ? d.at("controls") : json::array()) {
        // Every control is a child, visible unless its list says otherwise (CONTROL's default).
        out << "    CONTROL " << ControlText(c) << ", " << c.at("id").get<int>() << ", "
            << Quoted(c.at("class").get<std::string>()) << ", "
            << Styles(c.value("style", json::array()), "0") << ", " << Rect(c.at("rect"));
        if (c.contains("exStyle")) out << ", " << Styles(c.at("exStyle"));
        out << "\n";
    }
    out << "END\n\n";
}

void MenuItems(std::ostream& out, const json& items, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
    out << indent << "BEGIN\n";
    for (const auto& item : items) {
        std::string flags;
        if (item.value("grayed", false)) flags += ", GRAYED";
        if (item.value("disabled", false)) flags += ", INACTIVE";
        if (item.value("checked", false)) flags += ", CHECKED";
        if (item.value("separator", false)) {
            out << indent << "    MENUITEM SEPARATOR\n";
        } else if (item.contains("popup")) {
            out << indent << "    POPUP " << Text(item.at("popup")) << flags << "\n";
            MenuItems(out, item.at("items"), depth + 1);
        } else {
            out << indent << "    MENUITEM " << Text(item.at("text")) << ", "
                << item.at("id").get<int>() << flags << "\n";
        }
    }
    out << indent << "END\n";
}

// A key by the letter or digit it is, or by its virtual-key name without VK_.
std::string AcceleratorKey(const std::string& key) {
    if (key.size() == 1) return "\"" + key + "\"";
    return "VK_" + key;
}

void Accelerators(std::ostream& out, const std::string& id, const json& table) {
    out << id << " ACCELERATORS\nBEGIN\n";
    for (const auto& a : table) {
        out << "    " << AcceleratorKey(a.at("key").get<std::string>()) << ", "
            << a.at("id").get<int>() << ", VIRTKEY";
        if (a.contains("modifiers"))
            for (const auto& m : a.at("modifiers")) out << ", " << m.get<std::string>();
        out << "\n";
    }
    out << "END\n\n";
}

// Resources named by number keep it; a name is the script's name.
void Pictures(std::ostream& out, const json& resources, const char* kind, const char* statement,
              const std::filesystem::path& sourceDir, const std::filesystem::path& pictures) {
    if (!resources.contains(kind)) return;
    for (const auto& [id, entry] : resources.at(kind).items()) {
        const bool icon = std::string(kind) == "icons";
        const auto file = pictures / (std::string(kind) + "_" + id + (icon ? ".ico" : ".bmp"));
        const auto pixels = sourceDir / entry.at("file").get<std::string>();
        icon ? WriteIconFile(pixels, file) : WriteBitmapFile(pixels, file);
        out << id << " " << statement << " "
            << Quoted(std::filesystem::absolute(file).generic_string()) << "\n";
    }
    out << "\n";
}

void StringTable(std::ostream& out) {
    out << "STRINGTABLE\nBEGIN\n";
    for (UINT id : AppStringIds()) out << "    " << id << ", " << Quoted(LoadAppString(id)) << "\n";
    out << "END\n";
}

}  // namespace

std::string ProgramResourceScript(const std::filesystem::path& source,
                                  const std::filesystem::path& pictures, bool withStrings) {
    std::ifstream in(source);
    if (!in) throw std::runtime_error("cannot read " + source.string());
    const json resources = json::parse(in);
    std::ostringstream out;
    out << kHeader;
    const json none = json::object();
    auto section = [&](const char* name) -> const json& {
        return resources.contains(name) ? resources.at(name) : none;
    };
    for (const auto& [id, d] : section("dialogs").items()) Dialog(out, id, d);
    for (const auto& [id, menu] : section("menus").items()) {
        out << id << " MENU\n";
        MenuItems(out, menu, 0);
        out << "\n";
    }
    for (const auto& [id, table] : section("accelerators").items()) Accelerators(out, id, table);
    Pictures(out, resources, "icons", "ICON", source.parent_path(), pictures);
    Pictures(out, resources, "bitmaps", "BITMAP", source.parent_path(), pictures);
    if (withStrings) StringTable(out);
    return out.str();
}

}  // namespace nrvrc
