/*
 * Turns a program's JSON resource text into dialog templates, menu items and pixel images.
 * Registration stores a pointer to the running program's text, and each lookup parses that text
 * again, building just the entry asked for; another program's text is read out of its ELF file and
 * parsed whole. Either way the result is a JSON object that the dialog, menu and image functions
 * search by kind and key, so a key has to be in the form ResourceKey gives. The registered pointer
 * is the one piece of shared state that changes, and a mutex covers it.
 */
#include "platform/user32/windows/resource_script.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/codepage.h"
#include "platform/base/elf_symbol.h"
#include "platform/include/dialogs.h"
#include "platform/include/menus.h"
#include "platform/include/nrv/program_resources.h"
#include "platform/include/resources.h"
#include "platform/include/threads.h"
#include "platform/machine/drive_files.h"

namespace nrv {
namespace {

// The lock covers reading and replacing the pointer, not the characters behind it, so the text has
// to stay unchanged while it is registered.
struct Registered {
    std::mutex lock;
    const char* text = nullptr;  // the program's own, for its whole life
};
// Built on first use, so a registration made during another file's static initialisation finds it
// ready.
Registered& Program() {
    static auto* program = new Registered;  // outlives every thread's clean-up
    return *program;
}

// The era's 16 colours, in the palette order of its 16-colour bitmaps.
constexpr COLORREF kPalette[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

// Lookup is exact and case-sensitive. Window, dialog, control and extended styles share this one
// table, so a name is not matched against the field it is used in. Names whose value is zero, such
// as SS_LEFT, are accepted and add no bits.
const std::map<std::string, DWORD>& StyleNames() {
    static const std::map<std::string, DWORD> names = {
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
        {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER},
        {"WS_DLGFRAME", WS_DLGFRAME},
        {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_THICKFRAME", WS_THICKFRAME},
        {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"DS_SETFONT", DS_SETFONT},
        {"DS_3DLOOK", DS_3DLOOK},
        {"DS_CENTER", DS_CENTER},
        {"DS_CONTROL", DS_CONTROL},
        {"DS_SETFOREGROUND", DS_SETFOREGROUND},
        {"SS_LEFT", SS_LEFT},
        {"SS_CENTER", SS_CENTER},
        {"SS_RIGHT", SS_RIGHT},
        {"SS_ICON", SS_ICON},
        {"SS_BLACKRECT", SS_BLACKRECT},
        {"SS_GRAYRECT", SS_GRAYRECT},
        {"SS_WHITERECT", SS_WHITERECT},
        {"SS_BLACKFRAME", SS_BLACKFRAME},
        {"SS_GRAYFRAME", SS_GRAYFRAME},
        {"SS_WHITEFRAME", SS_WHITEFRAME},
        {"SS_SIMPLE", SS_SIMPLE},
        {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
        {"SS_OWNERDRAW", SS_OWNERDRAW},
        {"SS_BITMAP", SS_BITMAP},
        {"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
        {"SS_NOPREFIX", SS_NOPREFIX},
        {"SS_NOTIFY", SS_NOTIFY},
        {"SS_CENTERIMAGE", SS_CENTERIMAGE},
        {"SS_SUNKEN", SS_SUNKEN},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON},
        {"BS_3STATE", BS_3STATE},
        {"BS_AUTO3STATE", BS_AUTO3STATE},
        {"BS_GROUPBOX", BS_GROUPBOX},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"BS_OWNERDRAW", BS_OWNERDRAW},
        {"BS_LEFTTEXT", BS_LEFTTEXT},
        {"ES_LEFT", ES_LEFT},
        {"ES_CENTER", ES_CENTER},
        {"ES_RIGHT", ES_RIGHT},
        {"ES_MULTILINE", ES_MULTILINE},
        {"ES_UPPERCASE", ES_UPPERCASE},
        {"ES_LOWERCASE", ES_LOWERCASE},
        {"ES_PASSWORD", ES_PASSWORD},
        {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_NOHIDESEL", ES_NOHIDESEL},
        {"ES_READONLY", ES_READONLY},
        {"ES_WANTRETURN", ES_WANTRETURN},
        {"ES_NUMBER", ES_NUMBER},
        {"LBS_NOTIFY", LBS_NOTIFY},
        {"LBS_SORT", LBS_SORT},
        {"LBS_NOREDRAW", LBS_NOREDRAW},
        {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
        {"LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED},
        {"LBS_OWNERDRAWVARIABLE", LBS_OWNERDRAWVARIABLE},
        {"LBS_HASSTRINGS", LBS_HASSTRINGS},
        {"LBS_USETABSTOPS", LBS_USETABSTOPS},
        {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
        {"LBS_WANTKEYBOARDINPUT", LBS_WANTKEYBOARDINPUT},
        {"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL},
        {"TVS_HASBUTTONS", 0x0001},
        {"TVS_HASLINES", 0x0002},
        {"TVS_LINESATROOT", 0x0004},
        {"TVS_EDITLABELS", 0x0008},
        {"TVS_DISABLEDRAGDROP", 0x0010},
        {"TVS_SHOWSELALWAYS", 0x0020},
        {"PBS_SMOOTH", 0x01},
        {"PBS_VERTICAL", 0x04},
        {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
        {"WS_EX_TOPMOST", WS_EX_TOPMOST},
        {"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT},
        {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
        {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE},
        {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
        {"WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP},
        {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
        {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
        {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY},
    };
    return names;
}

// The third argument turns parse exceptions off, so bad text comes back as a discarded value. That
// and a top level other than an object both become nullopt.
std::optional<nlohmann::json> ParseResources(const char* text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// Writes the outputs only after all four entries have proved to be integers, so on false the
// caller's values are untouched. [7, 10, 50, 14] gives x 7, y 10, cx 50, cy 14; 10.0 counts as a
// float and is refused.
bool Rectangle(const nlohmann::json& rect, int& x, int& y, int& cx, int& cy) {
    if (!rect.is_array() || rect.size() != 4) return false;
    for (const auto& v : rect)
        if (!v.is_number_integer()) return false;
    x = rect[0];
    y = rect[1];
    cx = rect[2];
    cy = rect[3];
    return true;
}

// A missing key and a value that is not a string give the same empty result, so text errors never
// make a resource malformed.
std::string Text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? Utf8ToCp1252(it->get<std::string>()) : "";
}

// Items of a menu resource, read into `items`; false when one is malformed.
bool MenuItems(const nlohmann::json& list, int depth, std::vector<MenuItemTemplate>& items) {
    // The top list is depth 0, so nine nested levels are read and a tenth is refused, which bounds
    // the recursion.
    if (!list.is_array() || depth > 8) return false;
    for (const auto& entry : list) {
        if (!entry.is_object()) return false;
        MenuItemTemplate item;
        // Each mark is true or false when given.
        struct Mark {
            const char* key;
            UINT flag;
        };
        // A mark given as false is the same as one left out, while a value that is not a boolean
        // rejects the whole menu.
        for (Mark mark : {Mark{"grayed", MF_GRAYED}, Mark{"disabled", MF_DISABLED},
                          Mark{"checked", MF_CHECKED}, Mark{"separator", MF_SEPARATOR}}) {
            auto it = entry.find(mark.key);
            if (it == entry.end()) continue;
            if (!it->is_boolean()) return false;
            if (it->get<bool>()) item.flags |= mark.flag;
        }
        // A pop-up is recognised by the key alone and wins over a separator mark. It reads no id,
        // which stays 0, and without "items" it becomes an empty pop-up.
        if (entry.contains("popup")) {
            item.flags |= MF_POPUP;
            item.text = Text(entry, "popup");
            if (!MenuItems(entry.value("items", nlohmann::json::array()), depth + 1, item.items))
                return false;
        } else if (!(item.flags & MF_SEPARATOR)) {
            // A missing id turns into null and fails the unsigned test, as a negative one does, so
            // a command cannot go without an id. The limit is 16 bits because WM_COMMAND carries
            // the id in the low word of wParam: 65535 passes and 65536 does not.
            auto id = entry.value("id", nlohmann::json());
            if (!id.is_number_unsigned() || id.get<std::uint64_t>() > 0xFFFF) return false;
            item.id = id.get<UINT>();
            item.text = Text(entry, "text");
        }
        items.push_back(std::move(item));
    }
    return true;
}

std::optional<DialogTemplate> Malformed() {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
}

}  // namespace

// The text must be zero-terminated and outlive its registration, as only the pointer is kept.
// accept() alone would also pass a bare array or number, so the first character after the white
// space must be an opening brace. Ill-formed text clears an earlier registration instead of
// leaving it in place.
bool RegisterProgramResources(const char* json) {
    // Checked, not kept parsed: a lookup reads the one resource it asks for from the text.
    const bool wellFormed =
        json[std::strspn(json, " \t\r\n")] == '{' && nlohmann::json::accept(json);
    Registered& p = Program();
    std::lock_guard lock(p.lock);
    p.text = wellFormed ? json : nullptr;
    return wellFormed;
}

// The integer test comes first because a MAKEINTRESOURCE name is a small number in a pointer's
// place and must not be read as a string. "#101" and MAKEINTRESOURCE(101) both give "101",
// "MainDlg" gives "MAINDLG", and a lone "#" stays as it is.
std::string ResourceKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<std::uintptr_t>(name));
    std::string key = name ? name : "";
    if (key.size() > 1 && key[0] == '#')
        return std::to_string(std::strtoul(key.c_str() + 1, nullptr, 10));
    // toupper is defined for unsigned char values and EOF, so letters above 127 must not reach it
    // as negative chars.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return key;
}

std::optional<nlohmann::json> ProgramResources(const char* kind, const std::string& key) {
    const char* text = nullptr;
    {
        // The pointer is copied under the lock and parsed after its release, so lookups on several
        // threads do not wait for each other's parsing.
        Registered& p = Program();
        std::lock_guard lock(p.lock);
        text = p.text;
    }
    if (!text) return std::nullopt;
    // Only KIND's member KEY is built; everything else is read past.
    auto wanted = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        // Depth 1 keys are members of the top object, depth 2 keys members of a kind. Returning
        // false for a key drops its value. For kind "icons" and key "5", the top keeps "icons" and
        // that object keeps "5"; keys deeper down belong to the resource itself and all stay.
        if (event != nlohmann::json::parse_event_t::key || depth > 2) return true;
        return parsed.get_ref<const std::string&>() == (depth == 1 ? kind : key);
    };
    auto parsed = nlohmann::json::parse(text, wanted, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// Sets `resources` only on success and `problem` only on failure.
bool ReadProgramResources(const std::filesystem::path& file, nlohmann::json& resources,
                          std::string& problem) {
    std::string text;
    DriveFile opened;
    if (OpenInDrive(file, O_RDONLY, opened) != ERROR_SUCCESS) {
        problem = "cannot be read";
        return false;
    }
    // Each failure returns with its own wording, so only Found goes on to the parse.
    switch (ReadElfSymbolText(opened.Fd(), NRV_RESOURCES_SYMBOL, text)) {
        case ElfSymbolResult::Found:
            break;
        case ElfSymbolResult::NotFound:
            problem = "carries no resources";
            return false;
        case ElfSymbolResult::NotElf:
            problem = "is not a program of this machine";
            return false;
        case ElfSymbolResult::Unreadable:
            problem = "cannot be read";
            return false;
    }
    // Passed as a C string, so the parse ends at the first zero byte of the symbol's data.
    auto parsed = ParseResources(text.c_str());
    if (!parsed) {
        problem = "carries damaged resources";
        return false;
    }
    resources = *parsed;
    return true;
}

// Names are applied in order on top of the implied bits, so a later one can undo an earlier one.
// With WS_CHILD | WS_VISIBLE implied, "NOT WS_VISIBLE" then "WS_TABSTOP" leaves WS_CHILD |
// WS_TABSTOP. On false, `style` holds whatever was applied before the bad name and should be
// discarded.
bool StyleFromNames(const nlohmann::json& names, DWORD implied, DWORD& style,
                    std::string& problem) {
    style = implied;
    // Callers pass null for a style entry that is absent, which leaves just the implied bits.
    if (names.is_null()) return true;
    if (!names.is_array()) {
        problem = "a style is a list of names";
        return false;
    }
    for (const auto& n : names) {
        std::string name = n.is_string() ? n.get<std::string>() : "";
        // rfind with position 0 tests the start of the name only. The prefix is four characters
        // with its space, which is why substr(4) leaves the bare name.
        bool remove = name.rfind("NOT ", 0) == 0;
        if (remove) name = name.substr(4);
        auto it = StyleNames().find(name);
        if (it == StyleNames().end()) {
            // dump() supplies the JSON form of an entry that is not a string, since
            // get<std::string>() would throw on it.
            problem = "unknown style " + (n.is_string() ? n.get<std::string>() : n.dump());
            return false;
        }
        // A name that stands for several bits is set or removed whole: "NOT WS_CAPTION" clears
        // WS_BORDER and WS_DLGFRAME together.
        if (remove)
            style &= ~it->second;
        else
            style |= it->second;
    }
    return true;
}

// One bad rectangle, style or control id refuses the whole dialog, and the caller learns only the
// error code, not the text in `problem`.
std::optional<DialogTemplate> DialogFromResources(const nlohmann::json& resources,
                                                  const std::string& key) {
    auto dialogs = resources.find("dialogs");
    if (dialogs == resources.end() || !dialogs->contains(key)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    const auto& d = (*dialogs)[key];
    DialogTemplate t;
    t.name = key;
    std::string problem;
    // The object test must stay first, because value() throws on anything else. A missing "rect"
    // becomes null and is refused, while a missing "style" becomes null and means no bits.
    if (!d.is_object() || !Rectangle(d.value("rect", nlohmann::json()), t.x, t.y, t.cx, t.cy) ||
        !StyleFromNames(d.value("style", nlohmann::json()), 0, t.style, problem) ||
        !StyleFromNames(d.value("exStyle", nlohmann::json()), 0, t.exStyle, problem))
        return Malformed();
    t.caption = Text(d, "caption");
    // The presence of a font object sets DS_SETFONT, whether or not the style list names it. The
    // size falls back to 8 points.
    if (auto font = d.find("font"); font != d.end() && font->is_object()) {
        t.fontFace = Text(*font, "face");
        t.fontPoints = font->value("points", 8);
        t.style |= DS_SETFONT;
    }
    for (const auto& c : d.value("controls", nlohmann::json::array())) {
        ControlTemplate ct;
        // A control is a visible child unless its list says "NOT WS_VISIBLE", so lists name only
        // what differs. As above, the object test guards the value() calls after it.
        if (!c.is_object() || !c.value("id", nlohmann::json()).is_number_integer() ||
            !Rectangle(c.value("rect", nlohmann::json()), ct.x, ct.y, ct.cx, ct.cy) ||
            !StyleFromNames(c.value("style", nlohmann::json()), WS_CHILD | WS_VISIBLE, ct.style,
                            problem) ||
            !StyleFromNames(c.value("exStyle", nlohmann::json()), 0, ct.exStyle, problem))
            return Malformed();
        ct.id = c["id"];
        ct.className = Text(c, "class");
        ct.text = Text(c, "text");
        t.controls.push_back(ct);
    }
    return t;
}

std::optional<std::vector<MenuItemTemplate>> MenuFromResources(const nlohmann::json& resources,
                                                               const std::string& key) {
    auto menus = resources.find("menus");
    if (menus == resources.end() || !menus->contains(key)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    std::vector<MenuItemTemplate> items;
    // MenuItems may have added entries before it meets a malformed one; returning nullopt drops
    // them with the local vector.
    if (!MenuItems((*menus)[key], 0, items)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    return items;
}

// Rows may differ in length, and the longest sets the width: rows "1." and "1111" give a width of
// 4 and a height of 2.
std::optional<PixelImage> ImageFromResources(const nlohmann::json& resources, const char* kind,
                                             const std::string& key) {
    auto images = resources.find(kind);
    if (images == resources.end() || !images->contains(key)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    // value() returns a copy, which the const reference keeps alive to the end of the function.
    const auto& rows = (*images)[key].value("pixels", nlohmann::json());
    PixelImage image;
    // An empty list is refused too, so a returned image has at least one row.
    if (!rows.is_array() || rows.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    for (const auto& row : rows) {
        if (!row.is_string()) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return std::nullopt;
        }
        image.rows.push_back(row.get<std::string>());
        image.width = std::max(image.width, static_cast<int>(image.rows.back().size()));
    }
    image.height = static_cast<int>(image.rows.size());
    return image;
}

// Writes only the pixels a row has characters for; those to the right of a short row keep what the
// new surface held.
std::unique_ptr<ImageSurface> DrawPixelImage(const PixelImage& image) {
    auto surface = std::make_unique<ImageSurface>(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        const std::string& row = image.rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            char c = static_cast<char>(
                std::toupper(static_cast<unsigned char>(row[static_cast<std::size_t>(x)])));
            // 'b' is raised to 'B' and gives 11, the yellow of kPalette. Any character outside 0-9
            // and A-F gives -1 and is written as pixel value 0, so the "." of a clear pixel needs
            // no case of its own.
            int index = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            surface->Row(y)[x] = index < 0 ? 0u : OpaquePixel(kPalette[index]);
        }
    }
    return surface;
}

}  // namespace nrv
