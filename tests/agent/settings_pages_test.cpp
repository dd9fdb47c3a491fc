// The settings console's SNMP, DMI, backup and version pages in a sheet, on machines whose
// SNMP agent, DMI service layer and backup software are there or not: what each page shows,
// what the SNMP page writes and restarts, its test trap on the wire, what an ordinary user may
// not do, and the pictures of the pages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "agent/alertui/app_string_format.h"
#include "agent/app/process_values.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/monitor/main_frame.h"
#include "agent/probes/backup_detection.h"
#include "agent/probes/platform_checks.h"
#include "agent/probes/process_lookup.h"
#include "agent/res/string_ids.h"
#include "agent/res/string_table.h"
#include "agent/settings/backup_page.h"
#include "agent/settings/dmi_page.h"
#include "agent/settings/setting_sheet.h"
#include "agent/settings/settings_messages.h"
#include "agent/settings/snmp_page.h"
#include "agent/settings/trap_dest_dialog.h"
#include "agent/settings/version_line.h"
#include "agent/settings/version_page.h"
#include "platform/include/cursors.h"
#include "platform/include/machine_time.h"
#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"
#include "platform/include/nrv/in_process_modules.h"
#include "platform/include/registry.h"
#include "platform/include/sync_objects.h"
#include "platform/machine/event_log_store.h"
#include "platform/machine/paths.h"
#include "platform/user32/remote/window_render.h"
#include "tests/agent/monitor_window_fixture.h"
#include "tests/agent/program_file.h"
#include "tests/agent/registry_values.h"
#include "tests/support/fake_dmi_layer.h"
#include "tests/support/framework_pump.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/scripted_clicks.h"
#include "tests/support/test_machine.h"
#include "tests/support/trap_receiver.h"
#include "tests/support/wait_until.h"

namespace {

const std::string kTraps = kTrapConfigurationKey;
const std::string kAgentParameters = "System\\CurrentControlSet\\Services\\NRVALERT\\Parameters";

// A sheet that keeps its standard buttons, as the settings console does, and notes what its
// pages tell it about the test button.
class CPagesSheet : public CPropertySheet {
public:
    CPagesSheet() : CPropertySheet(LoadAppString(IDS_SETTINGS_CAPTION).c_str()) {}
    BOOL OnInitDialog() override {
        DWORD saved = m_psh.dwFlags;
        m_psh.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
        BOOL result = CPropertySheet::OnInitDialog();
        m_psh.dwFlags = saved;
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SET_TEST_BUTTON) {
            testButton = {wParam, lParam};
            return 0;
        }
        return CPropertySheet::WindowProc(message, wParam, lParam);
    }
    std::pair<WPARAM, LPARAM> testButton{99, 99};
};

void Pump() {
    nrvtest::PumpFrameworkMessages();
}

void Click(HWND control) {
    PostMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    Pump();
}

std::string Text(const CWnd& page, int control) {
    return page.GetDlgItemText(control);
}

bool Enabled(const CWnd& page, int control) {
    return IsWindowEnabled(GetDlgItem(page.GetSafeHwnd(), control)) != FALSE;
}

std::string StatusText(UINT id, UINT name) {
    return FormatAppString(id, LoadAppString(name).c_str());
}

std::vector<BYTE> TextValue(const std::string& text) {
    return std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1);
}

// How often the control manager has told of the SNMP service starting or stopping.
std::size_t SnmpStateChanges() {
    std::size_t changes = 0;
    for (const auto& e : nrv::ReadEventLogEntries("System", 0, 10000))
        if (e.source == "Service Control Manager" && (e.eventId & 0xFFFF) == 7036 &&
            !e.strings.empty() && e.strings[0].find("SNMP") != std::string::npos)
            ++changes;
    return changes;
}

std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& notice : nrv::RecordedNotices())
        if (notice.kind == nrv::DesktopNotice::Kind::MessageBox) texts.push_back(notice.text);
    return texts;
}

