// The tab control: its items, the selection the user changes (which the parent may refuse),
// hit testing and the display area inside its panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/include/commctrl.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/test_machine.h"

namespace {

class TabControls : public ::testing::Test {
protected:
    void SetUp() override {
        log.Clear();
        log.handler = [this](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
            if (message != WM_NOTIFY) return false;
            const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
            notes.push_back(nm->code == TCN_SELCHANGING ? "changing" : "change");
            notes.back() += " " + std::to_string(SendMessage(tabs, TCM_GETCURSEL, 0, 0));
            result = nm->code == TCN_SELCHANGING && refuse ? TRUE : FALSE;
            return true;
        };
        tabs = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 300,
                              200, parent.hwnd(), reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_TRUE(tabs);
        for (const char* caption : {"Alerta", "SNMP", "DMI"}) Insert(-1, caption);
    }
    void TearDown() override { log.Clear(); }

    LRESULT Insert(int at, const char* caption, LPARAM param = 0) {
        TCITEM item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<char*>(caption);
        item.lParam = param;
        return SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(at),
                           reinterpret_cast<LPARAM>(&item));
    }
    std::string Caption(int index) {
        char text[32] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessage(tabs, TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    int Selected() { return static_cast<int>(SendMessage(tabs, TCM_GETCURSEL, 0, 0)); }
    POINT Middle(int index) {
        RECT r{};
        EXPECT_TRUE(SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                                reinterpret_cast<LPARAM>(&r)));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Press(UINT message, WPARAM wParam, LPARAM lParam) {
        PostMessage(tabs, message, wParam, lParam);
        MSG msg{};
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    void ClickTab(int index) {
        POINT at = Middle(index);
        Press(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }

    nrvtest::TestMachine machine;
    nrvtest::WindowLog& log = nrvtest::WindowLog::Instance();
    nrvtest::TestWindow parent{"abas"};
    HWND tabs = nullptr;
    std::vector<std::string> notes;
    bool refuse = false;
};

TEST_F(TabControls, ItemsKeepTheirCaptionsAndDataAndTheFirstIsSelected) {
    EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Caption(1), "SNMP");
    // An item put before the selected one leaves the selection on its tab.
    EXPECT_EQ(Insert(0, "Primeira", 42), 0);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Caption(1), "Alerta");
    TCITEM item{};
    item.mask = TCIF_PARAM;
    ASSERT_TRUE(SendMessage(tabs, TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.lParam, 42);
    // Set without notifying; the previous selection is the answer.
    EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 3, 0), 1);
    EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 9, 0), -1);
    EXPECT_EQ(Selected(), 3);
    EXPECT_TRUE(SendMessage(tabs, TCM_DELETEITEM, 3, 0));
    EXPECT_EQ(Selected(), -1);
    EXPECT_FALSE(SendMessage(tabs, TCM_DELETEITEM, 3, 0));
    EXPECT_TRUE(notes.empty());
    // Tabs lie side by side from the left, each as wide as its caption needs.
    RECT a{}, b{};
    SendMessage(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&a));
    SendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a.right, b.left);
    EXPECT_GT(a.right - a.left, b.right - b.left);  // "Primeira" is wider than "Alerta"
}

TEST_F(TabControls, AClickOnATabAsksTheParentThenTellsIt) {
    ClickTab(2);
    EXPECT_EQ(notes, (std::vector<std::string>{"changing 0", "change 2"}));
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(GetFocus(), tabs);
    notes.clear();
    // The selected tab again, or beside every tab: nothing.
    ClickTab(2);
    Press(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(290, 100));
    EXPECT_TRUE(notes.empty());
    Press(WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ(notes, (std::vector<std::string>{"changing 2", "change 1"}));
    Press(WM_KEYDOWN, VK_RIGHT, 1);
    Press(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(Selected(), 2);
}

TEST_F(TabControls, AParentThatRefusesKeepsTheSelection) {
    refuse = true;
    ClickTab(1);
    Press(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(notes, (std::vector<std::string>{"changing 0", "changing 0"}));
    EXPECT_EQ(Selected(), 0);
}

TEST_F(TabControls, HitTestingFindsTheTabUnderAPoint) {
    TCHITTESTINFO hit{Middle(1), 0};
    EXPECT_EQ(SendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEMLABEL));
    hit = TCHITTESTINFO{POINT{150, 150}, 0};
    EXPECT_EQ(SendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_NOWHERE));
}

TEST_F(TabControls, TheDisplayAreaLiesInsideThePanelAndBackAgain) {
    RECT window{10, 10, 310, 210};
    RECT display = window;
    SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    RECT tab{};
    SendMessage(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    EXPECT_GT(display.left, window.left);
    EXPECT_GT(display.top, window.top + tab.bottom);  // below the row of tabs
    EXPECT_LT(display.right, window.right);
    EXPECT_LT(display.bottom, window.bottom);
    SendMessage(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&display));
    EXPECT_EQ(display.left, window.left);
    EXPECT_EQ(display.top, window.top);
    EXPECT_EQ(display.right, window.right);
    EXPECT_EQ(display.bottom, window.bottom);
}

}  // namespace
