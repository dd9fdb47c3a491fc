#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/controls/check_list_box.h"
#include "framework/dialogs/dialog.h"
#include "platform/user32/remote/window_render.h"
#include "tests/support/check_list_clicks.h"
#include "tests/support/framework_pump.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kListTemplate = 212;  // "Lista": owner-drawn list 2121 with strings
constexpr int kList = 2121;

// A check list that writes down the lines it lets go, with their own data.
class CNotingCheckList : public CCheckListBox {
public:
    explicit CNotingCheckList(std::vector<DWORD_PTR>& deleted) : deleted_(deleted) {}
    ~CNotingCheckList() override {
        if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
    }
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override {
        deleted_.push_back(lpDeleteItemStruct->itemData);
    }

private:
    std::vector<DWORD_PTR>& deleted_;
};

class CListDialog : public CDialog {
public:
    explicit CListDialog(std::vector<DWORD_PTR>& deleted) : CDialog(kListTemplate), list(deleted) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        list.SubclassDlgItem(kList, this);
        for (const char* line : {"Temperatura", "Disco IDE", "Mem\xF3ria"}) list.AddString(line);
        list.Enable(1, FALSE);
        list.SetCheck(2, 1);
        return TRUE;
    }
    void OnCheckChange() { notes.push_back("check " + std::to_string(list.GetCurSel())); }
    void OnSelChange() { notes.push_back("select " + std::to_string(list.GetCurSel())); }

    CNotingCheckList list;
    std::vector<std::string> notes;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListDialog, CDialog)
ON_CONTROL(CLBN_CHKCHANGE, kList, OnCheckChange)
ON_CONTROL(LBN_SELCHANGE, kList, OnSelChange)
END_MESSAGE_MAP()

class CheckListBoxes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dialog.Create(kListTemplate)); }

    // A point of line N: in its check box, or on its text.
    POINT At(int line, bool inCheck) {
        return nrvtest::CheckListPoint(dialog.list.GetSafeHwnd(), line, inCheck);
    }
    void Post(UINT message, POINT at) {
        PostMessage(dialog.list.GetSafeHwnd(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                    MAKELPARAM(at.x, at.y));
    }
    void Click(int line, bool inCheck) {
        nrvtest::ClickCheckListLine(dialog.list.GetSafeHwnd(), line, inCheck);
    }
    void Key(UINT key) {
        PostMessage(dialog.list.GetSafeHwnd(), WM_KEYDOWN, key, 1);
        PostMessage(dialog.list.GetSafeHwnd(), WM_KEYUP, key, 1);
        nrvtest::PumpFrameworkMessages();
    }

    nrvtest::TestMachine machine;
    std::vector<DWORD_PTR> deleted;
    CListDialog dialog{deleted};
};

TEST_F(CheckListBoxes, AClickInTheCheckBoxTogglesAndSelectsOnTheTextOnlySelects) {
    Click(0, true);
    EXPECT_EQ(dialog.list.GetCheck(0), 1);
    EXPECT_EQ(dialog.list.GetCurSel(), 0);
    EXPECT_EQ(dialog.notes, (std::vector<std::string>{"select 0", "check 0"}));
    dialog.notes.clear();
    Click(2, false);
    EXPECT_EQ(dialog.list.GetCheck(2), 1);
    EXPECT_EQ(dialog.notes, (std::vector<std::string>{"select 2"}));
    dialog.notes.clear();
    Click(0, true);
    EXPECT_EQ(dialog.list.GetCheck(0), 0);
    EXPECT_EQ(dialog.notes, (std::vector<std::string>{"select 0", "check 0"}));
}

TEST_F(CheckListBoxes, ADisabledLineIsSelectedButNeverToggled) {
    EXPECT_FALSE(dialog.list.IsEnabled(1));
    Click(1, true);
    EXPECT_EQ(dialog.list.GetCheck(1), 0);
    EXPECT_EQ(dialog.list.GetCurSel(), 1);
    Key(VK_SPACE);
    EXPECT_EQ(dialog.list.GetCheck(1), 0);
    EXPECT_EQ(dialog.notes, (std::vector<std::string>{"select 1"}));
}

TEST_F(CheckListBoxes, TheSpaceBarTogglesTheLineWithTheCaret) {
    // Without a selection the caret is on the first line.
    Key(VK_SPACE);
    EXPECT_EQ(dialog.list.GetCheck(0), 1);
    Click(2, false);
    dialog.notes.clear();
    Key(VK_SPACE);
    EXPECT_EQ(dialog.list.GetCheck(2), 0);
    EXPECT_EQ(dialog.notes, (std::vector<std::string>{"check 2"}));
    // Other keys are the list box's: the selection moves.
    Key(VK_UP);
    EXPECT_EQ(dialog.list.GetCurSel(), 1);
}

TEST_F(CheckListBoxes, ADoubleClickInTheCheckBoxTogglesTwice) {
    POINT box = At(2, true);
    Post(WM_LBUTTONDOWN, box);
    Post(WM_LBUTTONUP, box);
    Post(WM_LBUTTONDBLCLK, box);
    Post(WM_LBUTTONUP, box);
    nrvtest::PumpFrameworkMessages();
    EXPECT_EQ(dialog.list.GetCheck(2), 1);
    EXPECT_EQ(dialog.notes, (std::vector<std::string>{"select 2", "check 2", "check 2"}));
}

TEST_F(CheckListBoxes, ItemDataStaysTheLinesOwnAndGoesToDeleteItem) {
    EXPECT_EQ(dialog.list.GetItemData(0), 0u);
    dialog.list.SetItemData(0, 0x1234);
    dialog.list.SetItemData(1, 0x5678);
    dialog.list.SetItemData(2, 0x9ABC);
    EXPECT_EQ(dialog.list.GetItemData(1), 0x5678u);
    EXPECT_EQ(dialog.list.GetCheck(2), 1);
    dialog.list.DeleteString(1);
    EXPECT_EQ(deleted, (std::vector<DWORD_PTR>{0x5678}));
    // The check states moved with their lines.
    EXPECT_EQ(dialog.list.GetCheck(1), 1);
    EXPECT_EQ(dialog.list.GetItemData(1), 0x9ABCu);
    dialog.DestroyWindow();
    EXPECT_EQ(deleted, (std::vector<DWORD_PTR>{0x5678, 0x9ABC, 0x1234}));
}

TEST_F(CheckListBoxes, LinesAreAtLeastACheckBoxHigh) {
    EXPECT_GE(SendMessage(dialog.list.GetSafeHwnd(), LB_GETITEMHEIGHT, 0, 0),
              dialog.list.CalcMinimumItemHeight());
    EXPECT_GE(dialog.list.CalcMinimumItemHeight(), 13);
}

TEST_F(CheckListBoxes, ACheckListLooksAsExpected) {
    Click(0, false);
    dialog.ShowWindow(SW_SHOW);
    nrvtest::PumpFrameworkMessages();
    auto image = nrv::RenderWindow(dialog.GetSafeHwnd(), true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "check_list_box"));
}

}  // namespace