// A booted Windows NT 4 machine, fast enough that the SNMP restart's one-second looks pass
// quickly, whose SNMP agent has the maker's extension and two communities.
class SnmpPage : public ::testing::Test {
protected:
    explicit SnmpPage(std::vector<std::string> extra = {}) {
        std::vector<std::string> init = {"--platform", "nt4", "--snmp-extension", "--time-scale",
                                         "20"};
        init.insert(init.end(), extra.begin(), extra.end());
        machine_ = std::make_unique<nrvtest::TestMachine>(init);
        ResetPlatformChecks();
        g_osVersion.dwPlatformId = 2;
        nrv::ClearRecordedNotices();
    }
    void SetUp() override {
        nrvtest::ChangeAsAdministrator([](nrv::RegistryChanges& changes) {
            changes.SetValue(HKEY_LOCAL_MACHINE, kTraps + "\\public",
                             {"1", REG_SZ, TextValue("10.0.0.1")});
            changes.SetValue(HKEY_LOCAL_MACHINE, kTraps + "\\public",
                             {"2", REG_SZ, TextValue("10.0.0.2")});
            changes.SetValue(HKEY_LOCAL_MACHINE, kTraps + "\\private",
                             {"1", REG_SZ, TextValue("10.0.0.9")});
        });
        ASSERT_EQ(machine_->Tool({"boot"}).exitCode, 0);
        // Asked as the machine's administrator: the agent's own probe needs full access.
        ASSERT_TRUE(nrvtest::WaitUntil([this] { return SnmpRunning(); }));
    }
    void TearDown() override { ResetPlatformChecks(); }
    bool SnmpRunning() const {
        return machine_->Tool({"sc", "query", "SNMP"}).out.find("RUNNING") != std::string::npos;
    }
    void Open() {
        sheet_.AddPage(&page_);
        ASSERT_TRUE(sheet_.Create());
        Pump();
    }
    CTreeCtrl& Tree() { return *static_cast<CTreeCtrl*>(CWnd::FromHandle(TreeWindow())); }
    HWND TreeWindow() { return GetDlgItem(page_.GetSafeHwnd(), IDC_TRAP_TREE); }
    // The root item named NAME, or its INDEX-th destination.
    HTREEITEM Item(const std::string& name, int index = -1) {
        CTreeCtrl& tree = Tree();
        for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
            if (tree.GetItemText(root) != name) continue;
            HTREEITEM item = index < 0 ? root : tree.GetChildItem(root);
            for (int i = 0; i < index && item; ++i) item = tree.GetNextSiblingItem(item);
            return item;
        }
        return nullptr;
    }
    void Select(HTREEITEM item) {
        ASSERT_TRUE(item);
        Tree().SelectItem(item);
        Pump();
    }
    std::vector<bool> Buttons() {
        return {Enabled(page_, IDC_ADD_DESTINATION), Enabled(page_, IDC_REMOVE_ITEM),
                Enabled(page_, IDC_EDIT_DESTINATION)};
    }
    void Apply() { Click(GetDlgItem(sheet_.GetSafeHwnd(), ID_APPLY_NOW)); }

    std::unique_ptr<nrvtest::TestMachine> machine_;
    // The page outlives the sheet's window, which tells its pages when it goes.
    CSettingSNMPPage page_;
    CPagesSheet sheet_;
};

const TrapConfiguration kSeeded = {{"private", {"10.0.0.9"}}, {"public", {"10.0.0.1", "10.0.0.2"}}};

