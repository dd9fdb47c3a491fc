#include <gtest/gtest.h>

#include <vector>

#include "platform/include/dialogs.h"
#include "platform/include/user_windows.h"
#include "platform/machine/desktop_db.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::TestWindow;

const HINSTANCE kProgram = reinterpret_cast<HINSTANCE>(0x00400000);

class ZOrder : public ::testing::Test {
protected:
    void SetUp() override { nrvtest::WindowLog::Instance().Clear(); }
    nrvtest::TestMachine machine;
};

// The machine's top-level windows of these, from the top of the Z order down.
std::vector<HWND> Order(const std::vector<HWND>& among) {
    std::vector<HWND> order;
    for (const auto& w : nrv::desktop::TopLevelWindows())
        if (std::find(among.begin(), among.end(), w.hwnd) != among.end()) order.push_back(w.hwnd);
    return order;
}

constexpr DWORD kShown = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

TEST_F(ZOrder, AnOwnedWindowStaysAboveItsOwnerAndInItsBand) {
    TestWindow alert("alerta", kShown);
    ASSERT_TRUE(SetWindowPos(alert.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    // The print dialog of a top-most alert is top-most too: it cannot fall under its owner.
    TestWindow print("Imprimir", kShown, alert.hwnd());
    EXPECT_TRUE(GetWindowLongPtr(print.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    TestWindow other("outra", kShown);
    ASSERT_TRUE(SetWindowPos(other.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    std::vector<HWND> all{alert.hwnd(), print.hwnd(), other.hwnd()};
    EXPECT_EQ(Order(all), (std::vector<HWND>{other.hwnd(), print.hwnd(), alert.hwnd()}));
    // Raising or activating the owner brings up its whole group, what it owns above it.
    ASSERT_TRUE(SetForegroundWindow(alert.hwnd()));
    EXPECT_EQ(Order(all), (std::vector<HWND>{print.hwnd(), alert.hwnd(), other.hwnd()}));
    SetWindowPos(other.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(alert.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(Order(all), (std::vector<HWND>{print.hwnd(), alert.hwnd(), other.hwnd()}));
    // Out of the top-most band, the owner takes what it owns with it.
    SetWindowPos(alert.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(GetWindowLongPtr(print.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(Order(all), (std::vector<HWND>{other.hwnd(), print.hwnd(), alert.hwnd()}));
    auto entry = nrv::desktop::FindTopLevel(print.hwnd());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->owner, alert.hwnd());
    EXPECT_FALSE(entry->topmost);
}

TEST_F(ZOrder, ActivationPassesToTheOwnerThenToTheHighestWindowThatCanTakeIt) {
    TestWindow back("fundo", kShown);
    TestWindow owner("dono", kShown);
    EXPECT_EQ(GetForegroundWindow(), owner.hwnd());  // shown, it was activated
    HWND owned = CreateWindowEx(0, nrvtest::WindowLog::ClassName(), "caixa", kShown, 0, 0, 50, 50,
                                owner.hwnd(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(owned);
    EXPECT_EQ(GetForegroundWindow(), owned);
    DestroyWindow(owned);
    EXPECT_EQ(GetForegroundWindow(), owner.hwnd());
    // A disabled owner cannot take it: the highest window that can does.
    owned = CreateWindowEx(0, nrvtest::WindowLog::ClassName(), "caixa", kShown, 0, 0, 50, 50,
                           owner.hwnd(), nullptr, nullptr, nullptr);
    EnableWindow(owner.hwnd(), FALSE);
    EXPECT_TRUE(nrv::desktop::FindTopLevel(owner.hwnd())->disabled);
    ShowWindow(owned, SW_HIDE);
    EXPECT_EQ(GetForegroundWindow(), back.hwnd());
    DestroyWindow(owned);
}

// Looks at the desktop from inside a modal dialog's loop, then ends it.
struct ModalView {
    HWND owner = nullptr;
    bool ownerEnabled = true;
    bool foreground = false;
    bool onTop = false;
};
ModalView g_view;

INT_PTR CALLBACK LookingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        PostMessage(dialog, WM_APP, 0, 0);
        return TRUE;
    }
    if (message != WM_APP) return FALSE;
    g_view.ownerEnabled = IsWindowEnabled(g_view.owner) != FALSE;
    g_view.foreground = GetForegroundWindow() == dialog;
    g_view.onTop = nrv::desktop::TopLevelWindows().front().hwnd == dialog;
    EndDialog(dialog, IDOK);
    return TRUE;
}

TEST_F(ZOrder, AModalDialogComesToTheFrontActiveWithItsOwnerDisabledMeanwhile) {
    TestWindow owner("alerta", kShown);
    SetWindowPos(owner.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    TestWindow later("outra", kShown);
    SetWindowPos(later.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    g_view = ModalView{owner.hwnd()};
    EXPECT_EQ(DialogBoxParam(kProgram, MAKEINTRESOURCE(200), owner.hwnd(), LookingProc, 0), IDOK);
    EXPECT_FALSE(g_view.ownerEnabled);
    EXPECT_TRUE(g_view.foreground);
    EXPECT_TRUE(g_view.onTop);
    // Afterwards the owner takes input again and is the active window.
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    EXPECT_EQ(GetForegroundWindow(), owner.hwnd());
}

}  // namespace
