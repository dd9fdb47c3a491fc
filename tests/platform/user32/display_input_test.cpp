// A person's mouse and keys as a display hands them to a window's thread: the window under the
// point, client coordinates, double clicks by the machine's clock, the close box, the keyboard
// layout's characters through TranslateMessage, and nothing for a disabled window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/include/dialogs.h"
#include "platform/include/message_box.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/user_windows.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/attached_displays.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/message_box_log.h"
#include "platform/user32/remote/display_input.h"
#include "tests/support/scripted_clicks.h"
#include "tests/support/test_machine.h"

namespace {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;

LRESULT CALLBACK Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool input = (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) || message == WM_KEYDOWN ||
                 message == WM_KEYUP || message == WM_CHAR || message == WM_SYSCOMMAND;
    if (input) g_seen.push_back({hwnd, message, wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<UINT> Messages() {
    std::vector<UINT> messages;
    for (const Seen& s : g_seen) messages.push_back(s.message);
    return messages;
}

class DisplayInput : public ::testing::Test {
protected:
    void SetUp() override {
        nrv::MakeMachineClockVirtual(1'000'000'000'000'000);
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = Record;
        wc.lpszClassName = "NrvDisplayInput";
        RegisterClass(&wc);
        window = CreateWindowEx(0, "NrvDisplayInput", "Entrada",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 200, 150,
                                nullptr, nullptr, nullptr, nullptr);
        child = CreateWindowEx(0, "NrvDisplayInput", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20,
                               window, reinterpret_cast<HMENU>(5), nullptr, nullptr);
        ASSERT_TRUE(window && child);
        POINT origin{0, 0};
        ClientToScreen(child, &origin);
        inChild = POINT{origin.x + 4, origin.y + 3};
        g_seen.clear();
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
    }
    // What the display posts for the pointer, not yet taken by the window's thread.
    void PostOnly(nrv::PointerKind kind, POINT at, WORD keys = 0, short notches = 0) {
        nrv::PointerEvent e;
        e.kind = kind;
        e.at = at;
        e.keys = keys;
        e.notches = notches;
        ASSERT_TRUE(nrv::PostPointer(window, e));
    }
    void Pointer(nrv::PointerKind kind, POINT at, WORD keys = 0) {
        PostOnly(kind, at, keys);
        nrv::PumpMessages();
    }
    void Click(POINT at) {
        Pointer(nrv::PointerKind::Down, at, MK_LBUTTON);
        Pointer(nrv::PointerKind::Up, at);
    }

    nrvtest::TestMachine machine;
    HWND window = nullptr;
    HWND child = nullptr;
    POINT inChild{};
};

TEST_F(DisplayInput, PressesReachTheChildUnderThePointerAndTwoQuickOnesAreADoubleClick) {
    Click(inChild);
    Click(inChild);
    EXPECT_EQ(Messages(),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    for (const Seen& s : g_seen) {
        EXPECT_EQ(s.hwnd, child);
        EXPECT_EQ(GET_X_LPARAM(s.lParam), 4);  // in the child's client coordinates
        EXPECT_EQ(GET_Y_LPARAM(s.lParam), 3);
    }
    EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(MK_LBUTTON));

    // Presses further apart than the double-click time stay single.
    g_seen.clear();
    Click(inChild);
    nrv::AdvanceClock(GetDoubleClickTime() + 1);
    Click(inChild);
    EXPECT_EQ(Messages(),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(DisplayInput, TheCloseBoxClosesTheWindowAndADisabledWindowTakesNothing) {
    RECT frame{};
    GetWindowRect(window, &frame);
    // The close box: at the caption's right end, inside the dialog frame.
    POINT closeBox{frame.right - 3 - 10, frame.top + 3 + 9};
    EnableWindow(window, FALSE);
    Click(closeBox);
    Click(inChild);
    EXPECT_TRUE(g_seen.empty());
    EnableWindow(window, TRUE);
    Click(closeBox);
    ASSERT_EQ(Messages(), std::vector<UINT>{WM_SYSCOMMAND});
    EXPECT_EQ(g_seen[0].wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_FALSE(IsWindow(window));
}

// A tool window's small caption has a small close box: 10 pixels wide, 2 in from the caption's
// end; where a full caption's box would begin is only the caption.
TEST_F(DisplayInput, AToolWindowsSmallCloseBoxClosesIt) {
    HWND tool = CreateWindowEx(WS_EX_TOOLWINDOW, "NrvDisplayInput", "Ferramenta",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 320, 100, 200, 150,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(tool);
    RECT frame{};
    GetWindowRect(tool, &frame);
    auto click = [&](POINT at) {
        for (auto kind : {nrv::PointerKind::Down, nrv::PointerKind::Up}) {
            nrv::PointerEvent e;
            e.kind = kind;
            e.at = at;
            e.keys = kind == nrv::PointerKind::Down ? MK_LBUTTON : 0;
            ASSERT_TRUE(nrv::PostPointer(tool, e));
            nrv::PumpMessages();
        }
    };
    click(POINT{frame.right - 3 - 15, frame.top + 3 + 7});
    EXPECT_TRUE(g_seen.empty());
    click(POINT{frame.right - 3 - 7, frame.top + 3 + 7});
    ASSERT_EQ(Messages(), std::vector<UINT>{WM_SYSCOMMAND});
    EXPECT_EQ(g_seen[0].wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_FALSE(IsWindow(tool));
}

TEST_F(DisplayInput, KeysGoToTheFocusWithTheLayoutsCharacters) {
    SetFocus(child);
    for (nrv::KeyEvent key : {nrv::KeyEvent{0xDF, true, 0xE7}, nrv::KeyEvent{0xDF, false, 0},
                              nrv::KeyEvent{VK_LEFT, true, 0}, nrv::KeyEvent{VK_LEFT, false, 0}})
        ASSERT_TRUE(nrv::PostKey(window, key));
    nrv::PumpMessages();
    // The layout's ç (Windows-1252 0xE7) for its key; an arrow makes no character.
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(g_seen[0].hwnd, child);
    EXPECT_EQ(g_seen[0].wParam, 0xDFu);
    EXPECT_EQ(g_seen[1].wParam, 0xE7u);
    EXPECT_EQ(g_seen[3].wParam, static_cast<WPARAM>(VK_LEFT));

    // The wheel goes to the focus too, a notch as WHEEL_DELTA.
    g_seen.clear();
    PostOnly(nrv::PointerKind::Wheel, inChild, 0, -1);
    nrv::PumpMessages();
    // (the child's default handling passes it on to its parent, as Windows' does)
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_MOUSEWHEEL, WM_MOUSEWHEEL}));
    EXPECT_EQ(g_seen[0].hwnd, child);
    EXPECT_EQ(g_seen[1].hwnd, window);
    EXPECT_EQ(static_cast<short>(HIWORD(g_seen[0].wParam)), -WHEEL_DELTA);
}

// A person clicks an edit and types at once, faster than the program takes its messages: the
// keys and the wheel go to the focus the click gave, not to the one there was when they came.
TEST_F(DisplayInput, KeysAndTheWheelRightAfterAClickGoWhereTheClickPutTheFocus) {
    HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 60, 120, 40,
                               window, reinterpret_cast<HMENU>(6), nullptr, nullptr);
    ASSERT_TRUE(edit);
    SetFocus(child);
    g_seen.clear();
    POINT inEdit{0, 0};
    ClientToScreen(edit, &inEdit);
    inEdit.x += 5;
    inEdit.y += 5;
    PostOnly(nrv::PointerKind::Down, inEdit, MK_LBUTTON);
    PostOnly(nrv::PointerKind::Up, inEdit);
    for (nrv::KeyEvent key : {nrv::KeyEvent{'L', true, 'L'}, nrv::KeyEvent{'L', false, 0},
                              nrv::KeyEvent{0xDF, true, 0xE1}, nrv::KeyEvent{0xDF, false, 0}})
        ASSERT_TRUE(nrv::PostKey(window, key));
    PostOnly(nrv::PointerKind::Wheel, inEdit, 0, -1);
    nrv::PumpMessages();
    char text[16] = {};
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "L\xE1");
    EXPECT_EQ(GetFocus(), edit);
    // The first child, which had the focus before the click, heard no key and no wheel.
    for (const Seen& s : g_seen) EXPECT_NE(s.hwnd, child) << s.message;
}

// On a machine left to its default, a box waits for a person while a display is attached, and a
// click from the display answers it; without one it takes its default button at once.
TEST_F(DisplayInput, AMessageBoxWaitsForAPersonAtADisplay) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(window, "Enviar?", "Teste", MB_OKCANCEL), IDOK);
    {
        nrv::DisplayAttachment display;
        nrvtest::ScriptedClicks::Step step("Teste", 0);
        step.look = [](HWND box) {
            RECT cancel{};
            GetWindowRect(GetDlgItem(box, IDCANCEL), &cancel);
            nrv::PointerEvent press;
            press.at = POINT{(cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2};
            press.kind = nrv::PointerKind::Down;
            press.keys = MK_LBUTTON;
            ASSERT_TRUE(nrv::PostPointer(box, press));
            press.kind = nrv::PointerKind::Up;
            press.keys = 0;
            ASSERT_TRUE(nrv::PostPointer(box, press));
        };
        nrvtest::ScriptedClicks person({step});
        EXPECT_EQ(MessageBox(window, "Enviar?", "Teste", MB_OKCANCEL), IDCANCEL);
        EXPECT_EQ(person.Done(), 1u);
    }
    testing::internal::GetCapturedStderr();
    auto boxes = nrv::ReadMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].answeredBy, "default");
    EXPECT_EQ(boxes[1].answeredBy, "display");
}

}  // namespace
