// The settings console of a running agent, opened from its tray icon and used from outside as a
// person at the machine would: `nrvmachine tray dblclick`, `windows --tree`, `click`, `type`,
// `screenshot`, and the registry as `reg query` shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/drivers/image_surface.h"
#include "tests/support/hardware_description.h"
#include "tests/support/running_agent.h"
#include "tests/support/screenshot_check.h"

namespace {

using nlohmann::json;
using nrvtest::JsonLines;
using nrvtest::RunningAgent;
using nrvtest::TestMachine;

constexpr auto kPatience = nrvtest::kAgentPatience;
constexpr const char* kAgentKey = "HKLM\\System\\CurrentControlSet\\Services\\NRVALERT";
constexpr const char* kSheet = "Propriedades do Alerta";
// The first line's check box, from the line's top left.
constexpr const char* kCheckBox = "7,8";

// The visible top-level windows titled `title`, with their trees.
std::vector<json> Windows(const TestMachine& m, const std::string& title) {
    std::vector<json> found;
    for (const json& line : JsonLines(m.Tool({"windows", "--tree", "--json"}).out)) {
        const json& w = line["window"];
        if (w.value("text", "") == title && w.value("visible", false)) found.push_back(w);
    }
    return found;
}

// Control `id` anywhere in a window's tree, the one shown when several pages have it.
std::optional<json> Control(const json& window, int id) {
    std::optional<json> hidden;
    for (const json& child : window.value("children", json::array())) {
        if (child.value("id", 0) == id) {
            if (child.value("visible", false)) return child;
            hidden = child;
        }
        if (auto inner = Control(child, id); inner && inner->value("visible", false)) return inner;
    }
    return hidden;
}

std::optional<json> SheetControl(const TestMachine& m, int id) {
    auto sheets = Windows(m, kSheet);
    if (sheets.size() != 1) return std::nullopt;
    return Control(sheets[0], id);
}

// The value as `reg query` prints it: the text after its type.
std::string Registry(const TestMachine& m, const std::string& value) {
    std::string out = m.Tool({"reg", "query", kAgentKey, "/v", value}).out;
    for (const char* type : {"REG_DWORD    ", "REG_SZ    "}) {
        auto at = out.find(type);
        if (at == std::string::npos) continue;
        std::string text = out.substr(at + std::string(type).size());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
    return "<none>";
}

// A click on a control, or on its item `index` (a list's line, a tab), there at `at`.
void Click(const TestMachine& m, const std::string& window, int control, int index = -1,
           const char* at = nullptr) {
    std::vector<std::string> command = {"click", window, std::to_string(control)};
    if (index >= 0) command.insert(command.end(), {"--index", std::to_string(index)});
    if (at) command.insert(command.end(), {"--at", at});
    auto r = m.Tool(command);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

class SettingsConsole : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(NRV_PAYLOAD_DIR) / "NRVALERT.EXE"))
            GTEST_SKIP() << "the agent program NRVALERT.EXE is not built";
    }
    // Boots the machine (its administrator holds "IsAdminMutex"), starts the agent and opens the
    // console with a double click on the tray icon.
    void OpenConsole() {
        ASSERT_EQ(m->Tool({"boot"}).exitCode, 0);
        agent.emplace(*m);
        ASSERT_TRUE(agent->WaitForWindow());
        ASSERT_TRUE(nrvtest::WaitUntil(
            [&] { return m->Tool({"tray"}).out.find("Trelvane da Norvel") != std::string::npos; },
            kPatience));
        ASSERT_EQ(m->Tool({"tray", "dblclick", "128"}).exitCode, 0);
        ASSERT_TRUE(nrvtest::WaitUntil([&] { return Windows(*m, kSheet).size() == 1; }, kPatience));
    }
    void TearDown() override { agent.reset(); }

    std::optional<TestMachine> m;
    std::optional<RunningAgent> agent;
};

