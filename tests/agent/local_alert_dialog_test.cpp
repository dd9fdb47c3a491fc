// The local alert window: its texts and layout, its picture, printing, the diagnostics button,
// and the critical PC Card countdown that powers the card down through NRVPCCRD.DLL.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <regex>

#include "agent/alertui/local_alert_dialog.h"
#include "agent/config/alert_settings.h"
#include "agent/config/settings_keys.h"
#include "agent/res/string_ids.h"
#include "agent/res/string_table.h"
#include "platform/base/codepage.h"
#include "platform/include/message_box.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/include/registry.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/print_spool.h"
#include "platform/machine/shell_log.h"
#include "platform/user32/remote/window_render.h"
#include "tests/agent/fake_hardware_interface.h"
#include "tests/agent/registry_values.h"
#include "tests/support/hardware_description.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/scripted_clicks.h"
#include "tests/support/test_machine.h"

namespace {

const HINSTANCE kProgram = reinterpret_cast<HINSTANCE>(0x00400000);
// The system's texts are Windows-1252.
const std::string kTitleText = nrv::Utf8ToCp1252("Alerta de Disco Rígido");
const std::string kHeaderText = nrv::Utf8ToCp1252("A unidade C: prevê uma falha.");
const std::string kActionsText =
    nrv::Utf8ToCp1252("Ações recomendadas:\r\n\r\n1) Faça cópia.\r\n2) Ligue.");
const std::string kAssetText =
    nrv::Utf8ToCp1252("Modelo: XR-1\nNúmero de Série: 77\nCapacidade: 4110 MB");
const char* const kTitle = kTitleText.c_str();
const char* const kHeader = kHeaderText.c_str();
const char* const kActions = kActionsText.c_str();
const char* const kAsset = kAssetText.c_str();

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

int Height(const RECT& r) {
    return r.bottom - r.top;
}

std::string Text(HWND hwnd) {
    char text[1024] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// Template 101 as it is before the dialog's own layout: its window and control rectangles.
struct TemplateGeometry {
    RECT window{};
    RECT asset{};
    RECT logo{};
    RECT bar{};
};
TemplateGeometry PlainTemplate() {
    HWND plain = CreateDialogParam(kProgram, MAKEINTRESOURCE(kLocalAlertTemplate), nullptr,
                                   PlainDialogProc, 0);
    TemplateGeometry g{WindowRect(plain), WindowRect(GetDlgItem(plain, kAlertAssetControl)),
                       WindowRect(GetDlgItem(plain, kAlertLogoButton)),
                       WindowRect(GetDlgItem(plain, kAlertProgressBar))};
    DestroyWindow(plain);
    return g;
}

// A window that records the WM_POPUP_CLOSED messages it receives.
class PopupClosedRecorder {
public:
    PopupClosedRecorder() {
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "NrvPopupClosedRecorder";
        RegisterClass(&wc);
        hwnd_ = CreateWindowEx(0, "NrvPopupClosedRecorder", "recorder", WS_POPUP, 0, 0, 10, 10,
                               nullptr, nullptr, nullptr, nullptr);
        window_.Attach(hwnd_);
        Received().clear();
    }
    ~PopupClosedRecorder() {
        window_.Detach();
        DestroyWindow(hwnd_);
    }
    CWnd* Window() { return &window_; }
    static std::vector<std::pair<WPARAM, LPARAM>>& Received() {
        static std::vector<std::pair<WPARAM, LPARAM>> received;
        return received;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == 7008) Received().emplace_back(wParam, lParam);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    HWND hwnd_ = nullptr;
    CWnd window_;
};

class LocalAlertDialog : public ::testing::Test {
protected:
    void SetUp() override { nrv::ClearRecordedNotices(); }
    std::string StoredText(const char* name) {
        auto value = nrvtest::ReadMachineValue(kSettingsKeyPath, name);
        if (!value) return "(none)";
        return std::string(value->data.begin(), value->data.end()).c_str();
    }
    nrvtest::TestMachine machine;
    nrvtest::FakeHardwareInterface hardware;
};

// A sample dialog as the settings console shows one: modal, looked at and closed with OK.
class LookedAtDialog : public CLocalAlertDlg {
public:
    using CLocalAlertDlg::CLocalAlertDlg;
    void OnOK() override {
        HWND self = m_hWnd;
        window = WindowRect(self);
        for (int id : {kAlertHeaderControl, kAlertActionsControl, kAlertAssetControl})
            texts[id] = Text(GetDlgItem(id)->m_hWnd);
        caption = Text(self);
        asset = WindowRect(GetDlgItem(kAlertAssetControl)->m_hWnd);
        logo = WindowRect(GetDlgItem(kAlertLogoButton)->m_hWnd);
        assetVisible = ::IsWindowVisible(GetDlgItem(kAlertAssetControl)->m_hWnd) != FALSE;
        printEnabled = ::IsWindowEnabled(GetDlgItem(kAlertPrintButton)->m_hWnd) != FALSE;
        diagnosticsEnabled =
            ::IsWindowEnabled(GetDlgItem(kAlertDiagnosticsButton)->m_hWnd) != FALSE;
        topMost = (GetWindowLongPtr(self, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        picture = nrv::RenderWindow(self, true);
        CLocalAlertDlg::OnOK();
    }
    std::map<int, std::string> texts;
    std::string caption;
    RECT window{}, asset{}, logo{};
    bool assetVisible = false, printEnabled = false, diagnosticsEnabled = false, topMost = false;
    std::unique_ptr<nrv::ImageSurface> picture;
};

TEST_F(LocalAlertDialog, ASampleShowsItsFourTextsGrowsForTheAssetLinesAndClosesWithOk) {
    const TemplateGeometry plain = PlainTemplate();
    LookedAtDialog dialog(kTitle, kHeader, kActions, kAsset, nullptr);
    // Every dialog stores its texts as the newest alert's.
    EXPECT_EQ(StoredText(kAlertTitleValue), kTitle);
    EXPECT_EQ(StoredText(kAlertMessageValue), kHeader);
    EXPECT_EQ(StoredText(kAlertRecommendStepsValue), kActions);
    EXPECT_EQ(StoredText(kAlertAssetInfoValue), kAsset);

    nrvtest::ScriptedClicks person({{kTitle, IDOK}});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(person.Done(), 1u);
    EXPECT_EQ(dialog.caption, kTitle);
    EXPECT_EQ(dialog.texts[kAlertHeaderControl], kHeader);
    EXPECT_EQ(dialog.texts[kAlertActionsControl], kActions);
    EXPECT_EQ(dialog.texts[kAlertAssetControl], kAsset);

    // Three asset lines: the asset box three line heights taller, the logo as much lower, and
    // the room of the countdown controls (two lines and the bar) taken off the bottom.
    const int h = dialog.LineHeight();
    EXPECT_EQ(h, 13);  // 8-point MS Sans Serif at 96 pixels per inch
    EXPECT_EQ(Height(dialog.asset), Height(plain.asset) + 3 * h);
    EXPECT_EQ(dialog.logo.top - dialog.window.top, plain.logo.top - plain.window.top + 3 * h);
    EXPECT_EQ(Height(dialog.window), Height(plain.window) + 3 * h - 2 * h - Height(plain.bar));
    // Centred on the screen before the Diagnostics button widened it; top-most.
    EXPECT_EQ(dialog.window.left, (800 - (plain.window.right - plain.window.left)) / 2);
    EXPECT_TRUE(dialog.topMost);
    EXPECT_TRUE(dialog.assetVisible);
    EXPECT_TRUE(dialog.printEnabled);         // the machine has its printer
    EXPECT_FALSE(dialog.diagnosticsEnabled);  // and no web agent
    bool beeped = false;
    for (const auto& notice : nrv::RecordedNotices())
        beeped |= notice.kind == nrv::DesktopNotice::Kind::Beep && notice.type == 0x30;
    EXPECT_TRUE(beeped);
    ASSERT_TRUE(dialog.picture);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*dialog.picture, "local_alert_dialog"));
}

TEST_F(LocalAlertDialog, WithoutAssetLinesTheAssetBoxIsHiddenAndTheDialogShorter) {
    const TemplateGeometry plain = PlainTemplate();
    LookedAtDialog dialog(kTitle, kHeader, nullptr, nullptr, nullptr);
    nrvtest::ScriptedClicks person({{kTitle, IDOK}});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.assetVisible);
    EXPECT_EQ(dialog.texts[kAlertActionsControl], "");
    EXPECT_EQ(Height(dialog.window),
              Height(plain.window) - 2 * dialog.LineHeight() - Height(plain.bar));
    EXPECT_EQ(StoredText(kAlertAssetInfoValue), "");
}

TEST_F(LocalAlertDialog, CountLinesCountsTheLineFeeds) {
    EXPECT_EQ(CLocalAlertDlg::CountLines(""), 0);
    EXPECT_EQ(CLocalAlertDlg::CountLines("a"), 1);
    EXPECT_EQ(CLocalAlertDlg::CountLines("a\nb\n"), 3);
}

TEST_F(LocalAlertDialog, TheDiagnosticsButtonNeedsBothWebAgentAddresses) {
    const char* keys[] = {"Software\\Norvel\\Norvel Web Snapin\\NrvDfwWebAgent",
                          "Software\\Norvel\\Norvel Web Snapin\\NrvDmiWebMgmt"};
    auto url = [](const char* text) {
        return std::vector<BYTE>(text, text + std::strlen(text) + 1);
    };
    EXPECT_FALSE(CLocalAlertDlg::IsWebAgentInstalled());
    nrvtest::WriteMachineValue(keys[0], "URL", REG_SZ, url("http://localhost:2301/"));
    EXPECT_FALSE(CLocalAlertDlg::IsWebAgentInstalled());
    nrvtest::WriteMachineValue(keys[1], "URL", REG_SZ, url(""));
    EXPECT_FALSE(CLocalAlertDlg::IsWebAgentInstalled());
    nrvtest::WriteMachineValue(keys[1], "URL", REG_SZ, url("http://localhost:2301/DMIAGENT/"));
    EXPECT_TRUE(CLocalAlertDlg::IsWebAgentInstalled());

    // Diagnóstico... opens the web agent's page and closes the dialog as OK does.
    LookedAtDialog dialog(kTitle, kHeader, kActions, kAsset, nullptr);
    nrvtest::ScriptedClicks person({{kTitle, kAlertDiagnosticsButton}});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const auto opened = nrv::ReadShellRequests(0, 10);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].operation, "open");
    EXPECT_EQ(opened[0].file, "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM");
}

