// The tree view's label editing as a person starts it: F2, or a click on the label of the item
// already selected that no second click follows within the double-click time; Enter keeps the
// new label when the parent agrees, Escape drops it.
#include <gtest/gtest.h>

#include <string>

#include "platform/include/commctrl.h"
#include "platform/include/dialogs.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/machine/machine_clock.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::ClickAt;
using nrvtest::KeyPress;

// Drives a tree view with simulated mouse and keyboard input on a clock the test moves by hand, so
// the wait between a click and the edit can be checked to the millisecond. For each test the
// constructor builds the parent window and a tree with two root items. The tests then send input
// through Do, move time with AdvanceClock, and read the result with Editing and Label. The parent
// takes part too: its handler's answer to the end-of-edit notice decides whether a typed label is
// kept.
class TreeLabels : public ::testing::Test {
protected:
    TreeLabels() : window("Destinos", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE) {
        nrv::MakeMachineClockVirtual(978307200);
        // The parent keeps every label it is told of.
        nrvtest::WindowLog::Instance().handler = [](HWND, UINT message, WPARAM, LPARAM lParam,
                                                    LRESULT& result) {
            if (message != WM_NOTIFY) return false;
            auto* nm = reinterpret_cast<NMHDR*>(lParam);
            // Nonzero accepts the new text of TVN_ENDLABELEDIT. Other notices get 0, which matters
            // for TVN_BEGINLABELEDIT, where nonzero would cancel the edit before it opens.
            result = nm->code == TVN_ENDLABELEDIT;
            return true;
        };
        tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, 0, 0, 200,
                              120, window.hwnd(), reinterpret_cast<HMENU>(301), nullptr, nullptr);
        for (const char* text : {"10.0.0.1", "10.0.0.2"}) {
            TVINSERTSTRUCT ins{};
            ins.hParent = TVI_ROOT;
            ins.hInsertAfter = TVI_LAST;
            ins.item.mask = TVIF_TEXT;
            // pszText is a pointer to non-const characters, so the literal is copied into a string
            // that lives until the insert message has returned.
            std::string label = text;
            ins.item.pszText = label.data();
            items.push_back(reinterpret_cast<HTREEITEM>(
                SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins))));
        }
    }
    // The handler sits in a shared log that outlasts this fixture. It is cleared before the
    // members are destroyed, so messages sent while the window goes down no longer reach it.
    ~TreeLabels() override { nrvtest::WindowLog::Instance().handler = nullptr; }

    HWND Editing() const {
        return reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0));
    }
    std::string Label(HTREEITEM item) const {
        char text[64] = {};
        TVITEM tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        return text;
    }
    std::string Do(const std::vector<nrv::InputAction>& actions) {
        return nrvtest::AsPerson(window.hwnd(), actions);
    }

    // Members are built in this order and destroyed in reverse, so the window is created and
    // destroyed while the machine still exists.
    nrvtest::TestMachine machine;
    nrvtest::TestWindow window;
    HWND tree = nullptr;
    std::vector<HTREEITEM> items;
};

TEST_F(TreeLabels, AClickOnTheSelectedLabelEditsItOnceTheDoubleClickTimeHasGoneBy) {
    const POINT second{10, 20};                 // the second row's label
    EXPECT_EQ(Do({ClickAt(301, second)}), "");  // selects: no edit
    // Lets the selecting click grow too old to pair with the next one, which would otherwise count
    // as the second half of a double click.
    nrv::AdvanceClock(GetDoubleClickTime());
    EXPECT_EQ(Editing(), nullptr);
    EXPECT_EQ(Do({ClickAt(301, second)}), "");
    // One millisecond short of the limit nothing may open yet; the step of 1 below reaches it
    // exactly.
    nrv::AdvanceClock(GetDoubleClickTime() - 1);
    EXPECT_EQ(Editing(), nullptr);
    nrv::AdvanceClock(1);
    ASSERT_NE(Editing(), nullptr);
    EXPECT_EQ(Do({KeyPress(VK_END), KeyPress(VK_BACK), KeyPress('9'), KeyPress(VK_RETURN)}), "");
    EXPECT_EQ(Editing(), nullptr);
    EXPECT_EQ(Label(items[1]), "10.0.0.9");
    // A double click opens nothing.
    nrv::InputAction twice = ClickAt(301, second);
    // The item is already selected here, so a single click would open the edit after the same
    // wait.
    twice.twice = true;
    EXPECT_EQ(Do({twice}), "");
    nrv::AdvanceClock(GetDoubleClickTime());
    EXPECT_EQ(Editing(), nullptr);
}

TEST_F(TreeLabels, F2EditsTheSelectedLabelAndEscapeDropsTheEdit) {
    EXPECT_EQ(Do({ClickAt(301, POINT{10, 4}), KeyPress(VK_F2)}), "");
    ASSERT_NE(Editing(), nullptr);
    // Backspace changes the text in the edit box first, so the old label found below shows that
    // Escape discarded a real change.
    EXPECT_EQ(Do({KeyPress(VK_BACK), KeyPress(VK_ESCAPE)}), "");
    EXPECT_EQ(Editing(), nullptr);
    EXPECT_EQ(Label(items[0]), "10.0.0.1");
    // Down and F2 edit the next one.
    EXPECT_EQ(Do({KeyPress(VK_DOWN), KeyPress(VK_F2)}), "");
    ASSERT_NE(Editing(), nullptr);
    EXPECT_EQ(Do({KeyPress(VK_ESCAPE)}), "");
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)),
              items[1]);
}

}  // namespace