TEST_F(SettingsConsole, TheTrayOpensOneSheetAndItsAlertPageChangesTheSettings) {
    m.emplace(std::vector<std::string>{"--platform", "nt4"});
    OpenConsole();
    // It opens on the version page, the test button hidden; a second double click raises it.
    ASSERT_TRUE(SheetControl(*m, 1600));
    EXPECT_TRUE(SheetControl(*m, 1600)->value("visible", false));
    EXPECT_FALSE(SheetControl(*m, 1800)->value("visible", true));
    ASSERT_EQ(m->Tool({"tray", "dblclick", "128"}).exitCode, 0);
    // The agent has handled the second double click once a later request is answered.
    ASSERT_TRUE(SheetControl(*m, 1800));
    EXPECT_EQ(Windows(*m, kSheet).size(), 1u);

    // The alert tab shows "Demo".
    Click(*m, kSheet, 12320, 0);
    auto demo = SheetControl(*m, 1800);
    ASSERT_TRUE(demo);
    EXPECT_TRUE(demo->value("visible", false));
    EXPECT_TRUE(demo->value("enabled", false));
    EXPECT_EQ(demo->value("text", ""), "Demo");

    // A toggle of the system temperature line and Apply clear its bit in the registry.
    const std::string before = Registry(*m, "EnableLocalAlertMsgFlag");
    ASSERT_NE(before, "<none>");
    const unsigned long mask = std::stoul(before, nullptr, 16);
    ASSERT_TRUE(mask & 0x0002) << before;
    Click(*m, kSheet, 1201, 0, kCheckBox);
    Click(*m, kSheet, 12321);
    EXPECT_EQ(std::stoul(Registry(*m, "EnableLocalAlertMsgFlag"), nullptr, 16), mask & ~0x0002ul);

    // Text typed for the IDE line is saved by Apply; "Definir Padrão" and OK put the default back.
    Click(*m, kSheet, 1201, 1);
    const std::string ideDefault = SheetControl(*m, 1203)->value("text", "");
    ASSERT_EQ(m->Tool({"type", kSheet, "1203", "Ligue 555. "}).exitCode, 0);
    Click(*m, kSheet, 12321);
    // The click that typing begins with put the caret where it landed.
    EXPECT_NE(Registry(*m, "IDEDriveAlertMsg").find("Ligue 555. "), std::string::npos);
    Click(*m, kSheet, 1204);
    EXPECT_EQ(SheetControl(*m, 1203)->value("text", ""), ideDefault);

    // "Demo" shows the IDE type's sample window, modally over the sheet.
    Click(*m, kSheet, 1800);
    std::vector<json> samples;
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            for (const json& line : JsonLines(m->Tool({"windows", "--json"}).out))
                if (line.value("title", "").rfind("Demo - ", 0) == 0) samples.push_back(line);
            return !samples.empty();
        },
        kPatience));
    const std::string sample = samples[0]["title"];
    auto shot = std::filesystem::path(m->Root()) / "sample.png";
    ASSERT_EQ(m->Tool({"screenshot", sample, shot.string()}).exitCode, 0);
    auto image = nrv::ImageSurface::ReadPng(shot);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "sample_alert_5101"));
    Click(*m, sample, 1);

    // OK applies and closes; the next double click opens a fresh sheet.
    Click(*m, kSheet, 1);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return Windows(*m, kSheet).empty(); }, kPatience));
    EXPECT_EQ(Registry(*m, "IDEDriveAlertMsg").rfind("Ligue 555. ", 0), std::string::npos);
    ASSERT_EQ(m->Tool({"tray", "dblclick", "128"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return Windows(*m, kSheet).size() == 1; }, kPatience));
}

// On an NT machine whose user is not an administrator the page shows the settings, and neither
// the list, nor "Demo", nor OK changes them.
TEST_F(SettingsConsole, AnOrdinaryUserCannotChangeTheSettings) {
    m.emplace(std::vector<std::string>{"--platform", "nt4", "--no-admin"});
    OpenConsole();
    Click(*m, kSheet, 12320, 0);
    for (int id : {1800, 1203, 1204}) {
        auto control = SheetControl(*m, id);
        ASSERT_TRUE(control) << id;
        EXPECT_FALSE(control->value("enabled", true)) << id;
    }
    const std::string mask = Registry(*m, "EnableLocalAlertMsgFlag");
    Click(*m, kSheet, 1201, 0, kCheckBox);
    EXPECT_NE(m->Tool({"click", kSheet, "1800"}).exitCode, 0);  // a person cannot press it
    Click(*m, kSheet, 1);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return Windows(*m, kSheet).empty(); }, kPatience));
    EXPECT_EQ(Registry(*m, "EnableLocalAlertMsgFlag"), mask);
    EXPECT_EQ(Registry(*m, "CPUThermalAlertMsg"), "<none>");
}

