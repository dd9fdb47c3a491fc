#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/codepage.h"
#include "platform/gdi32/font_files.h"
#include "platform/include/dialogs.h"
#include "platform/include/winuser_draw.h"
#include "tests/support/test_machine.h"

namespace {

// A memory context on a bitmap of its own, white, with the era's dialog font selected.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height)
        : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(dc_, width, height)) {
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        LOGFONT lf{};
        lf.lfHeight = -MulDiv(8, GetDeviceCaps(dc_, LOGPIXELSY), 72);
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        font_ = CreateFontIndirect(&lf);
        SelectObject(dc_, font_);
    }
    ~MemoryCanvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
        DeleteObject(font_);
    }
    HDC dc() const { return dc_; }
    // The first and last column holding a pixel of COLOR, or -1.
    std::pair<int, int> Columns(COLORREF color, int top, int bottom) const {
        int first = -1, last = -1;
        BITMAP bm{};
        GetObject(bitmap_, sizeof bm, &bm);
        for (int x = 0; x < bm.bmWidth; ++x)
            for (int y = top; y < bottom; ++y)
                if (GetPixel(dc_, x, y) == color) {
                    if (first < 0) first = x;
                    last = x;
                }
        return {first, last};
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    HFONT font_;
};

class Gdi : public ::testing::Test {
protected:
    nrvtest::TestMachine machine;
};

TEST_F(Gdi, EveryFaceOfTheTableLoadsFromItsFile) {
    for (const auto& face : nrv::gdi::FaceTable()) {
        SCOPED_TRACE(face.face);
        EXPECT_TRUE(std::filesystem::exists(nrv::gdi::FontDirectory() / face.file));
        LOGFONT lf{};
        lf.lfHeight = -11;
        std::strcpy(lf.lfFaceName, face.face);
        auto font = nrv::gdi::RealizeFont(lf);
        EXPECT_EQ(font->face, face.face);
        EXPECT_GT(font->metrics.tmHeight, 0);
        EXPECT_GT(font->Advance('A'), 0);
    }
}

TEST_F(Gdi, TheDialogFontHasTheErasMetricsAndBaseUnits) {
    MemoryCanvas canvas(10, 10);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmDescent, 2);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmAveCharWidth, 5);
    char face[LF_FACESIZE];
    GetTextFace(canvas.dc(), sizeof face, face);
    EXPECT_STREQ(face, "MS Sans Serif");
    // Dialog base units: the average width of the letters, and the cell height.
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32(canvas.dc(), letters, 52, &size);
    EXPECT_EQ((size.cx / 26 + 1) / 2, 6);
    EXPECT_EQ(size.cy, 13);
}

// The System font, a new context's: the era's bold 16-pixel cell, whose own strikes are bold (it
// is not made bolder still), so that its base units are VGA's 8 x 16.
TEST_F(Gdi, TheSystemFontIsTheErasBoldCellWithBaseUnitsEightBySixteen) {
    HDC dc = CreateCompatibleDC(nullptr);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32(dc, letters, 52, &size);
    EXPECT_EQ((size.cx / 26 + 1) / 2, 8);
    DeleteDC(dc);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
}

TEST_F(Gdi, TextExtentsOfKnownStringsInTheEightPointFont) {
    MemoryCanvas canvas(10, 10);
    struct Case {
        const char* utf8;
        LONG width;
    } cases[] = {
        {"OK", 15},
        {"Cancelar", 42},
        {"Propriedades", 62},
        {"Imprimir", 35},
        {"Diagnóstico...", 65},
        {"Monitoração do Alerta Local Norvel", 167},
        {"A Placa PC está desligada.", 128},
        {"Destino de Interrupção:", 111},
    };
    for (const auto& c : cases) {
        std::string text = nrv::Utf8ToCp1252(c.utf8);
        SIZE size{};
        ASSERT_TRUE(
            GetTextExtentPoint32(canvas.dc(), text.data(), static_cast<int>(text.size()), &size));
        EXPECT_EQ(size.cx, c.width) << c.utf8;
        EXPECT_EQ(size.cy, 13) << c.utf8;
    }
}