TEST_F(SnmpPage, ShowsTheAgentAndTheCommunitiesAndOffersOnlyPublicsDestinations) {
    Open();
    EXPECT_EQ(Text(page_, IDC_SNMP_STATUS), StatusText(IDS_STATUS_ACTIVE_EXTENDED, IDS_SNMP));
    EXPECT_EQ(Text(page_, IDC_SNMP_NOTE), StatusText(IDS_STATUS_HELP_NOTE, IDS_SNMP));
    // Both communities; "public" in small letters is the public one, none is added.
    EXPECT_EQ(page_.TreeConfiguration(), kSeeded);
    EXPECT_TRUE(IsWindowEnabled(TreeWindow()));
    EXPECT_EQ(sheet_.testButton, (std::pair<WPARAM, LPARAM>{1, kTestButtonTest}));

    struct Case {
        const char* what;
        HTREEITEM item;
        std::vector<bool> buttons;  // add, remove, edit
    } cases[] = {
        {"the public community", Item("public"), {true, false, false}},
        {"a destination of public", Item("public", 1), {true, true, true}},
        {"the private community", Item("private"), {false, false, false}},
        {"a destination of private", Item("private", 0), {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.item);
        EXPECT_EQ(Buttons(), c.buttons);
    }
    // In place: a destination's label under any community; not a community with destinations.
    EXPECT_TRUE(Tree().EditLabel(Item("private", 0)));
    SendMessage(TreeWindow(), TVM_ENDEDITLABELNOW, TRUE, 0);
    EXPECT_FALSE(Tree().EditLabel(Item("public")));
}

TEST_F(SnmpPage, AddingEditingAndRemovingRewritesTheConfigurationAndRestartsTheAgent) {
    Open();
    Select(Item("public", 0));
    const std::string addTitle = FormatAppString(IDS_ADD_TRAP_TITLE, "public");
    const std::string editTitle = FormatAppString(IDS_EDIT_TRAP_TITLE, "public");
    {
        // Added after the selected destination, and selected.
        nrvtest::ScriptedClicks add({{addTitle, IDOK, IDC_TRAP_DESTINATION, "192.168.7.7"}});
        Click(GetDlgItem(page_.GetSafeHwnd(), IDC_ADD_DESTINATION));
        ASSERT_EQ(add.Done(), 1u);
    }
    EXPECT_EQ(Tree().GetSelectedItem(), Item("public", 1));
    {
        nrvtest::ScriptedClicks edit({{editTitle, IDOK, IDC_TRAP_DESTINATION, "host.example"}});
        Click(GetDlgItem(page_.GetSafeHwnd(), IDC_EDIT_DESTINATION));
        ASSERT_EQ(edit.Done(), 1u);
    }
    {
        // Cancel changes nothing.
        nrvtest::ScriptedClicks cancel({{editTitle, IDCANCEL, IDC_TRAP_DESTINATION, "x"}});
        Click(GetDlgItem(page_.GetSafeHwnd(), IDC_EDIT_DESTINATION));
        ASSERT_EQ(cancel.Done(), 1u);
    }
    Select(Item("public", 2));
    Click(GetDlgItem(page_.GetSafeHwnd(), IDC_REMOVE_ITEM));
    const TrapConfiguration edited = {{"private", {"10.0.0.9"}},
                                      {"public", {"10.0.0.1", "host.example"}}};
    ASSERT_EQ(page_.TreeConfiguration(), edited);
    // Nothing is written before Apply.
    TrapConfiguration stored;
    ASSERT_TRUE(ReadTrapConfiguration(stored));
    EXPECT_EQ(stored, kSeeded);

    const std::size_t before = SnmpStateChanges();
    Apply();
    ASSERT_TRUE(ReadTrapConfiguration(stored));
    EXPECT_EQ(stored, edited);
    EXPECT_EQ(nrvtest::MachineValueNames(kTraps + "\\public"),
              (std::vector<std::string>{"0", "1"}));
    // Stopped and started again, so that it reads them; the wait cursor is gone again.
    EXPECT_EQ(SnmpStateChanges(), before + 2);
    EXPECT_TRUE(SnmpRunning());
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    // An apply with nothing changed writes the same and leaves the agent running.
    Apply();
    EXPECT_EQ(SnmpStateChanges(), before + 2);
}

TEST_F(SnmpPage, ACommunityNameThatIsNoKeyIsNotTaken) {
    Open();
    Select(Item("public", 0));
    Click(GetDlgItem(page_.GetSafeHwnd(), IDC_REMOVE_ITEM));
    Select(Item("public", 0));
    Click(GetDlgItem(page_.GetSafeHwnd(), IDC_REMOVE_ITEM));
    // Now without destinations, "public" may be renamed in place, but not into another key.
    HWND edit = Tree().EditLabel(Item("public"));
    ASSERT_TRUE(edit);
    SetWindowText(edit, "..\\ExtensionAgents");
    SendMessage(TreeWindow(), TVM_ENDEDITLABELNOW, FALSE, 0);
    EXPECT_TRUE(Item("public"));
    edit = Tree().EditLabel(Item("public"));
    ASSERT_TRUE(edit);
    SetWindowText(edit, "Public");
    SendMessage(TreeWindow(), TVM_ENDEDITLABELNOW, FALSE, 0);
    EXPECT_TRUE(Item("Public"));
}

class OrdinaryUserSnmpPage : public SnmpPage {
protected:
    OrdinaryUserSnmpPage() : SnmpPage({"--no-admin", "--user", "ana"}) {}
};

TEST_F(OrdinaryUserSnmpPage, ShowsTheDestinationsAndChangesNothing) {
    Open();
    // An ordinary user is told the SNMP agent's state as it is: active, with the extension.
    EXPECT_EQ(page_.SnmpStatus(), 2);
    EXPECT_EQ(page_.TreeConfiguration(), kSeeded);
    EXPECT_FALSE(page_.EditingAllowed());
    EXPECT_EQ(sheet_.testButton, (std::pair<WPARAM, LPARAM>{0, kTestButtonTest}));
    for (HTREEITEM item : {Item("public"), Item("public", 0)}) {
        Select(item);
        EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
    }
    EXPECT_FALSE(Tree().EditLabel(Item("public", 0)));
    // Clicks on the disabled buttons, Apply: the registry keeps its values as they were.
    Click(GetDlgItem(page_.GetSafeHwnd(), IDC_REMOVE_ITEM));
    EXPECT_EQ(page_.TreeConfiguration(), kSeeded);
    const std::size_t before = SnmpStateChanges();
    page_.OnApply();
    EXPECT_EQ(nrvtest::MachineValueNames(kTraps + "\\public"),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(SnmpStateChanges(), before);
}

TEST_F(SnmpPage, ThePolicyValueLocksTheDestinationsForAnAdministratorToo) {
    nrvtest::WriteMachineDword(kAgentParameters, "DisableSnmpEdit", 1);
    Open();
    EXPECT_FALSE(page_.EditingAllowed());
    Select(Item("public", 0));
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(sheet_.testButton.first, 0u);
}

// The test trap on the wire: the page's new destination, written and the agent restarted, is
// where the machine's SNMP agent sends it.
class SnmpTestTrap : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = nrvtest::WhyNoTrapReceiver();
        if (!why.empty()) GTEST_SKIP() << why;
        receiver_ = std::make_unique<nrvtest::TrapReceiver>();
        machine_ = std::make_unique<nrvtest::TestMachine>(
            std::vector<std::string>{"--platform", "nt4", "--snmp-extension", "--time-scale", "20",
                                     "--trap-port", std::to_string(receiver_->Port())});
        ResetPlatformChecks();
        g_osVersion.dwPlatformId = 2;
        nrv::ClearRecordedNotices();
        ASSERT_EQ(machine_->Tool({"boot"}).exitCode, 0);
        ASSERT_TRUE(nrvtest::WaitUntil([] { return IsServiceRunning("SNMP"); }));
        sheet_.AddPage(&page_);
        ASSERT_TRUE(sheet_.Create());
        Pump();
    }
    void TearDown() override {
        if (sheet_.GetSafeHwnd()) sheet_.DestroyWindow();
        machine_.reset();
        receiver_.reset();
        ResetPlatformChecks();
    }
    void AddToPublic(const std::string& destination) {
        CTreeCtrl* tree = static_cast<CTreeCtrl*>(
            CWnd::FromHandle(GetDlgItem(page_.GetSafeHwnd(), IDC_TRAP_TREE)));
        tree->SelectItem(tree->GetRootItem());
        Pump();
        nrvtest::ScriptedClicks add({{FormatAppString(IDS_ADD_TRAP_TITLE, kPublicCommunity), IDOK,
                                      IDC_TRAP_DESTINATION, destination}});
        Click(GetDlgItem(page_.GetSafeHwnd(), IDC_ADD_DESTINATION));
        ASSERT_EQ(add.Done(), 1u);
    }

    std::unique_ptr<nrvtest::TrapReceiver> receiver_;
    std::unique_ptr<nrvtest::TestMachine> machine_;
    // The page outlives the sheet's window, which tells its pages when it goes.
    CSettingSNMPPage page_;
    CPagesSheet sheet_;
};

