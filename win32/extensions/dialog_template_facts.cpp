// What a program reads of its own dialog templates on Windows: the RT_DIALOG resource itself
// (DLGTEMPLATE or DLGTEMPLATEEX), with the client size in pixels from the base units of the
// template's font on the screen, as the dialog manager measures them.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/include/nrv/dialog_template_facts.h"
#include "platform/include/nrv/extensions.h"

namespace nrv {
namespace {

class TemplateReader {
public:
    TemplateReader(const BYTE* data, DWORD size) : data_(data), size_(size) {}

    bool Word(WORD& out) { return Take(&out, sizeof out); }
    bool Dword(DWORD& out) { return Take(&out, sizeof out); }
    bool Skip(DWORD bytes) { return Take(nullptr, bytes); }

    // A zero-ended UTF-16 text.
    bool Text(std::wstring& out) {
        out.clear();
        for (WORD unit = 0; Word(unit);) {
            if (unit == 0) return true;
            out.push_back(static_cast<wchar_t>(unit));
        }
        return false;
    }

    // A menu or class field: none (0), an ordinal (0xFFFF and a word) or a text.
    bool NameOrOrdinal() {
        WORD first = 0;
        if (!Word(first)) return false;
        if (first == 0) return true;
        if (first == 0xFFFF) return Skip(sizeof(WORD));
        std::wstring rest;
        return Text(rest);
    }

private:
    bool Take(void* out, DWORD bytes) {
        if (size_ - at_ < bytes) return false;
        if (out) std::memcpy(out, data_ + at_, bytes);
        at_ += bytes;
        return true;
    }

    const BYTE* data_;
    DWORD size_;
    DWORD at_ = 0;
};

struct Header {
    DWORD style = 0;
    short cx = 0, cy = 0;
    std::wstring caption, face;
    WORD points = 0;
};

bool ReadHeader(TemplateReader& r, Header& h) {
    WORD version = 0, signature = 0;
    if (!r.Word(version) || !r.Word(signature)) return false;
    const bool extended = version == 1 && signature == 0xFFFF;
    DWORD exStyle = 0, help = 0;
    if (extended) {
        if (!r.Dword(help) || !r.Dword(exStyle) || !r.Dword(h.style)) return false;
    } else {
        h.style = static_cast<DWORD>(signature) << 16 | version;
        if (!r.Dword(exStyle)) return false;
    }
    WORD items = 0, x = 0, y = 0, cx = 0, cy = 0;
    if (!r.Word(items) || !r.Word(x) || !r.Word(y) || !r.Word(cx) || !r.Word(cy)) return false;
    h.cx = static_cast<short>(cx);
    h.cy = static_cast<short>(cy);
    if (!r.NameOrOrdinal() || !r.NameOrOrdinal() || !r.Text(h.caption)) return false;
    if (!(h.style & (DS_SETFONT | DS_SHELLFONT))) return true;
    if (!r.Word(h.points)) return false;
    if (extended && !r.Skip(2 * sizeof(WORD))) return false;  // weight, italic and character set
    return r.Text(h.face);
}

std::string Cp1252(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(1252, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                      0, "?", nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(1252, 0, text.data(), static_cast<int>(text.size()), out.data(), n, "?",
                        nullptr);
    return out;
}

// Pixels per 4 dialog units across and per 8 down for the font, as the dialog manager has
// them: the average width of the letters, rounded, and the font's height.
SIZE BaseUnits(const Header& h) {
    if (h.face.empty()) {
        const LONG units = GetDialogBaseUnits();
        return {LOWORD(units), HIWORD(units)};
    }
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(h.points, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0,
                             FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, h.face.c_str());
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SIZE letters{};
    GetTextExtentPoint32W(screen, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                          &letters);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

}  // namespace

BOOL GetDialogTemplateFacts(LPCSTR lpTemplateName, DialogTemplateFacts* facts) {
    HMODULE program = GetModuleHandle(nullptr);
    HRSRC found = FindResourceA(program, lpTemplateName, MAKEINTRESOURCEA(5));  // RT_DIALOG
    HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
    const auto* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data) return FALSE;
    TemplateReader reader(data, SizeofResource(program, found));
    Header header;
    if (!ReadHeader(reader, header)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    facts->caption = Cp1252(header.caption);
    facts->style = header.style;
    facts->fontPoints = header.points;
    facts->fontFace = Cp1252(header.face);
    facts->baseUnits = BaseUnits(header);
    facts->client = {MulDiv(header.cx, facts->baseUnits.cx, 4),
                     MulDiv(header.cy, facts->baseUnits.cy, 8)};
    return TRUE;
}

}  // namespace nrv