// The shown dialog (not the sheet) that has control `id`: its title.
std::string DialogWith(const TestMachine& m, int id) {
    for (const json& line : JsonLines(m.Tool({"windows", "--tree", "--json"}).out)) {
        const json& w = line["window"];
        if (w.value("visible", false) && w.value("text", "") != kSheet && Control(w, id))
            return w.value("text", "");
    }
    return "";
}

// One trap destination dialog: waited for, the WAS it holds erased, TEXT typed, OK.
void EnterDestination(const TestMachine& m, const std::string& was, const std::string& text) {
    std::string dialog;
    ASSERT_TRUE(
        nrvtest::WaitUntil([&] { return !(dialog = DialogWith(m, 1700)).empty(); }, kPatience));
    Click(m, dialog, 1700);
    ASSERT_EQ(m.Tool({"key", dialog, "end"}).exitCode, 0);
    for (std::size_t i = 0; i < was.size(); ++i)
        ASSERT_EQ(m.Tool({"key", dialog, "backspace"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"type", dialog, "1700", text}).exitCode, 0);
    Click(m, dialog, 1);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return DialogWith(m, 1700).empty(); }, kPatience));
}

// The SNMP agent's start-up entries (1001) in the System log, which name how many trap
// destinations it read.
std::vector<std::string> SnmpStarts(const TestMachine& m) {
    std::vector<std::string> starts;
    for (const json& e : JsonLines(m.Tool({"events", "--source", "SNMP", "--json"}).out))
        if (e.value("code", 0) == 1001) starts.push_back(e.dump());
    return starts;
}

// The SNMP page on a running agent: a destination added to "public", changed, another
// removed; Apply rewrites the trap configuration, and the SNMP agent, restarted, reads it.
TEST_F(SettingsConsole, TheSnmpPageRewritesTheTrapDestinationsAndRestartsTheAgent) {
    m.emplace(std::vector<std::string>{"--platform", "nt4", "--snmp-extension"});
    const std::string publicKey =
        "HKLM\\System\\CurrentControlSet\\Services\\SNMP\\Parameters\\TrapConfiguration\\public";
    ASSERT_EQ(
        m->Tool({"reg", "add", publicKey, "/v", "7", "/t", "REG_SZ", "/d", "10.0.0.1"}).exitCode,
        0);
    OpenConsole();
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return SnmpStarts(*m).size() == 1; }, kPatience));
    Click(*m, kSheet, 12320, 1);  // the SNMP tab
    auto test = SheetControl(*m, 1800);
    ASSERT_TRUE(test);
    EXPECT_EQ(test->value("text", ""), "Teste");
    EXPECT_TRUE(test->value("enabled", false));

    // The tree's rows are 16 pixels high: "public", then its destination.
    Click(*m, kSheet, 1301, -1, "150,26");
    Click(*m, kSheet, 1302);
    EnterDestination(*m, "", "192.168.7.7");
    Click(*m, kSheet, 1304);  // the new destination is the selected one
    EnterDestination(*m, "192.168.7.7", "host.example");
    Click(*m, kSheet, 1301, -1, "150,26");
    Click(*m, kSheet, 1303);
    Click(*m, kSheet, 12321);  // Apply

    const std::string stored = m->Tool({"reg", "query", publicKey}).out;
    EXPECT_NE(stored.find("0    REG_SZ    host.example"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("10.0.0.1"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("    7    "), std::string::npos) << stored;
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return SnmpStarts(*m).size() == 2; }, kPatience));
    Click(*m, kSheet, 2);
}

// Whether the tree of destinations has its label edit open.
bool EditingLabel(const TestMachine& m) {
    auto tree = SheetControl(m, 1301);
    if (!tree) return false;
    for (const json& child : tree->value("children", json::array()))
        if (child.value("class", "") == "Edit" && child.value("visible", false)) return true;
    return false;
}