TEST_F(SnmpTestTrap, AnUnsavedDestinationIsSavedOnRequestAndGetsTheTrap) {
    // The machine starts with no community at all: the page offers "Public".
    EXPECT_EQ(page_.TreeConfiguration(), (TrapConfiguration{{"Public", {}}}));
    AddToPublic("127.0.0.1");
    EXPECT_EQ(sheet_.testButton, (std::pair<WPARAM, LPARAM>{1, kTestButtonTest}));

    // Asked first; Cancel sends nothing and saves nothing.
    nrv::AnswerNextMessageBox(IDCANCEL);
    page_.SendTestTrap();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LoadAppString(IDS_TEST_TRAP_SAVE_FIRST)});
    TrapConfiguration stored;
    ASSERT_TRUE(ReadTrapConfiguration(stored));
    EXPECT_TRUE(stored.empty());

    nrv::ClearRecordedNotices();
    nrv::AnswerNextMessageBox(IDOK);
    page_.SendTestTrap();
    ASSERT_TRUE(ReadTrapConfiguration(stored));
    EXPECT_EQ(stored, (TrapConfiguration{{"Public", {"127.0.0.1"}}}));
    auto trap = receiver_->NextTrap();
    ASSERT_TRUE(trap);
    EXPECT_NE(trap->find("community Public"), std::string::npos) << *trap;
    EXPECT_NE(trap->find("STRING: \"This is a test trap.\""), std::string::npos) << *trap;
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LoadAppString(IDS_TEST_TRAP_SAVE_FIRST),
                                                    LoadAppString(IDS_TEST_TRAP_SENT)}));
}