TEST_F(LocalAlertDialog, TheDiagnosticsPageIsAtThePortTheWebAgentRegistered) {
    const char* key = "Software\\Norvel\\Norvel Web Snapin\\NrvDmiWebMgmt";
    struct Case {
        const char* url;
        const char* page;
    } cases[] = {
        {"http://localhost:8080/DMIAGENT/", "http://localhost:8080/DMIAGENT/ALRTDIAG.HTM"},
        {"http://pc:19001", "http://localhost:19001/DMIAGENT/ALRTDIAG.HTM"},
        {"http://localhost/DMIAGENT/", "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM"},
        {"http://localhost:x1/", "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM"},
        {"nonsense", "http://localhost:2301/DMIAGENT/ALRTDIAG.HTM"},
    };
    for (const Case& c : cases) {
        nrvtest::WriteMachineValue(key, "URL", REG_SZ,
                                   std::vector<BYTE>(c.url, c.url + std::strlen(c.url) + 1));
        EXPECT_EQ(CLocalAlertDlg::DiagnosticsPageUrl(), c.page) << c.url;
    }
}

// Words of a text, blanks of any kind counted alike.
std::string Words(const std::string& text) {
    std::string words = std::regex_replace(text, std::regex("[ \t\r\n\f]+"), " ");
    if (!words.empty() && words.back() == ' ') words.pop_back();
    return words;
}

