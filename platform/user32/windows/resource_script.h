// The resource text a program carries (docs/resources.md): dialog templates, icons and bitmaps
// in the 16 colours of the era, read from the registered text of the running program, or from a
// program file without running it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/drivers/image_surface.h"
#include "platform/include/wintypes.h"

namespace nrv {

struct ControlTemplate {
    int id = -1;
    std::string className;  // as the template names it ("BUTTON", "msctls_progress32", ...)
    std::string text;       // Windows-1252; "#N" names resource N (an icon of a static)
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;
    DWORD exStyle = 0;
};

struct DialogTemplate {
    std::string name;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;               // Windows-1252
    std::string fontFace;              // Windows-1252; empty: the system font
    int fontPoints = 0;
    std::vector<ControlTemplate> controls;
};

// An item of a menu resource: a command, a separator, or a pop-up with items of its own.
struct MenuItemTemplate {
    std::string text;  // Windows-1252, with its & marks
    UINT id = 0;
    UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
    std::vector<MenuItemTemplate> items;
};

// A picture: a grid of palette letters ("0".."9", "A".."F" the era's 16 colours, "." clear).
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;
};

// The key a resource name has in the text: the number for MAKEINTRESOURCE names, else the name
// in upper case.
std::string ResourceKey(LPCSTR name);

// The running program's resources of KIND ("dialogs", "menus", "icons", "bitmaps") named KEY, as
// a resource text holding that one ({KIND: {KEY: ...}}, without it when there is none): read from
// the program's text when asked, so that no parsed copy lives in the program's memory. Nothing
// when it registered none.
std::optional<nlohmann::json> ProgramResources(const char* kind, const std::string& key);
// The resource text of a program file of the machine's drive (a host path inside it), read
// without running it; false, with what is wrong, when it carries none.
bool ReadProgramResources(const std::filesystem::path& file, nlohmann::json& resources,
                          std::string& problem);

// Templates and images of a resource text; nothing (with ERROR_RESOURCE_NAME_NOT_FOUND or
// ERROR_RESOURCE_DATA_NOT_FOUND) when missing or malformed.
std::optional<DialogTemplate> DialogFromResources(const nlohmann::json& resources,
                                                  const std::string& key);
// The items of a menu resource (a menu bar's pop-ups, each with its items).
std::optional<std::vector<MenuItemTemplate>> MenuFromResources(const nlohmann::json& resources,
                                                               const std::string& key);
std::optional<PixelImage> ImageFromResources(const nlohmann::json& resources, const char* kind,
                                             const std::string& key);
std::unique_ptr<ImageSurface> DrawPixelImage(const PixelImage& image);

// Style names ("WS_TABSTOP", "NOT WS_VISIBLE", "BS_DEFPUSHBUTTON", ...) to bits, starting from
// `implied`; false with the unknown name in `problem`.
bool StyleFromNames(const nlohmann::json& names, DWORD implied, DWORD& style, std::string& problem);

}  // namespace nrv