TEST_F(Gdi, ShapesLinesAndBlocksLandOnTheirPixels) {
    MemoryCanvas canvas(40, 40);
    HDC dc = canvas.dc();
    // A line stops short of its end point.
    MoveToEx(dc, 2, 2, nullptr);
    LineTo(dc, 10, 2);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 9, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 2), RGB(255, 255, 255));
    // A rectangle: the pen's outline inside its bounds, the brush within.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    Rectangle(dc, 5, 5, 15, 12);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 14, 11), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 15, 12), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(255, 0, 0));
    SelectObject(dc, oldBrush);
    // FillRect fills up to, not including, the right and bottom edges.
    RECT r{20, 20, 24, 23};
    FillRect(dc, &r, red);
    EXPECT_EQ(GetPixel(dc, 23, 22), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 24, 22), RGB(255, 255, 255));
    // Blocks: a copy, a doubled copy, an inverting one.
    BitBlt(dc, 30, 20, 4, 3, dc, 20, 20, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 33, 22), RGB(255, 0, 0));
    StretchBlt(dc, 0, 30, 8, 6, dc, 20, 20, 4, 3, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 7, 35), RGB(255, 0, 0));
    BitBlt(dc, 20, 20, 4, 3, nullptr, 0, 0, DSTINVERT);
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 255, 255));
    // Drawing stays inside the clip.
    IntersectClipRect(dc, 0, 0, 3, 40);
    RECT wide{0, 25, 40, 26};
    FillRect(dc, &wide, red);
    EXPECT_EQ(GetPixel(dc, 2, 25), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 25), CLR_INVALID);
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 3, 25), RGB(255, 255, 255));
    DeleteObject(red);
}

TEST_F(Gdi, DrawTextFormats) {
    MemoryCanvas canvas(200, 100);
    HDC dc = canvas.dc();
    SIZE ok{};
    GetTextExtentPoint32(dc, "OK", 2, &ok);
    struct Case {
        const char* text;
        UINT format;
        RECT in;
        RECT out;  // after DT_CALCRECT
        int height;
    } cases[] = {
        {"OK", DT_SINGLELINE, {0, 0, 100, 50}, {0, 0, 15, 13}, 13},
        {"A\nB\r\nC", 0, {0, 0, 100, 50}, {0, 0, 7, 39}, 39},
        // Words wrap at blanks to stay inside the width; a blank never starts a line.
        {"Monitoracao do Alerta", DT_WORDBREAK, {0, 0, 70, 50}, {0, 0, 59, 26}, 26},
        // A tab moves to the next stop of eight average character widths.
        {"a\tb", DT_EXPANDTABS | DT_SINGLELINE, {0, 0, 100, 50}, {0, 0, 46, 13}, 13},
        // The prefix character is not drawn; a doubled one is.
        {"&OK", DT_SINGLELINE, {0, 0, 100, 50}, {0, 0, 15, 13}, 13},
        {"&&", DT_SINGLELINE, {0, 0, 100, 50}, {0, 0, 0, 13}, 13},
        {"Diagnostico do sistema",
         DT_SINGLELINE | DT_END_ELLIPSIS,
         {0, 0, 40, 13},
         {0, 0, 0, 13},
         13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RECT r = c.in;
        EXPECT_EQ(DrawText(dc, c.text, -1, &r, c.format | DT_CALCRECT), c.height);
        if (c.out.right) {
            EXPECT_EQ(r.right, c.out.right);
        }
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
    SIZE amp{};
    GetTextExtentPoint32(dc, "&", 1, &amp);
    RECT r{0, 0, 100, 50};
    DrawText(dc, "&&", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.right, amp.cx);
    // The ellipsis keeps the text inside its rectangle.
    RECT box{0, 0, 40, 13};
    DrawText(dc, "Diagnostico do sistema", -1, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(box.right, 40);
    // Centred and vertically centred text lands in the middle of its rectangle.
    RECT cell{100, 40, 200, 100};
    SetTextColor(dc, RGB(0, 0, 255));
    EXPECT_EQ(DrawText(dc, "OK", 2, &cell, DT_SINGLELINE | DT_CENTER | DT_VCENTER), 23 + 13);
    auto [first, last] = canvas.Columns(RGB(0, 0, 255), 40, 100);
    EXPECT_GE(first, 100 + (100 - ok.cx) / 2);
    EXPECT_LE(last, 100 + (100 + ok.cx) / 2);
    // A prefix underlines its character at the baseline's next row.
    RECT line{0, 60, 100, 80};
    SetTextColor(dc, RGB(0, 128, 0));
    DrawText(dc, "&OK", -1, &line, DT_SINGLELINE);
    EXPECT_EQ(GetPixel(dc, 1, 60 + 12), RGB(0, 128, 0));
    EXPECT_NE(GetPixel(dc, 9, 60 + 12), RGB(0, 128, 0));
}

}  // namespace
