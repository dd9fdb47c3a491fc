#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/dialogs/property_sheet.h"
#include "platform/user32/remote/window_render.h"
#include "tests/support/framework_pump.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kFirstTemplate = 210;   // "Geral": edit 2101, button 2102
constexpr int kSecondTemplate = 211;  // "Avançado": check box 2111

// A page that writes down what the sheet asks of it, and refuses when told to.
class CLogPage : public CPropertyPage {
public:
    CLogPage(UINT templateId, std::string name, std::vector<std::string>& log)
        : CPropertyPage(templateId), name_(std::move(name)), log_(log) {}

    BOOL OnInitDialog() override {
        log_.push_back(name_ + " init");
        BOOL result = CPropertyPage::OnInitDialog();
        if (onInit) onInit(this);
        return result;
    }
    BOOL OnSetActive() override {
        log_.push_back(name_ + " set active");
        return refuseSetActive ? FALSE : CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        log_.push_back(name_ + " kill active");
        return refuseKillActive ? FALSE : CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override {
        log_.push_back(name_ + " apply");
        return refuseApply ? FALSE : CPropertyPage::OnApply();
    }
    void OnReset() override { log_.push_back(name_ + " reset"); }
    LRESULT OnCommandHelp(WPARAM, LPARAM) {
        log_.push_back(name_ + " help");
        return 1;
    }

    bool refuseSetActive = false;
    bool refuseKillActive = false;
    bool refuseApply = false;
    bool exchangeNumber = false;  // edit 2101 must hold a number to leave the page
    int number = 30;
    std::function<void(CLogPage*)> onInit;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        if (exchangeNumber) DDX_Text(pDX, 2101, number);
    }
    DECLARE_MESSAGE_MAP()

private:
    std::string name_;
    std::vector<std::string>& log_;
};

BEGIN_MESSAGE_MAP(CLogPage, CPropertyPage)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

