// The settings console on a monitor window: opening and closing the sheet, its test button, and
// the alert page's list, texts, registry writes and administrator rules.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "agent/alerts/alert_catalogue.h"
#include "agent/alertui/default_steps.h"
#include "agent/app/alert_app.h"
#include "agent/config/agent_parameters.h"
#include "agent/config/alert_settings.h"
#include "agent/config/settings_keys.h"
#include "agent/res/string_table.h"
#include "agent/settings/sample_alerts.h"
#include "agent/settings/setting_sheet.h"
#include "agent/settings/settings_messages.h"
#include "agent/settings/trap_configuration.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/help_calls.h"
#include "platform/include/sync_objects.h"
#include "platform/include/winhelp.h"
#include "platform/user32/remote/window_render.h"
#include "tests/agent/monitor_window_fixture.h"
#include "tests/agent/registry_values.h"
#include "tests/support/check_list_clicks.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/scripted_clicks.h"

namespace {

using nrvtest::DwordValue;
using nrvtest::ReadMachineValue;

// What the fake hardware library reports.
struct Hardware {
    bool temperature = false;
    bool monitors = false;
    bool batteryPcCardSystem = false;  // batteries and PC Card slots too
};

std::vector<BYTE> Index(DWORD i) {
    return {static_cast<BYTE>(i), 0, 0, 0};
}

void Describe(nrvtest::FakeHardwareInterface& hw, const Hardware& h) {
    if (h.temperature) hw.Answer(0x13, 0x00, {}, 0, {0, 0, 0, 0});
    if (h.monitors) {
        std::vector<BYTE> monitor(480, 0);
        nrvtest::PutDword(monitor, 128, 0x20000);
        monitor[472] = 1;
        hw.Answer(0x14, 0x00, {0}, 0, monitor);
    }
    if (h.batteryPcCardSystem) {
        std::vector<BYTE> system(129, 0);
        system[44] = 2;
        hw.Answer(0x0E, 0x00, {}, 0, system);
        hw.Answer(0x23, 0x8F, Index(0), 0, {2});
        hw.Answer(0x2A, 0x16E, Index(0), 0, {1, 0});
    }
}

// A monitor window on a machine with the given hardware; an administrator at the machine holds
// "IsAdminMutex" unless `administrator` is false.
class Console {
public:
    explicit Console(const Hardware& hardware, bool administrator = true,
                     std::vector<std::string> init = {"--platform", "nt4"})
        : setup(init) {
        Describe(setup.hw, hardware);
        if (administrator) adminMutex_ = CreateMutex(nullptr, FALSE, "IsAdminMutex");
    }
    ~Console() {
        if (adminMutex_) CloseHandle(adminMutex_);
    }

    // "Propriedades", as the tray's menu and double click ask for it.
    CSettingSheet* Open() {
        setup.frame->SendMessage(WM_COMMAND, 200, 0);
        return Sheet();
    }
    // Opened, and on the alert page.
    CSettingSheet* OpenAlertPage() {
        if (Open()) Sheet()->SetActivePage(&Sheet()->m_alertPage);
        return Sheet();
    }
    CSettingSheet* Sheet() const {
        return static_cast<CSettingSheet*>(setup.frame->m_settingsSheet);
    }
    CSettingAlertPage& AlertPage() const { return Sheet()->m_alertPage; }
    HWND Control(int id) const { return ::GetDlgItem(AlertPage().m_hWnd, id); }
    HWND SheetButton(int id) const { return ::GetDlgItem(Sheet()->m_hWnd, id); }

