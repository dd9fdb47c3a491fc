#include "platform/comctl32/image_lists.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi32/device_context.h"
#include "platform/gdi32/drawing.h"
#include "platform/include/threads.h"
#include "platform/user32/painting/icons.h"

namespace nrv {
namespace {

struct ImageList {
    int cx = 0;
    int cy = 0;
    std::vector<std::shared_ptr<ImageSurface>> pictures;
};

// Image list handles are numbers from here up, four apart.
constexpr std::uintptr_t kFirstList = 0x00F00000;

struct Lists {
    std::mutex lock;
    std::map<HIMAGELIST, ImageList> byHandle;
    std::uintptr_t next = kFirstList;
};
Lists& Table() {
    static auto* table = new Lists;  // outlives every thread's clean-up
    return *table;
}

template <class F>
auto WithList(HIMAGELIST handle, F f, decltype(f(std::declval<ImageList&>())) missing) {
    Lists& t = Table();
    std::lock_guard lock(t.lock);
    auto it = t.byHandle.find(handle);
    if (it == t.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return missing;
    }
    return f(it->second);
}

// A picture of the list's size from the part of an image from column X0 on.
std::shared_ptr<ImageSurface> Fit(const ImageSurface& source, int x0, int cx, int cy) {
    auto picture = std::make_shared<ImageSurface>(cx, cy);
    picture->Composite(source, POINT{-x0, 0}, RECT{0, 0, cx, cy});
    return picture;
}

}  // namespace

std::shared_ptr<ImageSurface> ImageListPicture(HIMAGELIST list, int index) {
    return WithList(
        list,
        [&](ImageList& l) -> std::shared_ptr<ImageSurface> {
            return index >= 0 && index < static_cast<int>(l.pictures.size())
                       ? l.pictures[static_cast<std::size_t>(index)]
                       : nullptr;
        },
        nullptr);
}

}  // namespace nrv

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
    if (cx <= 0 || cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    nrv::Lists& t = nrv::Table();
    std::lock_guard lock(t.lock);
    auto handle = reinterpret_cast<HIMAGELIST>(t.next);
    t.next += 4;
    t.byHandle[handle] = nrv::ImageList{cx, cy, {}};
    return handle;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
    nrv::Lists& t = nrv::Table();
    std::lock_guard lock(t.lock);
    return t.byHandle.erase(himl) ? TRUE : FALSE;
}

int ImageList_AddIcon(HIMAGELIST himl, HICON hicon) {
    auto icon = nrv::IconImage(hicon);
    if (!icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return nrv::WithList(
        himl,
        [&](nrv::ImageList& l) {
            l.pictures.push_back(nrv::Fit(*icon, 0, l.cx, l.cy));
            return static_cast<int>(l.pictures.size()) - 1;
        },
        -1);
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
    auto* image = nrv::gdi::ObjectData<nrv::gdi::BitmapData>(nrv::gdi::FindObject(hbmImage));
    if (!image) return -1;
    auto* mask = hbmMask ? nrv::gdi::ObjectData<nrv::gdi::BitmapData>(nrv::gdi::FindObject(hbmMask))
                         : nullptr;
    return nrv::WithList(
        himl,
        [&](nrv::ImageList& l) {
            int first = static_cast<int>(l.pictures.size());
            for (int x = 0; x + l.cx <= image->surface->Width(); x += l.cx) {
                auto picture = nrv::Fit(*image->surface, x, l.cx, l.cy);
                if (mask) {
                    for (int y = 0; y < l.cy; ++y)
                        for (int i = 0; i < l.cx; ++i)
                            if (mask->surface->Pixel(x + i, y) == RGB(255, 255, 255))
                                picture->Row(y)[i] = 0;
                }
                l.pictures.push_back(picture);
            }
            return first;
        },
        -1);
}

int ImageList_GetImageCount(HIMAGELIST himl) {
    return nrv::WithList(
        himl, [](nrv::ImageList& l) { return static_cast<int>(l.pictures.size()); }, 0);
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    return nrv::WithList(
        himl,
        [&](nrv::ImageList& l) {
            if (cx) *cx = l.cx;
            if (cy) *cy = l.cy;
            return TRUE;
        },
        FALSE);
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT) {
    auto picture = nrv::ImageListPicture(himl, i);
    auto dc = nrv::gdi::FindDeviceContext(hdcDst);
    if (!picture || !dc) return FALSE;
    nrv::gdi::DrawImage(*dc, *picture, dc->ToDevice(x, y));
    return TRUE;
}
