#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "platform/base/codepage.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/remote/window_render.h"
#include "platform/user32/remote/window_requests.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

namespace {

// A window that paints a little of everything the era's dialogs show.
LRESULT CALLBACK SamplerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    LOGFONT lf{};
    lf.lfHeight = -11;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    std::string text = nrv::Utf8ToCp1252("Monitoração do Alerta Local Norvel");
    TextOut(dc, 8, 6, text.data(), static_cast<int>(text.size()));
    RECT sunken{8, 24, 120, 44};
    DrawEdge(dc, &sunken, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &sunken, GetSysColorBrush(COLOR_WINDOW));
    RECT raised{130, 24, 180, 44};
    DrawEdge(dc, &raised, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    RECT label = raised;
    DrawText(dc, "OK", -1, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT etched{8, 52, 180, 54};
    DrawEdge(dc, &etched, EDGE_ETCHED, BF_TOP);
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(hwnd, &ps);
    return 0;
}

class WindowPictures : public ::testing::Test {
protected:
    void SetUp() override {
        static ATOM atom = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = SamplerProc;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = "NrvPaintSampler";
            return RegisterClass(&wc);
        }();
        ASSERT_TRUE(atom);
        window = CreateWindowEx(0, "NrvPaintSampler", "Propriedades",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 40,
                                30, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
    }
    void TearDown() override { DestroyWindow(window); }
    nrvtest::TestMachine machine;
    HWND window = nullptr;
};

TEST_F(WindowPictures, TheClientAreaLiesInsideTheFrameAndCaption) {
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_EQ(client.right, 200 - 2 * 3);
    EXPECT_EQ(client.bottom, 100 - 2 * 3 - 19);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 40 + 3);
    EXPECT_EQ(origin.y, 30 + 3 + 19);
    RECT adjusted = client;
    AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, 0);
    EXPECT_EQ(adjusted.right - adjusted.left, 200);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 100);
}

// The era's captions at 96 dots an inch: 18 pixels and the line below them, a tool window's
// 15 and its line, and their buttons; the client area is what is left below the caption.
TEST_F(WindowPictures, CaptionsHaveTheErasSizes) {
    const std::pair<int, int> metrics[] = {
        {SM_CYCAPTION, 19}, {SM_CYSMCAPTION, 16}, {SM_CXSIZE, 18}, {SM_CYSIZE, 18},
        {SM_CXSMSIZE, 12},  {SM_CYSMSIZE, 15},    {SM_CYMENU, 19}, {SM_CYFULLSCREEN, 600 - 19},
    };
    for (auto [index, value] : metrics) EXPECT_EQ(GetSystemMetrics(index), value) << index;
    for (auto [exStyle, caption] : {std::pair<DWORD, int>{0, 19}, {WS_EX_TOOLWINDOW, 16}}) {
        RECT r{0, 0, 100, 50};
        AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION, FALSE, exStyle);
        EXPECT_EQ(r.bottom - r.top, 50 + 2 * 3 + caption) << exStyle;
        HWND w = CreateWindowEx(exStyle, "NrvPaintSampler", "", WS_POPUP | WS_CAPTION, 0, 0, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
        RECT client{};
        GetClientRect(w, &client);
        EXPECT_EQ(client.bottom, 100 - 2 * 3 - caption) << exStyle;
        DestroyWindow(w);
    }
}

TEST_F(WindowPictures, AWindowLooksAsExpected) {
    auto image = nrv::RenderWindow(window, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "paint_sampler"));
}

TEST_F(WindowPictures, TheDesktopShowsItsVisibleWindowsOnTheDesktopColour) {
    auto screen = nrv::CaptureDesktop();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->Pixel(5, 5), GetSysColor(COLOR_DESKTOP));
    EXPECT_EQ(screen->Pixel(45, 35), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*screen, "desktop_sampler"));
}

}  // namespace