// The DMI page on a Windows 98 machine without a service layer, with one installed but not
// running (the machine not booted) and with one running.
TEST(DmiPage, ShowsTheServiceLayerInEachOfItsStates) {
    struct Case {
        const char* what;
        bool installed, booted;
        std::string status, description, version;
    } cases[] = {
        {"not installed", false, true, StatusText(IDS_STATUS_NOT_ACTIVE, IDS_DMI), "", ""},
        {"installed, stopped", true, false, StatusText(IDS_STATUS_NOT_ACTIVE, IDS_DMI), "", ""},
        {"running", true, true, StatusText(IDS_STATUS_ACTIVE_PLAIN, IDS_DMI),
         "Win32 DMI Service Layer", "DMI 2.0 Client Library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dir = nrvtest::MakeTempDir("nrv-pages-dmi");
        std::ofstream(dir / "dmi.json") << R"({"components": ["Sound"]})";
        std::vector<std::string> init = {"--platform", "win98", "--time-scale", "5"};
        if (c.installed) init.insert(init.end(), {"--dmi", (dir / "dmi.json").string()});
        nrvtest::TestMachine machine(init);
        ResetPlatformChecks();
        nrv::ClearRecordedNotices();
        if (c.booted) {
            ASSERT_EQ(machine.Tool({"boot"}).exitCode, 0);
            if (c.installed) {
                ASSERT_TRUE(nrvtest::WaitUntil([] { return IsProcessRunning("WIN32SL.EXE"); }));
            }
        }
        CSettingDMIPage page;
        CSettingVersionPage other;
        CPagesSheet sheet;
        sheet.AddPage(&page);
        sheet.AddPage(&other);
        ASSERT_TRUE(sheet.Create());
        // Empty until the detection, half a second after the page opened.
        EXPECT_EQ(Text(page, IDC_DMI_STATUS), "");
        EXPECT_EQ(sheet.testButton, (std::pair<WPARAM, LPARAM>{0, kTestButtonHidden}));
        ASSERT_TRUE(nrvtest::WaitUntil([&] {
            Pump();
            return !Text(page, IDC_DMI_STATUS).empty();
        }));
        EXPECT_EQ(Text(page, IDC_DMI_STATUS), c.status);
        EXPECT_EQ(Text(page, IDC_DMI_DESCRIPTION), c.description);
        EXPECT_EQ(Text(page, IDC_DMI_VERSION), c.version);
        EXPECT_EQ(Text(page, IDC_DMI_NOTE), StatusText(IDS_STATUS_HELP_NOTE, IDS_DMI));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});  // the timer was killed
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
        // Once per page window: the timer is gone, and coming back does not set it again.
        ASSERT_TRUE(sheet.SetActivePage(1));
        ASSERT_TRUE(sheet.SetActivePage(0));
        EXPECT_FALSE(KillTimer(page.GetSafeHwnd(), kDmiDetectionTimer));
        EXPECT_EQ(Text(page, IDC_DMI_STATUS), c.status);
        sheet.DestroyWindow();
        if (c.booted) machine.Tool({"shutdown"});
        ResetPlatformChecks();
        std::filesystem::remove_all(dir);
    }
}