    nrvtest::MonitorWindowSetup setup;

private:
    HANDLE adminMutex_ = nullptr;
};

std::optional<nrvtest::StoredValue> StoredMask() {
    return ReadMachineValue(kSettingsKeyPath, kLocalAlertMaskValueName);
}

void StoreMask(DWORD mask) {
    nrvtest::WriteMachineDword(kSettingsKeyPath, kLocalAlertMaskValueName, mask);
}

std::string StoredText(const char* value) {
    auto stored = ReadMachineValue(kSettingsKeyPath, value);
    if (!stored || stored->data.empty()) return "<none>";
    return std::string(stored->data.begin(), stored->data.end() - 1);
}

// A left click in the middle of a button, as a person gives it; only an enabled, visible button
// takes it.
void Click(HWND button) {
    ASSERT_TRUE(button);
    ASSERT_TRUE(IsWindowVisible(button) && IsWindowEnabled(button));
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

// A click into a line's check box, or onto its text.
void ClickLine(HWND list, int line, bool onCheckBox) {
    nrvtest::ClickCheckListLine(list, line, onCheckBox);
}

int Checked(HWND list, int line) {
    return static_cast<CCheckListBox*>(CWnd::FromHandlePermanent(list))->GetCheck(line);
}

std::string Text(HWND window) {
    char text[4096];
    GetWindowText(window, text, sizeof text);
    return text;
}

// Types at the end of the edit's text, as a person does.
void TypeAtEnd(HWND edit, const std::string& text) {
    const auto end = static_cast<LPARAM>(GetWindowTextLength(edit));
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
    for (char c : text) SendMessage(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

TEST(SettingsSheet, OpensOnceRaisesTheOpenSheetAndTellsTheMonitorWindowWhenItCloses) {
    Console c(Hardware{.temperature = true});
    CSettingSheet* sheet = c.Open();
    ASSERT_TRUE(sheet && sheet->m_hWnd);
    const HWND first = sheet->m_hWnd;
    EXPECT_EQ(sheet->GetWindowText(), LoadAppString(IDS_SETTINGS_CAPTION));
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_TRUE(GetWindowLongPtr(first, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    // Modeless, it still keeps OK, Cancel, Apply and Help.
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP})
        EXPECT_TRUE(IsWindowVisible(c.SheetButton(id))) << id;
    EXPECT_FALSE(IsWindowEnabled(c.SheetButton(ID_APPLY_NOW)));

    // A second request raises the sheet that is open.
    SetForegroundWindow(c.setup.frame->m_hWnd);
    EXPECT_EQ(c.Open(), sheet);
    EXPECT_EQ(GetForegroundWindow(), first);

    // Each way out clears the monitor window's pointer before the window goes.
    struct Way {
        const char* name;
        std::function<void(Console&)> close;
    } ways[] = {
        {"Cancel", [](Console& c) { Click(c.SheetButton(IDCANCEL)); }},
        {"OK", [](Console& c) { Click(c.SheetButton(IDOK)); }},
        {"close box", [](Console& c) { c.Sheet()->SendMessage(WM_CLOSE); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (!c.Sheet()) {
            ASSERT_TRUE(c.Open());
        }
        const HWND window = c.Sheet()->m_hWnd;
        way.close(c);
        EXPECT_EQ(c.Sheet(), nullptr);
        EXPECT_FALSE(IsWindow(window));
    }
    // The next request makes a fresh sheet.
    ASSERT_TRUE(c.Open());
    EXPECT_NE(c.Sheet()->m_hWnd, nullptr);
}

TEST(SettingsSheet, TheTestButtonSitsLeftOfOkAndFollowsWhatThePageAsks) {
    Console c(Hardware{});
    CSettingSheet* sheet = c.Open();
    ASSERT_TRUE(sheet);
    HWND test = c.SheetButton(kTestButtonControl);
    ASSERT_TRUE(test);
    RECT ok{}, button{};
    GetWindowRect(c.SheetButton(IDOK), &ok);
    GetWindowRect(test, &button);
    EXPECT_EQ(button.right, ok.left - 5);
    EXPECT_EQ(button.right - button.left, ok.right - ok.left);
    EXPECT_EQ(button.top, ok.top);
    EXPECT_EQ(button.bottom, ok.bottom);
    EXPECT_EQ(SendMessage(test, WM_GETFONT, 0, 0),
              SendMessage(c.SheetButton(IDOK), WM_GETFONT, 0, 0));
    // It opens on the version page, the button hidden; each page sets it as it becomes active.
    EXPECT_EQ(sheet->GetActiveIndex(), kOpeningPage);
    EXPECT_FALSE(IsWindowVisible(test));
    struct Page {
        CPropertyPage* page;
        bool visible;
        const char* caption;
    } pages[] = {{&sheet->m_alertPage, true, "Demo"},    {&sheet->m_snmpPage, true, "Teste"},
                 {&sheet->m_dmiPage, false, "Teste"},    {&sheet->m_alertPage, true, "Demo"},
                 {&sheet->m_backupPage, false, "Teste"}, {&sheet->m_versionPage, false, "Teste"}};
    for (const Page& p : pages) {
        ASSERT_TRUE(sheet->SetActivePage(p.page));
        EXPECT_EQ(IsWindowVisible(test) != FALSE, p.visible) << sheet->GetActiveIndex();
        EXPECT_EQ(Text(test), p.caption) << sheet->GetActiveIndex();
    }
    // On the alert page it is enabled for an administrator.
    sheet->SetActivePage(&sheet->m_alertPage);
    EXPECT_TRUE(IsWindowEnabled(test));

    // What a page asks for.

    struct Case {
        WPARAM enable;
        LPARAM mode;
        bool visible;
        const char* caption;
    } cases[] = {{1, 1, true, "Demo"},
                 {0, 2, true, "Teste"},
                 {1, 0, false, "Teste"},
                 {0, 1, true, "Demo"},
                 {1, 7, true, "Teste"}};
    for (const Case& k : cases) {
        EXPECT_EQ(sheet->SendMessage(WM_SET_TEST_BUTTON, k.enable, k.mode), 0);
        EXPECT_EQ(IsWindowVisible(test) != FALSE, k.visible) << k.mode;
        EXPECT_EQ(IsWindowEnabled(test) != FALSE, k.enable != 0) << k.mode;
        EXPECT_EQ(Text(test), k.caption) << k.mode;
    }
}

TEST(AlertPage, ListsNineTypesOrFifteenAndLeavesWhatIsMissingOff) {
    struct Case {
        Hardware hardware;
        int lines;
        bool wider;  // a title wider than the list
    } cases[] = {{Hardware{.temperature = true}, 9, false},
                 {Hardware{.temperature = true, .batteryPcCardSystem = true}, 15, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines);
        Console c(k.hardware);
        StoreMask(0xFFFF);
        ASSERT_TRUE(c.Open());
        HWND list = c.Control(kAlertListControl);
        ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), k.lines);
        // Each line carries its title's id.
        auto* lines = static_cast<CAlertCheckListBox*>(CWnd::FromHandlePermanent(list));
        for (int line = 0; line < k.lines; ++line)
            EXPECT_EQ(lines->GetItemWord(line), 5100u + static_cast<UINT>(line));
        // The lines' extent is the widest title's in the System font: the horizontal scroll bar
        // shows only when that is wider than the list (the style bit goes with it, as on
        // Windows).
        RECT client{};
        GetClientRect(list, &client);
        const LRESULT extent = SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0);
        EXPECT_EQ(extent > client.right, k.wider) << extent;
        EXPECT_EQ((GetWindowLongPtr(list, GWL_STYLE) & WS_HSCROLL) != 0, k.wider);
        // Merely opening the sheet stores the mask without the missing hardware's bits; the master
        // switch stays as it was.
        LocalAlertMask kept = 0x0001 | 0x0002 | 0x0080;
        if (k.hardware.batteryPcCardSystem)
            kept |= 0x0400 | 0x0800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
        EXPECT_EQ(StoredMask(), DwordValue(kept));
        // Missing hardware: unchecked and not to be switched on; the memory change always can.
        EXPECT_EQ(Checked(list, 4), 0);
        ClickLine(list, 4, true);
        EXPECT_EQ(Checked(list, 4), 0);
        EXPECT_EQ(Text(c.Control(kDescriptionControl)), LoadAppString(IDS_ALERT_NOT_SUPPORTED));
        EXPECT_FALSE(IsWindowEnabled(c.Control(kActionsEditControl)));
        EXPECT_EQ(Checked(list, 6), 1);
        ClickLine(list, 6, true);
        EXPECT_EQ(Checked(list, 6), 0);
        // The master check box is never shown.
        EXPECT_FALSE(IsWindowVisible(c.Control(kMasterCheckControl)));
    }
}

TEST(AlertPage, ACheckToggledAndAppliedChangesTheMaskInTheRegistry) {
    Console c(Hardware{.temperature = true, .batteryPcCardSystem = true});
    StoreMask(0x0001 | 0x0002 | 0x0080);
    ASSERT_TRUE(c.OpenAlertPage());
    HWND list = c.Control(kAlertListControl);
    // Line 7, the memory change, off; lines 13 and 14 (PC Card safe and warning) on.
    struct Toggle {
        int line;
        LocalAlertMask bit;
        int checked;
    } toggles[] = {{6, 0x0080, 0}, {12, 0x4000, 1}, {13, 0x2000, 1}};
    LocalAlertMask expected = 0x0001 | 0x0002;
    for (const Toggle& t : toggles) {
        ClickLine(list, t.line, true);
        EXPECT_EQ(Checked(list, t.line), t.checked) << t.line;
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), t.line);
        if (t.checked) expected |= t.bit;
    }
    // A click on a line's text selects it and changes nothing.
    ClickLine(list, 0, false);
    EXPECT_EQ(Checked(list, 0), 1);
    EXPECT_EQ(StoredMask(), DwordValue(0x0001 | 0x0002 | 0x0080));
    Click(c.SheetButton(ID_APPLY_NOW));
    EXPECT_EQ(StoredMask(), DwordValue(expected));
    EXPECT_FALSE(IsWindowEnabled(c.SheetButton(ID_APPLY_NOW)));
    // Every listed type's text is written, the defaults too.
    for (const LocalAlertInfo& info : LocalAlertCatalogue())
        EXPECT_EQ(StoredText(info.customTextValue),
                  BuildDefaultSteps(info.firstStepId, info.lastStepId))
            << info.customTextValue;

    // Cancel after Apply keeps what was applied.
    ClickLine(list, 0, true);
    Click(c.SheetButton(IDCANCEL));
    EXPECT_EQ(StoredMask(), DwordValue(expected));
}

TEST(AlertPage, EditedTextsSurviveSwitchingLinesAndDefinirPadraoRestoresTheDefault) {
    Console c(Hardware{.temperature = true});
    ASSERT_TRUE(c.OpenAlertPage());
    HWND list = c.Control(kAlertListControl);
    HWND edit = c.Control(kActionsEditControl);
    const std::string temperatureDefault = BuildDefaultSteps(3002, 3009);
    EXPECT_EQ(Text(edit), temperatureDefault);
    EXPECT_EQ(Text(c.Control(kDescriptionControl)), LoadAppString(IDS_ALERT_EDIT_HINT));
    TypeAtEnd(edit, " Ligue para 555.");
    EXPECT_TRUE(IsWindowEnabled(c.SheetButton(ID_APPLY_NOW)));
    ClickLine(list, 6, false);
    EXPECT_EQ(Text(edit), BuildDefaultSteps(3502, 3504));
    ClickLine(list, 0, false);
    EXPECT_EQ(Text(edit), temperatureDefault + " Ligue para 555.");
    // Applied while another line is selected, the typed text is saved.
    ClickLine(list, 6, false);
    Click(c.SheetButton(ID_APPLY_NOW));
    EXPECT_EQ(StoredText("CPUThermalAlertMsg"), temperatureDefault + " Ligue para 555.");

    ClickLine(list, 0, false);
    Click(c.Control(kRestoreDefaultControl));
    EXPECT_EQ(Text(edit), temperatureDefault);
    EXPECT_TRUE(IsWindowEnabled(c.SheetButton(ID_APPLY_NOW)));
    Click(c.SheetButton(IDOK));
    EXPECT_EQ(StoredText("CPUThermalAlertMsg"), temperatureDefault);

    // Unchecking a line takes its editing away and blanks its description.
    ASSERT_TRUE(c.OpenAlertPage());
    list = c.Control(kAlertListControl);
    ClickLine(list, 0, true);
    EXPECT_EQ(Checked(list, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(c.Control(kActionsEditControl)));
    EXPECT_FALSE(IsWindowEnabled(c.Control(kRestoreDefaultControl)));
    EXPECT_EQ(Text(c.Control(kDescriptionControl)), "");
}

// Without the administrator check, or with "DisableAlertEdit" set, the page shows the settings
// and nothing that reaches it changes them: not the list, not a message sent to it from
// elsewhere, not OK. (The user here may write the registry, as the service's process can.)
TEST(AlertPage, WhoMayNotEditSeesTheSettingsButNothingChangesThem) {
    struct Case {
        const char* who;
        bool administrator;
        DWORD disableAlertEdit;
    } cases[] = {{"no administrator", false, 0}, {"DisableAlertEdit", true, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.who);
        Console c(Hardware{.temperature = true}, k.administrator);
        if (k.disableAlertEdit)
            nrvtest::WriteMachineDword(kParametersKeyPath, kDisableAlertEditValue,
                                       k.disableAlertEdit);
        StoreMask(0xFFFF);
        ASSERT_TRUE(c.OpenAlertPage());
        HWND list = c.Control(kAlertListControl);
        EXPECT_FALSE(IsWindowEnabled(c.SheetButton(kTestButtonControl)));
        EXPECT_FALSE(IsWindowEnabled(c.Control(kActionsEditControl)));
        EXPECT_FALSE(IsWindowEnabled(c.Control(kRestoreDefaultControl)));
        EXPECT_EQ(Text(c.Control(kDescriptionControl)), "");
        ClickLine(list, 0, true);
        EXPECT_EQ(Checked(list, 0), 1);
        // What a program could send the page's windows directly.
        c.AlertPage().SendMessage(WM_CHECKLIST_TOGGLED, 0, 0);
        c.AlertPage().SendMessage(WM_COMMAND, kRestoreDefaultControl, 0);
        SetWindowText(c.Control(kActionsEditControl), "outra coisa");
        c.Sheet()->SendMessage(WM_COMMAND, kTestButtonControl, 0);
        c.Sheet()->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(c.Sheet(), nullptr);
        EXPECT_EQ(StoredMask(), DwordValue(0xFFFF));
        EXPECT_EQ(StoredText("CPUThermalAlertMsg"), "<none>");
        EXPECT_EQ(StoredText(kAlertTitleValue), "<none>");
    }
}

// OK applies the pages whose windows were made: the alert page and the version page, made as
// the sheet opens, and a page the user visited; a page never shown is not applied (here the SNMP
// page, which would rewrite the trap configuration with its values renamed 0, 1, ...).
TEST(SettingsSheet, OkAppliesOnlyThePagesThatWereMade) {
    Console c(Hardware{.temperature = true});
    const std::string publicKey = std::string(kTrapConfigurationKey) + "\\public";
    nrvtest::WriteMachineValue(publicKey, "7", REG_SZ, {'1', '0', '.', '0', '.', '0', '.', '1', 0});
    ASSERT_TRUE(c.Open());
    Click(c.SheetButton(IDOK));
    EXPECT_EQ(StoredText("CPUThermalAlertMsg"), BuildDefaultSteps(3002, 3009));
    EXPECT_EQ(nrvtest::MachineValueNames(publicKey), std::vector<std::string>{"7"});

    ASSERT_TRUE(c.Open());
    c.Sheet()->SetActivePage(&c.Sheet()->m_snmpPage);
    Click(c.SheetButton(IDOK));
    EXPECT_EQ(nrvtest::MachineValueNames(publicKey), std::vector<std::string>{"0"});
}

TEST(SettingsSheet, HelpOpensTheTopicOfTheActivePage) {
    Console c(Hardware{});
    CAlertApp app;
    CSettingSheet* sheet = c.Open();
    ASSERT_TRUE(sheet);
    struct Case {
        CPropertyPage* page;
        DWORD topic;
    } cases[] = {{&sheet->m_alertPage, 65},
                 {&sheet->m_snmpPage, 68},
                 {&sheet->m_dmiPage, 69},
                 {&sheet->m_backupPage, 70},
                 {&sheet->m_versionPage, 71}};
    for (const Case& k : cases) {
        sheet->SetActivePage(k.page);
        Click(c.SheetButton(IDHELP));
        auto calls = nrv::RecordedHelpCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().command, static_cast<UINT>(HELP_CONTEXT));
        EXPECT_EQ(calls.back().data, k.topic);
    }
}

// The alert page as a person sees it: the types of the hardware found in black and checked, the
// others grey, the first line selected with its recommended actions.
TEST(AlertPage, Picture) {
    Console c(Hardware{.temperature = true});
    ASSERT_TRUE(c.OpenAlertPage());
    auto picture = nrv::RenderWindow(c.Sheet()->m_hWnd, true);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*picture, "settings_alert_page"));
}