// A modeless sheet that keeps its standard buttons, as a settings console does, and notes
// its own end.
class CKeepButtonsSheet : public CPropertySheet {
public:
    CKeepButtonsSheet(bool* destroyed) : CPropertySheet("Propriedades"), destroyed_(destroyed) {}
    BOOL OnInitDialog() override {
        DWORD saved = m_psh.dwFlags;
        m_psh.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
        BOOL result = CPropertySheet::OnInitDialog();
        m_psh.dwFlags = saved;
        return result;
    }
    void PostNcDestroy() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

void Pump() {
    nrvtest::PumpFrameworkMessages();
}

void PostClickAt(HWND control, POINT at) {
    PostMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

void PostClick(HWND control) {
    PostClickAt(control, POINT{3, 3});
}

HWND Button(CPropertySheet& sheet, int id) {
    return GetDlgItem(sheet.GetSafeHwnd(), id);
}

void ClickTab(CPropertySheet& sheet, int tab) {
    RECT r{};
    ASSERT_TRUE(sheet.GetTabControl()->GetItemRect(tab, &r));
    PostClickAt(sheet.GetTabControl()->GetSafeHwnd(),
                POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Pump();
}

class PropertySheets : public ::testing::Test {
protected:
    nrvtest::TestMachine machine;
    std::vector<std::string> log;
    CLogPage first{kFirstTemplate, "first", log};
    CLogPage second{kSecondTemplate, "second", log};
};

TEST_F(PropertySheets, TheTabsAreThePagesCaptionsAndOnlyTheStartPageIsMade) {
    CPropertySheet sheet("Propriedades");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    CTabCtrl* tabs = sheet.GetTabControl();
    ASSERT_EQ(tabs->GetItemCount(), 2);
    char text[32] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(SendMessage(tabs->GetSafeHwnd(), TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text,
                 "Avan\xE7"
                 "ado");  // the template text in the system code page
    EXPECT_EQ(log, (std::vector<std::string>{"first init", "first set active"}));
    EXPECT_TRUE(first.GetSafeHwnd());
    EXPECT_FALSE(second.GetSafeHwnd());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetActivePage(), &first);
    // The page lies inside the tab control's panel, without a caption of its own.
    RECT page{}, panel{};
    first.GetWindowRect(&page);
    tabs->GetWindowRect(&panel);
    tabs->AdjustRect(FALSE, &panel);
    EXPECT_EQ(page.left, panel.left);
    EXPECT_EQ(page.top, panel.top);
    EXPECT_FALSE(GetWindowLongPtr(first.GetSafeHwnd(), GWL_STYLE) & WS_CAPTION);
}

TEST_F(PropertySheets, ATabClickKillsTheActivePageThenSetsTheNewOneActive) {
    CPropertySheet sheet("Propriedades");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    log.clear();
    ClickTab(sheet, 1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"first kill active", "second init", "second set active"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 1);
    EXPECT_FALSE(first.IsWindowVisible());
    EXPECT_TRUE(second.IsWindowVisible());
    // Back again: the page made before is only activated.
    log.clear();
    ClickTab(sheet, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"second kill active", "first set active"}));
    EXPECT_TRUE(first.IsWindowVisible());
    EXPECT_FALSE(second.IsWindowVisible());
}

TEST_F(PropertySheets, APageThatRefusesToLeaveStaysActive) {
    struct Case {
        const char* what;
        std::function<void(CLogPage&)> arrange;
    } cases[] = {
        {"OnKillActive refuses", [](CLogPage& p) { p.refuseKillActive = true; }},
        {"its data does not validate",
         [](CLogPage& p) {
             p.exchangeNumber = true;
             p.SetDlgItemText(2101, "trinta");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLogPage one{kFirstTemplate, "first", log};
        CLogPage two{kSecondTemplate, "second", log};
        CPropertySheet sheet("Propriedades");
        sheet.AddPage(&one);
        sheet.AddPage(&two);
        ASSERT_TRUE(sheet.Create());
        c.arrange(one);
        ClickTab(sheet, 1);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
        EXPECT_FALSE(two.GetSafeHwnd());
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_TRUE(one.IsWindowVisible());
    }
}

TEST_F(PropertySheets, ANewPageThatRefusesActivationLeavesTheOldOneShown) {
    CPropertySheet sheet("Propriedades");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    second.refuseSetActive = true;
    ClickTab(sheet, 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
    EXPECT_TRUE(first.IsWindowVisible());
    EXPECT_FALSE(second.IsWindowVisible());
}

TEST_F(PropertySheets, ApplyFollowsSetModifiedAndAppliesTheMadePagesOnly) {
    bool destroyed = false;
    CKeepButtonsSheet sheet(&destroyed);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    HWND apply = Button(sheet, ID_APPLY_NOW);
    ASSERT_TRUE(apply);
    EXPECT_FALSE(IsWindowEnabled(apply));
    first.SetModified();
    EXPECT_TRUE(IsWindowEnabled(apply));
    first.SetModified(FALSE);
    EXPECT_FALSE(IsWindowEnabled(apply));
    first.SetModified();
    log.clear();
    PostClick(apply);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"first kill active", "first apply"}));
    EXPECT_FALSE(IsWindowEnabled(apply));
    EXPECT_TRUE(sheet.GetSafeHwnd());

    // Once the second page was shown it is applied too, in page order.
    ClickTab(sheet, 1);
    second.SetModified();
    log.clear();
    PostClick(apply);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"second kill active", "first apply", "second apply"}));
}

TEST_F(PropertySheets, OkAndCancelEndAModalSheet) {
    struct Case {
        int button;
        INT_PTR result;
        std::vector<std::string> ending;
    } cases[] = {
        {IDOK, IDOK, {"first kill active", "first apply"}},
        {IDCANCEL, IDCANCEL, {"first reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        log.clear();
        CLogPage page{kFirstTemplate, "first", log};
        CLogPage other{kSecondTemplate, "second", log};
        CPropertySheet sheet("Propriedades");
        sheet.AddPage(&page);
        sheet.AddPage(&other);
        int button = c.button;
        page.onInit = [&sheet, button](CLogPage*) { PostClick(Button(sheet, button)); };
        EXPECT_EQ(sheet.DoModal(), c.result);
        EXPECT_FALSE(sheet.GetSafeHwnd());
        std::vector<std::string> expected{"first init", "first set active"};
        expected.insert(expected.end(), c.ending.begin(), c.ending.end());
        EXPECT_EQ(log, expected);
    }
}

TEST_F(PropertySheets, AnApplyThatRefusesKeepsTheSheetOpenOnThatPage) {
    bool destroyed = false;
    CKeepButtonsSheet sheet(&destroyed);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    ClickTab(sheet, 1);
    first.refuseApply = true;
    log.clear();
    PostClick(Button(sheet, IDOK));
    Pump();
    EXPECT_EQ(log,
              (std::vector<std::string>{"second kill active", "first apply", "first set active"}));
    EXPECT_TRUE(sheet.GetSafeHwnd());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    first.refuseApply = false;
    log.clear();
    PostClick(Button(sheet, IDOK));
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"first kill active", "first apply", "second apply"}));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(sheet.GetSafeHwnd());
}

