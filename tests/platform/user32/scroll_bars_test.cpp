// Scroll bars as a person drives them: the window's bar state (SCROLLINFO), presses on arrows and
// track, a dragged thumb, the wheel and the keys, in the multi-line edit, the list box and the
// tree view, each through the input path a display uses, and what they look like scrolled.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/include/commctrl.h"
#include "platform/include/dialogs.h"
#include "platform/include/scroll_bars.h"
#include "platform/include/threads.h"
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

using nrvtest::TestWindow;

class ScrollBars : public ::testing::Test {
protected:
    ScrollBars() : window("Rolagem", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE) {
        SetWindowPos(window.hwnd(), nullptr, 40, 40, 260, 200, SWP_NOZORDER);
        LOGFONT lf{};
        lf.lfHeight = -11;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "MS Sans Serif");
        font = CreateFontIndirect(&lf);
    }
    ~ScrollBars() override { DeleteObject(font); }

    HWND Make(const char* cls, DWORD style, int id) {
        HWND control = CreateWindowEx(
            WS_EX_CLIENTEDGE, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, 100,
            window.hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    }

    std::string Do(const std::vector<nrv::InputAction>& actions, const std::string& menuItem = "") {
        return nrvtest::AsPerson(window.hwnd(), actions, menuItem);
    }
    static SCROLLINFO Info(HWND hwnd, int bar = SB_VERT) {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_TRUE(GetScrollInfo(hwnd, bar, &si));
        return si;
    }
    // The bar's width beside a client area of WIDTH: a point on the vertical bar.
    static POINT OnBar(HWND control, int y) {
        RECT client{};
        GetClientRect(control, &client);
        return POINT{client.right + 8, y};
    }

    nrvtest::TestMachine machine;
    TestWindow window;
    HFONT font = nullptr;
};

std::string Lines(int count, const char* word = "Linha") {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += "\r\n";
        text += word + std::string(" ") + std::to_string(i);
    }
    return text;
}

TEST_F(ScrollBars, InfoKeepsPositionAndPageInsideTheRangeAndHidesOrDisablesAnUnneededBar) {
    HWND hwnd =
        CreateWindowEx(0, nrvtest::WindowLog::ClassName(), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                       0, 0, 100, 100, window.hwnd(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    // A new window's bar runs from 0 to 100.
    SCROLLINFO si = Info(hwnd);
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 100);
    struct Case {
        int min, max;
        UINT page;
        int pos;
        UINT mask;
        int wantPos;
        UINT wantPage;
        bool shown;
    } cases[] = {
        {0, 49, 10, 45, SIF_ALL, 40, 10, true},  // the last page starts at max - page + 1
        {0, 49, 10, -5, SIF_ALL, 0, 10, true},   // not below the minimum
        {0, 9, 20, 3, SIF_ALL, 0, 10, false},    // the page covers the range: the bar goes
        {0, 9, 10, 3, SIF_ALL | SIF_DISABLENOSCROLL, 0, 10, true},  // or stays, disabled
        {5, 5, 0, 9, SIF_ALL, 5, 0, false},                         // an empty range
    };
    for (const Case& c : cases) {
        SCROLLINFO in{sizeof in, c.mask, c.min, c.max, c.page, c.pos, 0};
        EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &in, TRUE), c.wantPos) << c.max << " " << c.pos;
        SCROLLINFO out = Info(hwnd);
        EXPECT_EQ(out.nPos, c.wantPos);
        EXPECT_EQ(out.nPage, c.wantPage);
        EXPECT_EQ((GetWindowLongPtr(hwnd, GWL_STYLE) & WS_VSCROLL) != 0, c.shown) << c.max;
        RECT client{};
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right, c.shown ? 100 - 16 : 100);
    }
    // The old position comes back; ShowScrollBar and the range calls work on the same state.
    SCROLLINFO range{sizeof range, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(hwnd, SB_VERT, &range, TRUE);
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 30, TRUE), 5);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 30);
    int min = -1, max = -1;
    EXPECT_TRUE(GetScrollRange(hwnd, SB_VERT, &min, &max));
    EXPECT_EQ(max, 99);
    EXPECT_TRUE(ShowScrollBar(hwnd, SB_VERT, FALSE));
    EXPECT_FALSE(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(ShowScrollBar(hwnd, SB_CTL, TRUE));
    EXPECT_FALSE(GetScrollInfo(reinterpret_cast<HWND>(0x7FFE), SB_VERT, &si));
    DestroyWindow(hwnd);
}

