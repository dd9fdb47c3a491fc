// The alert settings page's check list: lines with their own font, colour and toggle flags,
// each user toggle told to the page at once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "agent/settings/alert_check_list_box.h"
#include "framework/dialogs/property_sheet.h"
#include "platform/user32/remote/window_render.h"
#include "tests/support/check_list_clicks.h"
#include "tests/support/framework_pump.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kAlertPageTemplate = 103;
constexpr int kList = 1201;
constexpr COLORREF kGrey = 0x808080;

// The alert page's template with the check list on its list box, and what the list told it.
class CListPage : public CPropertyPage {
public:
    CListPage() : CPropertyPage(kAlertPageTemplate) {}
    BOOL OnInitDialog() override {
        CPropertyPage::OnInitDialog();
        list.SubclassDlgItem(kList, this);
        list.AddItem("Temperatura do Sistema", 0);
        list.AddItem("Monitor", kGrey);
        list.AddItem(
            "Mudan\xE7"
            "a de Mem\xF3ria",
            0);
        list.AddItem("Bateria", 0);
        list.SetItemCheckEnabled(1, FALSE);
        list.SetItemCheckVisible(3, FALSE);
        list.SetCheck(2, 1);
        return TRUE;
    }
    LRESULT OnToggled(WPARAM wParam, LPARAM lParam) {
        toggles.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        return 1;
    }

    CAlertCheckListBox list;
    std::vector<std::pair<int, int>> toggles;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListPage, CPropertyPage)
ON_MESSAGE(WM_CHECKLIST_TOGGLED, OnToggled)
END_MESSAGE_MAP()

using Toggles = std::vector<std::pair<int, int>>;

class AlertCheckList : public ::testing::Test {
protected:
    void SetUp() override {
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create());
        ASSERT_TRUE(page.list.GetSafeHwnd());
    }
    POINT At(int line, bool inCheck) {
        return nrvtest::CheckListPoint(page.list.GetSafeHwnd(), line, inCheck);
    }
    void Post(UINT message, POINT at) {
        PostMessage(page.list.GetSafeHwnd(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                    MAKELPARAM(at.x, at.y));
    }
    void Click(int line, bool inCheck) {
        nrvtest::ClickCheckListLine(page.list.GetSafeHwnd(), line, inCheck);
    }
    void Space() {
        PostMessage(page.list.GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 1);
        PostMessage(page.list.GetSafeHwnd(), WM_KEYUP, VK_SPACE, 1);
        nrvtest::PumpFrameworkMessages();
    }

    nrvtest::TestMachine machine;
    CListPage page;
    CPropertySheet sheet{"Propriedades do Alerta"};
};

TEST_F(AlertCheckList, AClickOnACheckBoxTogglesItAndTellsThePageOnce) {
    Click(0, true);
    EXPECT_EQ(page.list.GetCheck(0), 1);
    EXPECT_EQ(page.list.GetCurSel(), 0);
    EXPECT_EQ(page.toggles, (Toggles{{0, 1}}));
    Click(2, true);
    EXPECT_EQ(page.toggles, (Toggles{{0, 1}, {2, 0}}));
}

TEST_F(AlertCheckList, AClickOnTheTextOnlySelects) {
    Click(2, false);
    EXPECT_EQ(page.list.GetCurSel(), 2);
    EXPECT_EQ(page.list.GetCheck(2), 1);
    EXPECT_TRUE(page.toggles.empty());
}

TEST_F(AlertCheckList, LinesThatMayNotBeToggledIgnoreClicksAndTheSpaceBar) {
    for (int line : {1, 3}) {
        SCOPED_TRACE(line);
        Click(line, true);
        EXPECT_EQ(page.list.GetCurSel(), line);
        Space();
        Post(WM_LBUTTONDBLCLK, At(line, true));
        nrvtest::PumpFrameworkMessages();
        EXPECT_EQ(page.list.GetCheck(line), 0);
    }
    EXPECT_TRUE(page.toggles.empty());
}

TEST_F(AlertCheckList, ADoubleClickOnACheckBoxTogglesTwice) {
    POINT box = At(0, true);
    Post(WM_LBUTTONDOWN, box);
    Post(WM_LBUTTONUP, box);
    Post(WM_LBUTTONDBLCLK, box);
    Post(WM_LBUTTONUP, box);
    nrvtest::PumpFrameworkMessages();
    EXPECT_EQ(page.list.GetCheck(0), 0);
    EXPECT_EQ(page.toggles, (Toggles{{0, 1}, {0, 0}}));
}

TEST_F(AlertCheckList, TheSpaceBarTogglesTheLineWithTheCaret) {
    Click(2, false);
    Space();
    EXPECT_EQ(page.list.GetCheck(2), 0);
    EXPECT_EQ(page.toggles, (Toggles{{2, 0}}));
}

TEST_F(AlertCheckList, ALinesHeightFollowsItsOwnFont) {
    LOGFONT big{};
    big.lfHeight = -20;
    int index = page.list.AddItem("Placa PC", 0, &big);
    ASSERT_EQ(index, 4);
    EXPECT_EQ(SendMessage(page.list.GetSafeHwnd(), LB_GETITEMHEIGHT, index, 0), 22);
    // Without a font the line takes the control's: 8 points are 11 pixels, raised to the
    // smallest line that holds a check box.
    LOGFONT controlFont{};
    GetObject(page.list.GetFont(), sizeof controlFont, &controlFont);
    EXPECT_EQ(controlFont.lfHeight, -11);
    EXPECT_EQ(SendMessage(page.list.GetSafeHwnd(), LB_GETITEMHEIGHT, 0, 0),
              page.list.CalcMinimumItemHeight());
}

TEST_F(AlertCheckList, ItemWordsStayWithTheirLines) {
    EXPECT_EQ(page.list.GetItemWord(0), 0u);
    EXPECT_EQ(page.list.SetItemWord(0, 5100), 0);
    EXPECT_EQ(page.list.SetItemWord(2, 5106), 2);
    EXPECT_EQ(page.list.InsertItem(0, "Primeira", 0), 0);
    EXPECT_EQ(page.list.GetItemWord(1), 5100u);
    EXPECT_EQ(page.list.GetItemWord(3), 5106u);
    EXPECT_EQ(page.list.GetCheck(3), 1);
    EXPECT_EQ(page.list.DeleteString(1), 4);
    EXPECT_EQ(page.list.GetItemWord(2), 5106u);
}

TEST_F(AlertCheckList, TheListLooksAsExpected) {
    Click(0, false);
    page.list.SetItemTextColour(0, 0x0000C0);
    page.list.Invalidate();
    nrvtest::PumpFrameworkMessages();
    auto image = nrv::RenderWindow(sheet.GetSafeHwnd(), true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "alert_check_list"));
}

}  // namespace