std::string PdfText(const std::filesystem::path& pdf) {
    auto r = nrvtest::RunProgram({"/usr/bin/pdftotext", pdf.string(), "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

TEST_F(LocalAlertDialog, ImprimirPrintsTheFourTextsOnOnePageOfTheChosenPrinter) {
    LookedAtDialog dialog(kTitle, kHeader, kActions, kAsset, nullptr);
    nrvtest::ScriptedClicks person(
        {{kTitle, kAlertPrintButton}, {"Imprimir", IDOK}, {kTitle, IDOK}});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(person.Done(), 3u);
    const auto jobs = nrv::ReadPrintJobs(0, 10);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Impressora");
    EXPECT_EQ(jobs[0].document, "");
    EXPECT_EQ(jobs[0].pages, 1);
    EXPECT_EQ(Words(PdfText(jobs[0].file)),
              Words(std::string(nrv::Cp1252ToUtf8(dialog.PrintedText()))));
    EXPECT_EQ(dialog.PrintedText(),
              std::string(kTitle) + "\n\n" + kHeader + "\n\n" + kActions + "\n\n" + kAsset);
}

TEST_F(LocalAlertDialog, CancellingThePrintDialogPrintsNothing) {
    LookedAtDialog dialog(kTitle, kHeader, kActions, kAsset, nullptr);
    nrvtest::ScriptedClicks person(
        {{kTitle, kAlertPrintButton}, {"Imprimir", IDCANCEL}, {kTitle, IDOK}});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(person.Done(), 3u);
    EXPECT_TRUE(nrv::ReadPrintJobs(0, 10).empty());
}

TEST_F(LocalAlertDialog, WithoutAPrinterImprimirIsDisabled) {
    nrvtest::TestMachine bare({"--no-printer"});
    LookedAtDialog dialog(kTitle, kHeader, kActions, kAsset, nullptr);
    nrvtest::ScriptedClicks person({{kTitle, IDOK}});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.printEnabled);
}

// The critical PC Card window on a portable whose slot 0 holds a card, on a virtual clock.
class CardCountdown : public LocalAlertDialog {
protected:
    void SetUp() override {
        LocalAlertDialog::SetUp();
        nrvtest::WriteDescription(machine.Root(), nrvtest::ExampleText("portable"));
        nrv::MakeMachineClockVirtual(978307200LL * 1000000);
    }
    void TearDown() override { CLocalAlertDlg::DestroyOpenModeless(); }
    nlohmann::json Slot(int slot) const {
        return nlohmann::json::parse(
                   nrvtest::ReadFileText(nrvtest::DescriptionFile(machine.Root())))
            .at("pcCardSlots")
            .at(slot);
    }
    void SetSlot(int slot, const char* field, const nlohmann::json& value) {
        auto description =
            nlohmann::json::parse(nrvtest::ReadFileText(nrvtest::DescriptionFile(machine.Root())));
        description["pcCardSlots"][slot][field] = value;
        nrvtest::WriteDescription(machine.Root(), description.dump());
    }
    // The open window (there is one) and what its countdown controls show.
    HWND Window() const {
        EXPECT_EQ(CLocalAlertDlg::OpenModelessCount(), 1u);
        return FindShown(kTitle);
    }
    static HWND FindShown(const char* title) {
        struct Search {
            const char* title;
            HWND found;
        } s{title, nullptr};
        EnumWindows(
            [](HWND hwnd, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                if (Text(hwnd) == s->title && IsWindowVisible(hwnd)) s->found = hwnd;
                return s->found == nullptr;
            },
            reinterpret_cast<LPARAM>(&s));
        return s.found;
    }
    std::string Countdown() const { return Text(GetDlgItem(Window(), kAlertCountdownText)); }
    bool Shown(int id) const { return IsWindowVisible(GetDlgItem(Window(), id)) != FALSE; }
    int Progress() const {
        return static_cast<int>(
            SendMessage(GetDlgItem(Window(), kAlertProgressBar), PBM_GETPOS, 0, 0));
    }
    void Open() {
        auto* dialog = new CLocalAlertDlg(kTitle, kHeader, kActions, kAsset, recorder.Window());
        ASSERT_TRUE(dialog->CreateModeless(kDialogPcCardCritical, 0x100));  // slot 0
        ASSERT_TRUE(Window());
    }
    std::string Seconds(int n) const {
        return FormatSeconds(LoadAppString(IDS_PCCARD_POWER_COUNTDOWN), n);
    }
    static std::string FormatSeconds(const std::string& format, int n) {
        char text[128];
        std::snprintf(text, sizeof text, format.c_str(), n);
        return text;
    }
    PopupClosedRecorder recorder;
};

TEST_F(CardCountdown, CountsDownByTheClockThenPowersTheCardOffAndSaysSo) {
    Open();
    EXPECT_EQ(Countdown(), Seconds(120));
    EXPECT_TRUE(Shown(kAlertProgressBar));
    EXPECT_TRUE(Shown(kAlertCountdownText));
    EXPECT_FALSE(Shown(kAlertCardOffText));
    nrv::AdvanceClock(30000);
    EXPECT_EQ(Countdown(), Seconds(90));
    EXPECT_EQ(Progress(), 30);
    EXPECT_EQ(Slot(0).value("power", "on"), "on");
    nrv::AdvanceClock(89000);
    EXPECT_EQ(Countdown(), Seconds(1));
    EXPECT_EQ(Slot(0).value("power", "on"), "on");
    nrv::AdvanceClock(1000);
    EXPECT_EQ(Countdown(), Seconds(0));
    EXPECT_EQ(Slot(0).at("power"), "off");
    EXPECT_FALSE(Shown(kAlertProgressBar));
    EXPECT_TRUE(Shown(kAlertCardOffText));
    EXPECT_EQ(Text(GetDlgItem(Window(), kAlertCardOffText)), LoadAppString(IDS_PCCARD_POWERED_OFF));
    // The countdown is over; the window stays until it is closed, and closing powers the card
    // down again.
    nrv::AdvanceClock(60000);
    EXPECT_EQ(Countdown(), Seconds(0));
    SetSlot(0, "power", "on");
    SendMessage(Window(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Slot(0).at("power"), "off");
    EXPECT_EQ(CLocalAlertDlg::OpenModelessCount(), 0u);
    EXPECT_EQ(PopupClosedRecorder::Received(),
              (std::vector<std::pair<WPARAM, LPARAM>>{{kDialogPcCardCritical, 0x100}}));
}

TEST_F(CardCountdown, ClosingBeforeTheEndPowersTheCardOffAtOnce) {
    Open();
    nrv::AdvanceClock(30000);
    EXPECT_EQ(Slot(0).value("power", "on"), "on");
    SendMessage(Window(), WM_COMMAND, IDCANCEL, 0);  // Escape, the close box
    EXPECT_EQ(Slot(0).at("power"), "off");
    EXPECT_EQ(PopupClosedRecorder::Received(),
              (std::vector<std::pair<WPARAM, LPARAM>>{{kDialogPcCardCritical, 0x100}}));
    EXPECT_EQ(CLocalAlertDlg::OpenModelessCount(), 0u);
    nrv::AdvanceClock(120000);  // no timer of the closed window fires
}

TEST_F(CardCountdown, ACardThatDoesNotPowerDownIsReported) {
    SetSlot(0, "powerResult", 31);
    Open();
    nrv::AdvanceClock(120000);
    EXPECT_EQ(Slot(0).value("power", "on"), "on");
    EXPECT_TRUE(Shown(kAlertCardOffText));
    EXPECT_EQ(Text(GetDlgItem(Window(), kAlertCardOffText)),
              LoadAppString(IDS_PCCARD_NOT_POWERED_OFF));
}

TEST_F(CardCountdown, OtherKindsRunNoCountdownAndReportTheirClosing) {
    auto* dialog = new CLocalAlertDlg(kTitle, kHeader, kActions, kAsset, recorder.Window());
    ASSERT_TRUE(dialog->CreateModeless(kDialogBattery, 2));
    EXPECT_FALSE(Shown(kAlertProgressBar));
    EXPECT_FALSE(Shown(kAlertCountdownText));
    nrv::AdvanceClock(130000);
    EXPECT_EQ(Slot(0).value("power", "on"), "on");
    SendMessage(Window(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(PopupClosedRecorder::Received(),
              (std::vector<std::pair<WPARAM, LPARAM>>{{kDialogBattery, 2}}));
    EXPECT_EQ(CLocalAlertDlg::OpenModelessCount(), 0u);
}

}  // namespace