// What a sample window showed.
struct Shown {
    std::string title, header, actions, asset;
    bool assetShown = false, countdownShown = false;
    std::unique_ptr<nrv::ImageSurface> picture;
};

// Clicks "Demo" and closes the sample window with its OK button, looking at it first.
Shown Demo(Console& c) {
    Shown shown;
    auto look = [&](HWND dialog) {
        shown.title = Text(dialog);
        shown.header = Text(GetDlgItem(dialog, 1100));
        shown.actions = Text(GetDlgItem(dialog, 1101));
        shown.asset = Text(GetDlgItem(dialog, 1102));
        shown.assetShown = IsWindowVisible(GetDlgItem(dialog, 1102));
        shown.countdownShown = IsWindowVisible(GetDlgItem(dialog, 1105));
        shown.picture = nrv::RenderWindow(dialog, true);
    };
    HWND list = c.Control(kAlertListControl);
    const auto line = static_cast<UINT>(SendMessage(list, LB_GETCURSEL, 0, 0));
    const std::string title = ComposeSampleAlert(5100 + line)->title;
    nrvtest::ScriptedClicks::Step close(title, IDOK);
    close.look = look;
    nrvtest::ScriptedClicks person({close});
    Click(c.SheetButton(kTestButtonControl));
    EXPECT_EQ(person.Done(), 1u) << title;
    return shown;
}