// A management library over a service layer that answers each request late (900 ms of machine
// time after it was made) and whose component list never ends.
std::atomic<int> g_lateInvokes{0};
// The late answers on their way, joined before the test's machine goes.
std::mutex g_lateLock;
std::vector<std::thread> g_lateAnswers;

DWORD WINAPI LateDmiInvoke(void* commandBlock) {
    ++g_lateInvokes;
    static nrvtest::DmiCallback callback = nullptr;
    if (nrvtest::DmiCommandOf(commandBlock) == nrvtest::kDmiRegisterCommand) {
        callback = nrvtest::AnswerDmiRegistration(commandBlock);
        callback(commandBlock);
        return 0;
    }
    auto* b = static_cast<std::uint8_t*>(commandBlock);
    nrvtest::PutDmiWord(b + 40, 0);  // no components in this answer, and more to come
    nrvtest::PutDmiWord(b + 44, 1);
    std::lock_guard lock(g_lateLock);
    g_lateAnswers.emplace_back([commandBlock] {
        Sleep(900);
        callback(commandBlock);
    });
    return 0;
}

LRESULT CALLBACK Heard(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) *reinterpret_cast<bool*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)) = true;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Against such a layer the page's detection takes a few seconds in all (before: 256 late
// requests, 46 s here), on a thread of its own: the agent's thread goes on with its messages
// while it runs.
TEST(DmiPage, ASlowServiceLayerHoldsTheAgentsThreadNeverAndThePageOnlyAFewSeconds) {
    const auto dir = nrvtest::MakeTempDir("nrv-pages-dmi");
    std::ofstream(dir / "dmi.json") << R"({"components": ["Sound"]})";
    nrvtest::TestMachine machine(
        {"--platform", "win98", "--time-scale", "5", "--dmi", (dir / "dmi.json").string()});
    ResetPlatformChecks();
    ASSERT_EQ(machine.Tool({"boot"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([] { return IsProcessRunning("WIN32SL.EXE"); }));
    nrv::RegisterInProcessModule("DMIAPI32.DLL", {{"DmiInvoke", LateDmiInvoke}});
    WNDCLASS cls{};
    cls.lpfnWndProc = Heard;
    cls.lpszClassName = "NrvDmiPageNeighbour";
    RegisterClass(&cls);
    HWND neighbour =
        CreateWindowEx(0, cls.lpszClassName, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    bool heard = false;
    SetWindowLongPtr(neighbour, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&heard));

    g_lateInvokes = 0;
    CSettingDMIPage page;
    CPagesSheet sheet;
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        Pump();
        return g_lateInvokes > 2;
    }));
    PostMessage(neighbour, WM_USER, 0, 0);
    Pump();
    EXPECT_TRUE(heard) << "the agent's thread was held by the detection";
    EXPECT_EQ(Text(page, IDC_DMI_STATUS), "") << "the detection was over already";
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            Pump();
            return !Text(page, IDC_DMI_STATUS).empty();
        },
        std::chrono::seconds(30)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(Text(page, IDC_DMI_STATUS), StatusText(IDS_STATUS_ACTIVE_PLAIN, IDS_DMI));
    sheet.DestroyWindow();
    DestroyWindow(neighbour);
    {
        std::lock_guard lock(g_lateLock);
        for (auto& answer : g_lateAnswers) answer.join();
        g_lateAnswers.clear();
    }
    nrv::UnregisterInProcessModule("DMIAPI32.DLL");
    machine.Tool({"shutdown"});
    ResetPlatformChecks();
    std::filesystem::remove_all(dir);
}