void Press(const TestMachine& m, const std::string& key) {
    auto r = m.Tool({"key", kSheet, key});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

// A destination is renamed in place, by F2 or by a click on its label once it is selected, and
// Apply writes the new name; Escape leaves the name as it was.
TEST_F(SettingsConsole, ADestinationRenamedInPlaceIsWrittenOnApply) {
    m.emplace(std::vector<std::string>{"--platform", "nt4", "--snmp-extension"});
    const std::string publicKey =
        "HKLM\\System\\CurrentControlSet\\Services\\SNMP\\Parameters\\TrapConfiguration\\public";
    ASSERT_EQ(
        m->Tool({"reg", "add", publicKey, "/v", "0", "/t", "REG_SZ", "/d", "10.0.0.1"}).exitCode,
        0);
    OpenConsole();
    Click(*m, kSheet, 12320, 1);  // the SNMP tab
    // The second row is the destination: a click on its label selects it, F2 edits it.
    Click(*m, kSheet, 1301, -1, "70,26");
    EXPECT_FALSE(EditingLabel(*m));
    Press(*m, "f2");
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return EditingLabel(*m); }, kPatience));
    for (const char* key : {"end", "backspace", "9", "enter"}) Press(*m, key);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return !EditingLabel(*m); }, kPatience));
    // A click on the selected label edits it once the double-click time has gone by.
    Click(*m, kSheet, 1301, -1, "70,26");
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return EditingLabel(*m); }, kPatience));
    for (const char* key : {"backspace", "escape"}) Press(*m, key);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return !EditingLabel(*m); }, kPatience));
    Click(*m, kSheet, 12321);  // Apply
    const std::string stored = m->Tool({"reg", "query", publicKey}).out;
    EXPECT_NE(stored.find("0    REG_SZ    10.0.0.9"), std::string::npos) << stored;
    Click(*m, kSheet, 2);
}

// The help window of the machine, as `windows --tree --json` reads it; null when it is not open.
json HelpWindow(const TestMachine& m) {
    auto windows = Windows(m, "Ajuda do Alerta Local");
    return windows.size() == 1 ? windows[0] : json();
}

// The sheet's Help button: the help broker, started with the machine, opens the help window at
// the open page's topic; `nrvmachine help` lists the request.
TEST_F(SettingsConsole, TheHelpButtonOpensThePagesTopic) {
    m.emplace(std::vector<std::string>{"--platform", "nt4", "--snmp-extension"});
    OpenConsole();
    Click(*m, kSheet, 12320, 1);  // the SNMP tab
    Click(*m, kSheet, 9);         // Ajuda
    json help;
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return !(help = HelpWindow(*m)).is_null(); }, kPatience));
    auto title = Control(help, 102);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->value("text", ""), "Página SNMP");
    auto text = Control(help, 101);
    ASSERT_TRUE(text);
    EXPECT_NE(text->value("text", "").find("F2"), std::string::npos) << *text;
    // Its links lead on: the settings sheet's topic.
    auto r = m->Tool({"click", "Ajuda do Alerta Local", "200"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Control(HelpWindow(*m), 102)->value("text", ""), "Propriedades do Alerta");
    const std::string requests = m->Tool({"help"}).out;
    EXPECT_NE(requests.find(" context 68 Trelv3.hlp"), std::string::npos) << requests;
    Click(*m, kSheet, 2);
}

// A portable lists fifteen alert types, more than the list shows: its last line cannot be
// clicked until the list is scrolled, then its check box toggles the PC Card critical bit.
TEST_F(SettingsConsole, APortablesLastAlertLineIsToggledByAClickOnceScrolledIntoView) {
    m.emplace(std::vector<std::string>{"--platform", "nt4"});
    nrvtest::WriteDescription(m->Root(), nrvtest::ExampleText("portable"));
    OpenConsole();
    Click(*m, kSheet, 12320, 0);
    const std::vector<std::string> lastLine = {"click", kSheet, "1201",   "--index",
                                               "14",    "--at", kCheckBox};
    auto r = m->Tool(lastLine);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("not in view"), std::string::npos) << r.err;
    const unsigned long before = std::stoul(Registry(*m, "EnableLocalAlertMsgFlag"), nullptr, 16);

    ASSERT_EQ(m->Tool({"wheel", kSheet, "1201", "-5"}).exitCode, 0);
    auto bar = SheetControl(*m, 1201)->value("vscroll", nlohmann::json::object());
    EXPECT_EQ(bar.value("max", 0), 14) << bar;
    EXPECT_EQ(bar.value("pos", -1) + bar.value("page", 0) - 1, 14) << bar;
    r = m->Tool(lastLine);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Click(*m, kSheet, 12321);
    EXPECT_EQ(std::stoul(Registry(*m, "EnableLocalAlertMsgFlag"), nullptr, 16), before ^ 0x8000ul);
}

}  // namespace