TEST_F(PropertySheets, OkCancelAndTheCloseBoxEndAModelessSheet) {
    struct Case {
        const char* what;
        std::function<void(CPropertySheet&)> press;
        std::vector<std::string> ending;
    } cases[] = {
        {"OK",
         [](CPropertySheet& s) { PostClick(Button(s, IDOK)); },
         {"first kill active", "first apply"}},
        {"Cancel", [](CPropertySheet& s) { PostClick(Button(s, IDCANCEL)); }, {"first reset"}},
        {"the close box",
         [](CPropertySheet& s) { PostMessage(s.GetSafeHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); },
         {"first reset"}},
        {"Escape",
         [](CPropertySheet& s) {
             PostMessage(GetDlgItem(s.GetActivePage()->GetSafeHwnd(), 2101), WM_KEYDOWN, VK_ESCAPE,
                         1);
         },
         {"first reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        bool destroyed = false;
        CLogPage page{kFirstTemplate, "first", log};
        CKeepButtonsSheet sheet(&destroyed);
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create());
        log.clear();
        c.press(sheet);
        Pump();
        EXPECT_EQ(log, c.ending);
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(sheet.GetSafeHwnd());
        EXPECT_FALSE(page.GetSafeHwnd());
    }
}

TEST_F(PropertySheets, AModelessSheetHidesItsButtonsUnlessTheFlagIsClearedDuringInit) {
    CPropertySheet plain("Propriedades");
    CLogPage page{kFirstTemplate, "first", log};
    plain.AddPage(&page);
    ASSERT_TRUE(plain.Create());
    EXPECT_TRUE(plain.m_psh.dwFlags & PSH_MODELESS);
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) {
        EXPECT_FALSE(IsWindowVisible(Button(plain, id))) << id;
        EXPECT_FALSE(IsWindowEnabled(Button(plain, id))) << id;
    }
    bool destroyed = false;
    CKeepButtonsSheet kept(&destroyed);
    kept.AddPage(&first);
    ASSERT_TRUE(kept.Create());
    EXPECT_TRUE(kept.m_psh.dwFlags & PSH_MODELESS);
    for (int id : {IDOK, IDCANCEL}) {
        EXPECT_TRUE(IsWindowVisible(Button(kept, id))) << id;
        EXPECT_TRUE(IsWindowEnabled(Button(kept, id))) << id;
    }
    char caption[32];
    GetWindowText(Button(kept, IDCANCEL), caption, sizeof caption);
    EXPECT_STREQ(caption, "Cancelar");
    GetWindowText(Button(kept, ID_APPLY_NOW), caption, sizeof caption);
    EXPECT_STREQ(caption, "Aplicar");
    EXPECT_FALSE(Button(kept, IDHELP));
}

TEST_F(PropertySheets, HelpGoesToTheActivePage) {
    bool destroyed = false;
    CKeepButtonsSheet sheet(&destroyed);
    sheet.m_psh.dwFlags |= PSH_HASHELP;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    HWND help = Button(sheet, IDHELP);
    ASSERT_TRUE(help);
    char caption[32];
    GetWindowText(help, caption, sizeof caption);
    EXPECT_STREQ(caption, "Ajuda");
    log.clear();
    PostClick(help);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"first help"}));
    ClickTab(sheet, 1);
    log.clear();
    // The framework's help command and its command-help message reach the active page too.
    sheet.SendMessage(WM_COMMAND, ID_HELP, 0);
    EXPECT_EQ(sheet.SendMessage(WM_COMMANDHELP, 0, 0), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"second help", "second help"}));
}

TEST_F(PropertySheets, ASheetWithTwoPagesLooksAsExpected) {
    bool destroyed = false;
    CKeepButtonsSheet sheet(&destroyed);
    sheet.m_psh.dwFlags |= PSH_HASHELP;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    ClickTab(sheet, 1);
    CheckDlgButton(second.GetSafeHwnd(), 2111, BST_CHECKED);
    second.SetModified();
    Pump();
    auto image = nrv::RenderWindow(sheet.GetSafeHwnd(), true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "property_sheet"));
}

