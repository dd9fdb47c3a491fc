// The machine's clipboard and the edit control's selection, caret and clipboard keys: the text
// formats made from one another as Windows makes them, the clipboard opened by one thread at a
// time, and an edit driven through the input path a display uses (clicks, drags, keys, its menu).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/base/codepage.h"
#include "platform/include/clipboard.h"
#include "platform/include/dialogs.h"
#include "platform/include/menus.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/threads.h"
#include "platform/include/user_timers.h"
#include "platform/machine/machine_clock.h"
#include "platform/user32/remote/window_render.h"
#include "platform/user32/remote/window_requests.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::ClickAt;
using nrvtest::KeyPress;
using nrvtest::TypeInto;
using nrvtest::WheelTurn;

// Whether two pictures of the same window are the same, pixel for pixel.
bool Same(nrv::ImageSurface& a, nrv::ImageSurface& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

// Puts BYTES on the clipboard as FORMAT, as a program does.
void Put(UINT format, const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(format, block), block);
    EXPECT_TRUE(CloseClipboard());
}

// The clipboard's FORMAT, all its bytes; "<none>" when it has none.
std::string Take(UINT format) {
    EXPECT_TRUE(OpenClipboard(nullptr));
    auto block = static_cast<HGLOBAL>(GetClipboardData(format));
    std::string bytes = "<none>";
    if (block) {
        bytes.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

std::string Utf16(const std::string& utf8) {
    return nrv::Utf8ToUtf16Le(utf8) + std::string(2, '\0');
}

TEST(Clipboard, TheTextFormatsAreMadeFromOneAnother) {
    nrvtest::TestMachine machine;
    const std::string cp1252 = nrv::Utf8ToCp1252("Ação à vista");
    // In code page 850: ç 0x87, ã 0xC6, à 0x85.
    const std::string oem = "A\x87\xC6o \x85 vista";
    struct Case {
        UINT put;
        std::string bytes;
    } cases[] = {
        {CF_TEXT, cp1252 + '\0'},
        {CF_OEMTEXT, oem + '\0'},
        {CF_UNICODETEXT, Utf16("Ação à vista")},
        {CF_TEXT, cp1252 + std::string("\0tail after the zero", 20)},  // a text ends at its zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        Put(c.put, c.bytes);
        EXPECT_EQ(Take(CF_TEXT), cp1252 + '\0');
        EXPECT_EQ(Take(CF_OEMTEXT), oem + '\0');
        EXPECT_EQ(Take(CF_UNICODETEXT), Utf16("Ação à vista"));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
        EXPECT_EQ(CountClipboardFormats(), 1);
    }
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST(Clipboard, OneThreadHasItOpenAtATime) {
    nrvtest::TestMachine machine;
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    BOOL other = TRUE;
    DWORD error = 0;
    std::thread([&] {
        other = OpenClipboard(nullptr);
        error = GetLastError();
    }).join();
    EXPECT_FALSE(other);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(OpenClipboard(nullptr));  // the same thread again
    EXPECT_TRUE(CloseClipboard());
}

class EditByPerson : public ::testing::Test {
protected:
    EditByPerson() : window("Texto", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE) {
        nrv::MakeMachineClockVirtual(978307200);
        SetWindowPos(window.hwnd(), nullptr, 40, 40, 300, 160, SWP_NOZORDER);
        LOGFONT lf{};
        lf.lfHeight = -11;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "MS Sans Serif");
        font = CreateFontIndirect(&lf);
        first = Make(201, 10, ES_MULTILINE);
        second = Make(202, 60, 0);
        readOnly = Make(203, 95, ES_READONLY);
    }
    ~EditByPerson() override { DeleteObject(font); }

    HWND Make(int id, int y, DWORD style) {
        HWND edit =
            CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | style, 10, y, 260,
                           style & ES_MULTILINE ? 44 : 22, window.hwnd(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return edit;
    }

    std::string Do(const std::vector<nrv::InputAction>& actions, const std::string& menuItem = "") {
        return nrvtest::AsPerson(window.hwnd(), actions, menuItem);
    }
    static std::pair<DWORD, DWORD> Selection(HWND edit) {
        DWORD start = 0, end = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                    reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    static std::string Text(HWND edit) {
        char text[256] = {};
        GetWindowText(edit, text, sizeof text);
        return text;
    }

    nrvtest::TestMachine machine;
    nrvtest::TestWindow window;
    HFONT font = nullptr;
    HWND first = nullptr, second = nullptr, readOnly = nullptr;
};

TEST_F(EditByPerson, ClicksDragsAndDoubleClicksSelectAndTheCaretBlinksOnlyWithTheFocus) {
    SetWindowText(first, "um dois tres quatro");
    // A drag from the start over two words; then a click with Shift extends it.
    EXPECT_EQ(Do({ClickAt(201, POINT{2, 5}, POINT{38, 0})}), "");
    const auto dragged = Selection(first);
    EXPECT_EQ(dragged.first, 0u);
    EXPECT_GE(dragged.second, 6u);
    EXPECT_LE(dragged.second, 8u);
    EXPECT_EQ(Do({ClickAt(201, POINT{250, 5}, {}, true)}), "");
    EXPECT_EQ(Selection(first), (std::pair<DWORD, DWORD>{0, 19}));
    // A double click selects the word under it.
    nrv::InputAction twice = ClickAt(201, POINT{30, 5});
    twice.twice = true;
    EXPECT_EQ(Do({twice}), "");
    EXPECT_EQ(Selection(first), (std::pair<DWORD, DWORD>{3, 7}));
    EXPECT_TRUE(
        nrvtest::MatchesScreenshot(*nrv::RenderWindow(window.hwnd(), true), "edit_selection"));

    // The caret: shown, hidden a blink later, shown again; no timer once the focus is elsewhere.
    EXPECT_EQ(Do({ClickAt(201, POINT{2, 5})}), "");
    auto shown = nrv::RenderWindow(window.hwnd(), true);
    nrv::AdvanceClock(530);
    auto hidden = nrv::RenderWindow(window.hwnd(), true);
    EXPECT_FALSE(Same(*shown, *hidden));
    nrv::AdvanceClock(530);
    EXPECT_TRUE(Same(*shown, *nrv::RenderWindow(window.hwnd(), true)));
    SetFocus(second);
    EXPECT_FALSE(KillTimer(first, 1));  // the blink timer went with the focus
}

TEST_F(EditByPerson, TheKeysAndTheMenuCopyCutAndPasteThroughTheMachinesClipboard) {
    EXPECT_EQ(Do({TypeInto(201, "Anote o código"), KeyPress('A', true), KeyPress('C', true)}), "");
    EXPECT_EQ(Take(CF_TEXT), nrv::Utf8ToCp1252("Anote o código") + '\0');
    EXPECT_EQ(Do({ClickAt(202, POINT{5, 5}), KeyPress('V', true), KeyPress('V', true)}), "");
    EXPECT_EQ(nrv::Cp1252ToUtf8(Text(second)), "Anote o códigoAnote o código");
    // Ctrl+X takes the selection away; the menu's "Colar" puts it back.
    EXPECT_EQ(Do({KeyPress('A', true), KeyPress('X', true)}), "");
    EXPECT_EQ(Text(second), "");
    nrv::InputAction right = ClickAt(202, POINT{5, 5});
    right.right = true;
    EXPECT_EQ(Do({right}, "Colar"), "");
    EXPECT_EQ(nrv::Cp1252ToUtf8(Text(second)), "Anote o códigoAnote o código");
    // A single-line edit takes the first line of a text of several.
    Put(CF_TEXT, std::string("linha 1\r\nlinha 2") + '\0');
    EXPECT_EQ(Do({KeyPress('A', true), KeyPress('V', true)}), "");
    EXPECT_EQ(Text(second), "linha 1");

    // A read-only edit selects and copies, and nothing cuts or pastes into it.
    SetWindowText(readOnly, "Modelo XR-1");
    EXPECT_EQ(Do({ClickAt(203, POINT{2, 5}, POINT{200, 0}), KeyPress('C', true),
                  KeyPress('X', true), KeyPress('V', true)}),
              "");
    EXPECT_EQ(Text(readOnly), "Modelo XR-1");
    EXPECT_EQ(Take(CF_TEXT), std::string("Modelo XR-1") + '\0');
    EXPECT_EQ(Do({ClickAt(203, POINT{5, 5}), KeyPress(VK_DELETE), KeyPress(VK_BACK)}), "");
    EXPECT_EQ(Text(readOnly), "Modelo XR-1");
}

}  // namespace