TEST(BackupPage, TellsWhetherProactiveBackupSoftwareIsThere) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "present" : "absent");
        nrvtest::TestMachine machine({"--platform", "nt4"});
        ResetPlatformChecks();
        HANDLE mutex = nullptr;
        if (present) {
            nrvtest::WriteMachineDword(kArcServeSmartDriveKey, "Enable", 1);
            mutex = CreateMutex(nullptr, FALSE, "ASDM32Mutex");
        }
        CSettingBackupPage page;
        CPagesSheet sheet;
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create());
        EXPECT_EQ(Text(page, IDC_BACKUP_STATUS),
                  LoadAppString(present ? IDS_BACKUP_DETECTED : IDS_BACKUP_NOT_DETECTED));
        EXPECT_EQ(sheet.testButton, (std::pair<WPARAM, LPARAM>{0, kTestButtonHidden}));
        sheet.DestroyWindow();
        if (mutex) CloseHandle(mutex);
        ResetPlatformChecks();
    }
}

TEST(VersionPage, ShowsTheVersionLine) {
    nrvtest::TestMachine machine({"--platform", "nt4"});
    g_osVersion.dwPlatformId = 2;
    CSettingVersionPage page;
    CPagesSheet sheet;
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(Text(page, IDC_VERSION_LINE), BuildVersionLine(2));
    EXPECT_EQ(Text(page, IDC_VERSION_LINE).rfind(LoadAppString(IDS_VERSION_PAGE) + " 4.36  ", 0),
              0u);
    EXPECT_EQ(sheet.testButton, (std::pair<WPARAM, LPARAM>{0, kTestButtonHidden}));
}

// Every page as the settings console shows it, opened by the monitor window as the tray asks,
// on an NT 4 machine whose administrator is at it, with the SNMP agent and its extension, a
// running DMI service layer with the maker's component, no backup software and the program file
// dated 5 March 1999.
TEST(SettingsPagesPictures, EveryPageAsTheConsoleShowsIt) {
    const auto dir = nrvtest::MakeTempDir("nrv-pages-pictures");
    std::ofstream(dir / "dmi.json") << R"({"components": ["Norvel Instrumentation"]})";
    nrvtest::MonitorWindowSetup setup({"--platform", "nt4", "--snmp-extension", "--time-scale", "5",
                                       "--dmi", (dir / "dmi.json").string()});
    // The DMI detection waits on machine time for the service layer's answers, which come in
    // real time: the clock runs.
    ASSERT_EQ(setup.machine.Tool({"clock", "real"}).exitCode, 0);
    ResetPlatformChecks();
    HANDLE administrator = CreateMutex(nullptr, FALSE, "IsAdminMutex");
    nrvtest::WriteMachineValue(kTraps + "\\public", "0", REG_SZ, TextValue("10.0.0.1"));
    nrvtest::WriteMachineValue(kTraps + "\\private", "0", REG_SZ, TextValue("10.0.0.9"));
    nrvtest::PutProgramFile("C:\\WINNT\\SYSTEM32\\NRVALERT.EXE", 1999, 3, 5);
    ASSERT_EQ(setup.machine.Tool({"boot"}).exitCode, 0);
    for (const char* service : {"SNMP", "WIN32SL"}) {
        ASSERT_TRUE(nrvtest::WaitUntil([&] {
            return setup.machine.Tool({"sc", "query", service}).out.find("RUNNING") !=
                   std::string::npos;
        })) << service;
    }

    setup.frame->SendMessage(WM_COMMAND, 200, 0);  // "Propriedades"
    auto* sheet = static_cast<CSettingSheet*>(setup.frame->m_settingsSheet);
    ASSERT_TRUE(sheet);
    struct Shot {
        CPropertyPage* page;
        const char* name;
    } shots[] = {{&sheet->m_snmpPage, "settings_snmp_page"},
                 {&sheet->m_dmiPage, "settings_dmi_page"},
                 {&sheet->m_backupPage, "settings_backup_page"},
                 {&sheet->m_versionPage, "settings_version_page"}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        ASSERT_TRUE(sheet->SetActivePage(shot.page));
        Pump();
        if (shot.page == &sheet->m_dmiPage) {
            ASSERT_TRUE(nrvtest::WaitUntil([&] {
                Pump();
                return !Text(sheet->m_dmiPage, IDC_DMI_STATUS).empty();
            }));
        }
        auto picture = nrv::RenderWindow(sheet->GetSafeHwnd(), true);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(nrvtest::MatchesScreenshot(*picture, shot.name));
    }
    sheet->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(setup.frame->m_settingsSheet);
    CloseHandle(administrator);
    ResetPlatformChecks();
    std::filesystem::remove_all(dir);
}

}  // namespace