// "Demo" shows each type's window, modally, with the sample devices and the recommended actions
// as the page holds them; nothing of the page is saved by it.
TEST(SampleAlertPreview, DemoShowsEveryTypesWindowWithTheTextBeingEdited) {
    Console c(Hardware{.temperature = true, .batteryPcCardSystem = true});
    ASSERT_TRUE(c.OpenAlertPage());
    HWND list = c.Control(kAlertListControl);
    const std::set<UINT> pictured = {5100, 5101, 5106, 5114};
    for (const LocalAlertInfo& info : LocalAlertCatalogue()) {
        SCOPED_TRACE(info.titleId);
        ClickLine(list, static_cast<int>(info.titleId - 5100), false);
        const SampleAlertTexts expected = *ComposeSampleAlert(info.titleId);
        Shown shown = Demo(c);
        EXPECT_EQ(shown.title, expected.title);
        EXPECT_EQ(shown.header, expected.message);
        EXPECT_EQ(shown.actions, BuildDefaultSteps(info.firstStepId, info.lastStepId));
        EXPECT_EQ(shown.asset, expected.assetInfo);
        EXPECT_EQ(shown.assetShown, !expected.assetInfo.empty());
        EXPECT_FALSE(shown.countdownShown);  // not even for the critical PC Card type
        if (pictured.contains(info.titleId)) {
            ASSERT_TRUE(shown.picture);
            EXPECT_TRUE(nrvtest::MatchesScreenshot(*shown.picture,
                                                   "sample_alert_" + std::to_string(info.titleId)));
        }
    }
    // The typed text goes in unsaved; a grey type (no monitor here) is shown too.
    ClickLine(list, 6, false);
    TypeAtEnd(c.Control(kActionsEditControl), "Chame o suporte.");
    EXPECT_EQ(Demo(c).actions, BuildDefaultSteps(3502, 3504) + "Chame o suporte.");
    ClickLine(list, 4, false);
    EXPECT_EQ(Demo(c).title, ComposeSampleAlert(5104)->title);
    Click(c.SheetButton(IDCANCEL));
    EXPECT_EQ(StoredText("MemoryConfigChgMsg"), "<none>");
    // The sample was the newest alert window.
    EXPECT_EQ(StoredText(kAlertTitleValue), ComposeSampleAlert(5104)->title);
}

}  // namespace