namespace {

constexpr const char* kTrapQuestion = "Simular Interrupção de Teste";

std::vector<json> TestTraps(const TestMachine& m) {
    std::vector<json> traps;
    for (const json& n : JsonLines(m.Tool({"notices", "--json"}).out))
        if (n.value("channel", "") == "snmp-test") traps.push_back(n);
    return traps;
}

// The last message box the machine shows, once it is up and waiting.
json WaitingBox(const TestMachine& m) {
    json box;
    nrvtest::WaitUntil(
        [&] {
            auto boxes = JsonLines(m.Tool({"messageboxes", "--json"}).out);
            if (boxes.empty() || boxes.back().value("state", "") != "waiting") return false;
            box = boxes.back();
            return true;
        },
        kPatience);
    return box;
}

// On a machine whose message boxes wait, the test trap's question is a window the person
// answers: Cancel sends nothing and saves nothing, OK saves, sends, and tells so in a box of its
// own; meanwhile the sheet that owns the box takes no input.
TEST_F(SettingsConsole, TheTestTrapsQuestionWaitsForItsAnswerAndCancelSendsNothing) {
    m.emplace(std::vector<std::string>{"--platform", "nt4", "--snmp-extension", "--message-boxes",
                                       "wait"});
    EXPECT_NE(m->Tool({"info"}).out.find("message box:  wait"), std::string::npos);
    const std::string publicKey =
        "HKLM\\System\\CurrentControlSet\\Services\\SNMP\\Parameters\\TrapConfiguration\\public";
    ASSERT_EQ(
        m->Tool({"reg", "add", publicKey, "/v", "0", "/t", "REG_SZ", "/d", "10.0.0.1"}).exitCode,
        0);
    OpenConsole();
    Click(*m, kSheet, 12320, 1);            // the SNMP tab
    Click(*m, kSheet, 1301, -1, "150,26");  // the destination of "public"
    Click(*m, kSheet, 1302);                // an unsaved change: a destination added
    EnterDestination(*m, "", "192.168.7.7");

    Click(*m, kSheet, 1800);  // "Teste"
    json box = WaitingBox(*m);
    ASSERT_EQ(box.value("caption", ""), kTrapQuestion) << box.dump();
    EXPECT_EQ(box["buttons"], json::array({"OK", "Cancelar"}));
    auto sheet = m->Tool({"click", kSheet, "1800"});
    EXPECT_NE(sheet.exitCode, 0);
    EXPECT_NE(sheet.err.find("is disabled: \"" + std::string(kTrapQuestion) + "\""),
              std::string::npos)
        << sheet.err;
    Click(*m, kTrapQuestion, 2);  // Cancelar
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return Windows(*m, kTrapQuestion).empty(); }, kPatience));
    json answered = JsonLines(m->Tool({"messageboxes", "--json"}).out).back();
    EXPECT_EQ(answered.value("answer", ""), "Cancelar");
    EXPECT_EQ(answered.value("answeredBy", ""), "click");
    EXPECT_TRUE(TestTraps(*m).empty());
    EXPECT_EQ(m->Tool({"reg", "query", publicKey}).out.find("192.168.7.7"), std::string::npos);

    // OK, by Enter: the configuration is saved, the trap sent, and the success shown.
    Click(*m, kSheet, 1800);
    ASSERT_EQ(WaitingBox(*m).value("caption", ""), kTrapQuestion);
    ASSERT_EQ(m->Tool({"key", kTrapQuestion, "enter"}).exitCode, 0);
    json success = WaitingBox(*m);
    EXPECT_EQ(success.value("text", ""), "A interrupção foi enviada com sucesso.");
    Click(*m, kTrapQuestion, 1);  // OK
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return TestTraps(*m).size() == 1; }, kPatience));
    EXPECT_NE(m->Tool({"reg", "query", publicKey}).out.find("192.168.7.7"), std::string::npos);
    auto boxes = JsonLines(m->Tool({"messageboxes", "--json"}).out);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].value("answeredBy", ""), "key");
    EXPECT_EQ(boxes[2].value("answer", ""), "OK");
    Click(*m, kSheet, 2);
}

}  // namespace
