/*
 * Keeps icon pictures in one process-wide table, hands them out as numbered handles, and turns
 * bitmap resources into ordinary bitmaps. LoadIcon tries its cache key first; on a miss it finds
 * the pixels and passes them to SharedIcon, which draws the picture and registers a handle.
 * DrawIcon and DestroyIcon reach the picture through IconImage. The table's mutex is free while
 * pixels are found and drawn, so SharedIcon looks the key up again before giving out a new handle.
 * LoadBitmap takes a similar route from resource to pixels but leaves the table alone: each
 * successful call makes a new bitmap.
 */
#include "platform/user32/painting/icons.h"

#include <map>
#include <mutex>

#include "platform/gdi32/device_context.h"
#include "platform/gdi32/drawing.h"
#include "platform/include/threads.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/painting/system_icons.h"
#include "platform/user32/windows/resource_script.h"

namespace nrv {
namespace {

// Icon handles are numbers from here up, four apart.
constexpr std::uintptr_t kFirstIcon = 0x00E00000;

// The lock guards both maps and the counter. Each handle in loaded is also a key of images,
// because SharedIcon adds the two entries under one lock and no code here removes them.
struct Icons {
    std::mutex lock;
    std::map<HICON, std::shared_ptr<ImageSurface>> images;
    std::map<std::string, HICON> loaded;  // "instance/key": LoadIcon gives the same handle again
    std::uintptr_t next = kFirstIcon;
};
Icons& Table() {
    static auto* table = new Icons;  // outlives every thread's clean-up
    return *table;
}

// A null instance selects the system's icons, whose keys are numbers: text without leading digits
// becomes 0, which no system icon has, so it ends in the not-found error.
std::optional<PixelImage> FindIconPixels(HINSTANCE instance, const std::string& key) {
    if (!instance) {
        auto it = SystemIconPixels().find(std::atoi(key.c_str()));
        if (it == SystemIconPixels().end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return std::nullopt;
        }
        // The width is given as 32, not measured, while the height is the number of rows.
        return PixelImage{32, static_cast<int>(it->second.size()), it->second};
    }
    auto resources = ProgramResources("icons", key);
    if (!resources) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    return ImageFromResources(*resources, "icons", key);
}

}  // namespace

// Returns a shared owner, so the picture stays alive for the caller after the lock is released; an
// unknown handle gives null.
std::shared_ptr<ImageSurface> IconImage(HICON icon) {
    Icons& t = Table();
    std::lock_guard lock(t.lock);
    auto it = t.images.find(icon);
    return it == t.images.end() ? nullptr : it->second;
}

HICON SharedIcon(const std::string& key, const PixelImage& pixels) {
    Icons& t = Table();
    {
        std::lock_guard lock(t.lock);
        if (auto it = t.loaded.find(key); it != t.loaded.end()) return it->second;
    }
    // Drawn without the lock, so other threads can use the table meanwhile. Two threads may
    // therefore both draw the same key.
    std::shared_ptr<ImageSurface> image = DrawPixelImage(pixels);
    std::lock_guard lock(t.lock);
    // The second thread to arrive drops its own drawing and returns the first one's handle.
    // Without this check it would return a handle that later loads of the key never give.
    if (auto it = t.loaded.find(key); it != t.loaded.end()) return it->second;
    auto icon = reinterpret_cast<HICON>(t.next);
    // The first icon gets 0x00E00000, the second 0x00E00004.
    t.next += 4;
    t.images.emplace(icon, image);
    t.loaded.emplace(key, icon);
    return icon;
}

}  // namespace nrv

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
    std::string key = nrv::ResourceKey(lpIconName);
    // The instance is part of the key, so equal names in different instances stay apart: a null
    // instance with the key 32512 gives "0/32512".
    std::string cacheKey = std::to_string(reinterpret_cast<std::uintptr_t>(hInstance)) + "/" + key;
    nrv::Icons& t = nrv::Table();
    {
        // The lock ends with this block because SharedIcon takes the same mutex, which a thread
        // may not lock twice.
        std::lock_guard lock(t.lock);
        if (auto it = t.loaded.find(cacheKey); it != t.loaded.end()) return it->second;
    }
    auto pixels = nrv::FindIconPixels(hInstance, key);
    if (!pixels) return nullptr;
    return nrv::SharedIcon(cacheKey, *pixels);
}

BOOL DestroyIcon(HICON hIcon) {
    // Icons from resources are shared, as LoadIcon's are on Windows: they stay until the end.
    if (!nrv::IconImage(hIcon)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
    auto dc = nrv::gdi::FindDeviceContext(hDC);
    auto image = nrv::IconImage(hIcon);
    if (!dc || !image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // X and Y are logical coordinates; ToDevice maps them to the device point that DrawImage
    // takes.
    nrv::gdi::DrawImage(*dc, *image, dc->ToDevice(X, Y));
    return TRUE;
}

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    const std::string key = nrv::ResourceKey(lpBitmapName);
    // A null instance skips the lookup and fails as a missing bitmap does, since only icons have
    // system pictures here.
    auto resources = hInstance ? nrv::ProgramResources("bitmaps", key) : std::nullopt;
    if (!resources) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto pixels = nrv::ImageFromResources(*resources, "bitmaps", key);
    if (!pixels) return nullptr;
    auto image = nrv::DrawPixelImage(*pixels);
    HBITMAP bitmap = CreateBitmap(image->Width(), image->Height(), 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, image->Width(), image->Height()};
    // The bitmap is created without initial bits, so this fill must come before the picture is
    // drawn: it gives the picture's clear parts the button-face colour.
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    nrv::gdi::DrawImage(*nrv::gdi::FindDeviceContext(dc), *image, POINT{0, 0});
    // The bitmap has to be out of the context before the context is deleted, as the caller
    // receives it and may select it elsewhere.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}