TEST_F(ScrollBars, TheEditScrollsByWheelArrowTrackThumbAndKeysAndKeepsTheCaretInView) {
    HWND edit = Make("Edit", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 101);
    SetWindowText(edit, Lines(20).c_str());
    SCROLLINFO si = Info(edit);
    EXPECT_EQ(si.nMax, 19);
    const int page = static_cast<int>(si.nPage);
    ASSERT_GT(page, 3);
    ASSERT_LT(page, 20);
    auto top = [&] { return static_cast<int>(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); };

    EXPECT_EQ(Do({WheelTurn(101, -1)}), "");  // one notch towards the user: three lines down
    EXPECT_EQ(top(), 3);
    EXPECT_EQ(Do({WheelTurn(101, 5)}), "");  // and back past the start
    EXPECT_EQ(top(), 0);
    RECT client{};
    GetClientRect(edit, &client);
    EXPECT_EQ(Do({ClickAt(101, OnBar(edit, client.bottom - 4))}), "");  // the down arrow
    EXPECT_EQ(top(), 1);
    EXPECT_EQ(Do({ClickAt(101, OnBar(edit, client.bottom - 20))}),
              "");  // the track below the thumb
    EXPECT_EQ(top(), 1 + page);
    EXPECT_EQ(Do({ClickAt(101, OnBar(edit, 4))}), "");  // the up arrow
    EXPECT_EQ(top(), page);
    EXPECT_EQ(Info(edit).nPos, page);

    // The thumb dragged to the bottom of the track shows the last page.
    EXPECT_EQ(Do({WheelTurn(101, 10)}), "");
    EXPECT_EQ(Do({ClickAt(101, OnBar(edit, 20), POINT{0, client.bottom})}), "");
    EXPECT_EQ(top(), 20 - page);
    EXPECT_TRUE(
        nrvtest::MatchesScreenshot(*nrv::RenderWindow(window.hwnd(), true), "scrolled_edit"));

    // The keys move the caret (a read-only edit has one too) and the view follows it.
    EXPECT_EQ(Do({ClickAt(101, POINT{5, 5}), KeyPress(VK_HOME, true)}), "");
    EXPECT_EQ(top(), 0);
    EXPECT_EQ(Do({KeyPress(VK_END, true)}), "");
    EXPECT_EQ(top(), 20 - page);
    EXPECT_EQ(Do({KeyPress(VK_HOME, true), KeyPress(VK_NEXT)}), "");
    EXPECT_EQ(top(), page);
    EXPECT_EQ(Do({KeyPress(VK_PRIOR), KeyPress(VK_DOWN)}), "");
    EXPECT_EQ(top(), 0);
    DWORD start = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    EXPECT_EQ(start, SendMessage(edit, EM_LINEINDEX, 1, 0));
}