TEST_F(PropertySheets, APageThatGoesFirstLeavesItsSheet) {
    CPropertySheet sheet("Propriedades");
    sheet.AddPage(&first);
    {
        CLogPage brief{kSecondTemplate, "brief", log};
        sheet.AddPage(&brief);
        EXPECT_EQ(brief.GetSheet(), &sheet);
        ASSERT_TRUE(sheet.Create());
        ClickTab(sheet, 1);
        EXPECT_EQ(sheet.GetActivePage(), &brief);
    }
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 1);
    EXPECT_EQ(sheet.GetActivePage(), nullptr);
    EXPECT_TRUE(sheet.SetActivePage(0));
    EXPECT_TRUE(first.IsWindowVisible());
    // A page in a sheet that goes is in none.
    {
        CPropertySheet other("Outra");
        other.AddPage(&second);
        EXPECT_EQ(second.GetSheet(), &other);
    }
    EXPECT_EQ(second.GetSheet(), nullptr);
}

void PressKey(UINT key, bool shift = false) {
    HWND focus = GetFocus();
    if (shift) PostMessage(focus, WM_KEYDOWN, VK_SHIFT, 1);
    PostMessage(focus, WM_KEYDOWN, key, 1);
    PostMessage(focus, WM_KEYUP, key, 1);
    if (shift) PostMessage(focus, WM_KEYUP, VK_SHIFT, 1);
    Pump();
}

TEST_F(PropertySheets, TabAndShiftTabMoveThroughTheSheetAndItsPage) {
    bool destroyed = false;
    CKeepButtonsSheet sheet(&destroyed);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    log.clear();
    HWND tabs = sheet.GetTabControl()->GetSafeHwnd();
    HWND edit = GetDlgItem(first.GetSafeHwnd(), 2101);
    HWND pageButton = GetDlgItem(first.GetSafeHwnd(), 2102);
    SetFocus(tabs);
    // The page's controls come right after the tabs; the disabled Apply button is passed over.
    std::vector<HWND> forward{edit, pageButton, Button(sheet, IDOK), Button(sheet, IDCANCEL), tabs};
    for (HWND expected : forward) {
        PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), expected);
    }
    PressKey(VK_TAB, true);
    EXPECT_EQ(GetFocus(), Button(sheet, IDCANCEL));
    for (int i = 0; i < 3; ++i) PressKey(VK_TAB, true);
    EXPECT_EQ(GetFocus(), edit);
    // Ctrl+Tab shows the next page, Ctrl+Shift+Tab the one before, each asking the pages.
    PostMessage(edit, WM_KEYDOWN, VK_CONTROL, 1);
    PressKey(VK_TAB);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    PressKey(VK_TAB, true);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    PostMessage(GetFocus(), WM_KEYUP, VK_CONTROL, 1);
    Pump();
    EXPECT_EQ(log,
              (std::vector<std::string>{"first kill active", "second init", "second set active",
                                        "second kill active", "first set active"}));
    // Enter on the page's own button is the page's command, not the sheet's OK.
    SetFocus(pageButton);
    log.clear();
    PressKey(VK_RETURN);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(sheet.GetSafeHwnd());
    // Enter elsewhere is the sheet's default button.
    SetFocus(edit);
    PressKey(VK_RETURN);
    EXPECT_EQ(log, (std::vector<std::string>{"first kill active", "first apply", "second apply"}));
    EXPECT_TRUE(destroyed);
}

}  // namespace

namespace {

TEST_F(PropertySheets, TheFocusStartsOnThePageShownAndNeverStaysOnAHiddenOne) {
    CPropertySheet sheet("Propriedades");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(GetFocus(), GetDlgItem(first.GetSafeHwnd(), 2101));
    for (int tab : {1, 0, 1}) {
        ClickTab(sheet, tab);
        ASSERT_EQ(sheet.GetActiveIndex(), tab);
        EXPECT_TRUE(IsWindowVisible(GetFocus())) << "after tab " << tab;
    }
    // Ctrl+Tab from a control of the page takes the focus into the next page.
    SetFocus(GetDlgItem(second.GetSafeHwnd(), 2111));
    PostMessage(GetFocus(), WM_KEYDOWN, VK_CONTROL, 1);
    PressKey(VK_TAB);
    PostMessage(GetFocus(), WM_KEYUP, VK_CONTROL, 1);
    Pump();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(first.GetSafeHwnd(), 2101));
}

}  // namespace