TEST_F(ScrollBars, TheListShowsItsBarsOnlyWhenNeededAndKeepsTheSelectionInView) {
    HWND list = Make("ListBox", LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL, 102);
    for (int i = 1; i <= 4; ++i)
        SendMessage(list, LB_ADDSTRING, 0,
                    reinterpret_cast<LPARAM>(("Linha " + std::to_string(i)).c_str()));
    EXPECT_FALSE(GetWindowLongPtr(list, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));  // all fits
    for (int i = 5; i <= 30; ++i)
        SendMessage(list, LB_ADDSTRING, 0,
                    reinterpret_cast<LPARAM>(("Linha " + std::to_string(i)).c_str()));
    EXPECT_TRUE(GetWindowLongPtr(list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLongPtr(list, GWL_STYLE) & WS_HSCROLL);
    SendMessage(list, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_TRUE(GetWindowLongPtr(list, GWL_STYLE) & WS_HSCROLL);
    auto top = [&] { return static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0)); };
    const int page = static_cast<int>(Info(list).nPage);

    EXPECT_EQ(Do({WheelTurn(102, -2)}), "");
    EXPECT_EQ(top(), 6);
    // A click on the line now shown selects it.
    nrv::InputAction line;
    line.action = "click";
    line.control = 102;
    line.index = 7;
    EXPECT_EQ(Do({line}), "");
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 7);
    EXPECT_EQ(Do({KeyPress(VK_END)}), "");
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 29);
    EXPECT_EQ(top(), 30 - page);
    EXPECT_EQ(Do({KeyPress(VK_HOME), KeyPress(VK_NEXT)}), "");
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), page - 1);
    EXPECT_EQ(top(), 0);
    // Sideways by the bar: the lines move left.
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_EQ(Do({ClickAt(102, POINT{client.right - 20, client.bottom + 8})}), "");  // the track
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.left, -client.right);
    EXPECT_EQ(Info(list, SB_HORZ).nPos, client.right);
    SendMessage(list, WM_HSCROLL, SB_LEFT, 0);
    SendMessage(list, WM_HSCROLL, SB_LINERIGHT, 0);  // an average character
    SendMessage(list, LB_SETCURSEL, 14, 0);
    SendMessage(list, LB_SETTOPINDEX, 12, 0);
    EXPECT_TRUE(
        nrvtest::MatchesScreenshot(*nrv::RenderWindow(window.hwnd(), true), "scrolled_list"));
}

TEST_F(ScrollBars, TheTreeGainsABarWhenItsRowsOverflowAndFollowsItsSelection) {
    HWND tree = Make(WC_TREEVIEW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 103);
    HTREEITEM root = nullptr, last = nullptr;
    for (int i = 0; i <= 20; ++i) {
        std::string text = i ? "Destino " + std::to_string(i) : "Public";
        TVINSERTSTRUCT ins{};
        ins.hParent = i ? root : TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = text.data();
        last = reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
        if (!i) root = last;
    }
    EXPECT_FALSE(GetWindowLongPtr(tree, GWL_STYLE) & WS_VSCROLL);  // the children are closed
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    EXPECT_TRUE(GetWindowLongPtr(tree, GWL_STYLE) & WS_VSCROLL);
    const int page = static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
    auto first = [&] {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    };
    EXPECT_TRUE(SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last)));
    EXPECT_EQ(Info(tree).nPos, 21 - page);
    EXPECT_EQ(Do({WheelTurn(103, 10)}), "");
    EXPECT_EQ(first(), root);
    // The keys move the selection and the rows follow it.
    EXPECT_EQ(Do({ClickAt(103, POINT{40, 5}), KeyPress(VK_END)}), "");
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), last);
    EXPECT_EQ(Info(tree).nPos, 21 - page);
    EXPECT_EQ(Do({KeyPress(VK_PRIOR)}), "");
    EXPECT_EQ(Info(tree).nPos, 21 - page);  // the selection moved up a page within the view
    EXPECT_EQ(Do({KeyPress(VK_HOME), KeyPress(VK_LEFT)}), "");  // the root closes
    EXPECT_FALSE(GetWindowLongPtr(tree, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(Do({KeyPress(VK_RIGHT), KeyPress(VK_RIGHT)}),
              "");  // opens, then goes to the first child
    EXPECT_NE(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), root);
    EXPECT_EQ(Do({WheelTurn(103, -2)}), "");
    EXPECT_EQ(Info(tree).nPos, 6);
    EXPECT_TRUE(
        nrvtest::MatchesScreenshot(*nrv::RenderWindow(window.hwnd(), true), "scrolled_tree"));
}

}  // namespace
