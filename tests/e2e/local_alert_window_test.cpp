// The local alert window of a running agent, seen and answered from outside as a person at the
// machine would: through `nrvmachine windows --tree`, `screenshot` and `click`.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "platform/drivers/image_surface.h"
#include "tests/support/running_agent.h"
#include "tests/support/screenshot_check.h"

namespace {

using nlohmann::json;
using nrvtest::JsonLines;
using nrvtest::RunningAgent;
using nrvtest::TestMachine;

constexpr auto kPatience = nrvtest::kAgentPatience;
constexpr const char* kAgentKey = "HKLM\\System\\CurrentControlSet\\Services\\NRVALERT";

// A string of the agent's table, in UTF-8, with its escapes undone.
std::string AgentString(const TestMachine& m, int id) {
    std::string line = m.Tool({"strings", std::to_string(id)}).out;
    std::string text = line.substr(line.find('\t') + 1);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    text = std::regex_replace(text, std::regex(R"(\\r)"), "\r");
    text = std::regex_replace(text, std::regex(R"(\\n)"), "\n");
    return text;
}

// The top-level windows of the machine that are local alert windows (a dialog with the asset
// information control), as `windows --tree --json` reads them.
std::vector<json> AlertWindows(const TestMachine& m) {
    std::vector<json> found;
    for (const json& line : JsonLines(m.Tool({"windows", "--tree", "--json"}).out)) {
        const json& w = line["window"];
        if (w.value("class", "") != "#32770" || !w.value("visible", false)) continue;
        for (const json& child : w.value("children", json::array()))
            if (child.value("id", 0) == 1102) found.push_back(w);
    }
    return found;
}

const json* Control(const json& window, int id) {
    for (const json& child : window["children"])
        if (child.value("id", 0) == id) return &child;
    return nullptr;
}

std::string Handle(const json& window) {
    return std::to_string(window["hwnd"].get<unsigned long long>());
}

std::string Words(const std::string& text) {
    std::string words = std::regex_replace(text, std::regex("[ \t\r\n\f]+"), " ");
    while (!words.empty() && words.back() == ' ') words.pop_back();
    while (!words.empty() && words.front() == ' ') words.erase(words.begin());
    return words;
}

class LocalAlertWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(NRV_PAYLOAD_DIR) / "NRVALERT.EXE"))
            GTEST_SKIP() << "the agent program NRVALERT.EXE is not built";
        ASSERT_EQ(m.Tool({"clock", "virtual", "978307200"}).exitCode, 0);
        ASSERT_EQ(m.Tool({"reg", "add", kAgentKey, "/v", "DrivePollFreq", "/t", "REG_DWORD", "/d",
                          "1", "/f"})
                      .exitCode,
                  0);
    }
    bool WaitForWindows(std::size_t count) {
        return nrvtest::WaitUntil([&] { return AlertWindows(m).size() == count; }, kPatience);
    }
    void Advance(int seconds) {
        ASSERT_EQ(m.Tool({"clock", "advance", std::to_string(seconds)}).exitCode, 0);
    }
    // The running agent's window for a critical system temperature, by handle.
    std::string CriticalTemperatureWindow(RunningAgent& agent) {
        EXPECT_TRUE(agent.WaitForWindow()) << agent.Err();
        Advance(60);
        EXPECT_EQ(m.Tool({"hw", "set", "temperature/status", "critical"}).exitCode, 0);
        Advance(60);
        EXPECT_TRUE(WaitForWindows(1)) << agent.Err();
        auto windows = AlertWindows(m);
        return windows.empty() ? "" : Handle(windows[0]);
    }
    TestMachine m;
};

TEST_F(LocalAlertWindow, AFailingDriveOpensItsWindowWhichPrintsAndClosesWithOk) {
    RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    Advance(180);  // the first IDE polls find the drives healthy
    ASSERT_EQ(m.Tool({"hw", "set", "ide/0/status", "failure-predicted"}).exitCode, 0);
    Advance(60);
    ASSERT_TRUE(WaitForWindows(1)) << agent.Err();
    const json window = AlertWindows(m)[0];

    EXPECT_EQ(window["text"], AgentString(m, 3100));
    const std::string header = Control(window, 1100)->value("text", "");
    EXPECT_EQ(header, std::regex_replace(AgentString(m, 3101), std::regex("%s"), "C:D:"));
    const std::string actions = Control(window, 1101)->value("text", "");
    EXPECT_EQ(actions.rfind(AgentString(m, 3102), 0), 0u) << actions;
    EXPECT_NE(actions.find("1) " + AgentString(m, 3103)), std::string::npos) << actions;
    EXPECT_NE(actions.find("3) " + AgentString(m, 3105)), std::string::npos) << actions;
    const std::string asset = Control(window, 1102)->value("text", "");
    const auto lines = std::count(asset.begin(), asset.end(), '\n') + 1;
    EXPECT_EQ(lines, 7) << asset;
    EXPECT_EQ(
        asset.rfind(std::regex_replace(AgentString(m, 3106), std::regex("%d-%u"), "1736-"), 0), 0u)
        << asset;
    EXPECT_TRUE(Control(window, 1103)->value("enabled", false));  // the machine's printer
    EXPECT_FALSE(Control(window, 1108)->value("enabled", true));  // no web agent

    const auto picture = m.Root() / "alert.png";
    ASSERT_EQ(m.Tool({"screenshot", Handle(window), picture.string()}).exitCode, 0);
    auto image = nrv::ImageSurface::ReadPng(picture);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "local_alert_drive"));

    // Imprimir asks for the printer, then the page holds the four texts in order.
    ASSERT_EQ(m.Tool({"click", Handle(window), "1103"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return m.Tool({"windows"}).out.find("\"Imprimir\"") != std::string::npos; },
        kPatience));
    ASSERT_EQ(m.Tool({"click", "Imprimir", "1"}).exitCode, 0);
    std::vector<json> jobs;
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            return !(jobs = JsonLines(m.Tool({"printer", "jobs", "--json"}).out)).empty();
        },
        kPatience));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]["pages"], 1);
    const auto text = nrvtest::RunProgram({"/usr/bin/pdftotext", jobs[0]["file"], "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(Words(text.out),
              Words(AgentString(m, 3100) + " " + header + " " + actions + " " + asset));

    // OK closes it.
    ASSERT_EQ(m.Tool({"click", Handle(window), "1"}).exitCode, 0);
    EXPECT_TRUE(WaitForWindows(0));
}

TEST_F(LocalAlertWindow, ATemperatureWindowStaysAloneUntilClosedAndShowsTheUsersOwnActions) {
    ASSERT_EQ(m.Tool({"reg", "add", kAgentKey, "/v", "CPUThermalAlertMsg", "/t", "REG_SZ", "/d",
                      "Desligue o computador.", "/f"})
                  .exitCode,
              0);
    RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    auto temperature = [&](const char* status) {
        ASSERT_EQ(m.Tool({"hw", "set", "temperature/status", status}).exitCode, 0);
        Advance(60);  // one temperature poll
    };
    Advance(60);  // the temperature probe and first poll
    temperature("critical");
    ASSERT_TRUE(WaitForWindows(1)) << agent.Err();
    const json window = AlertWindows(m)[0];
    EXPECT_EQ(window["text"], AgentString(m, 3000));
    EXPECT_EQ(Control(window, 1101)->value("text", ""), "Desligue o computador.");
    EXPECT_FALSE(Control(window, 1102)->value("visible", true));  // no asset information

    // Back to normal and critical again while the window is open: no second window.
    temperature("normal");
    temperature("critical");
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            return JsonLines(m.Tool({"events", "--source", "NRVALERT", "--json"}).out).size() >= 3;
        },
        kPatience));
    EXPECT_EQ(AlertWindows(m).size(), 1u);

    ASSERT_EQ(m.Tool({"click", Handle(window), "1"}).exitCode, 0);
    ASSERT_TRUE(WaitForWindows(0));
    temperature("normal");
    temperature("critical");
    EXPECT_TRUE(WaitForWindows(1)) << agent.Err();
}

// The recommended actions of the temperature window are longer than their box: its last step
// comes into view by the mouse wheel, and by the keys once the box has the focus.
TEST_F(LocalAlertWindow, TheTemperatureWindowsLastStepIsReachedByTheWheelAndByTheKeys) {
    RunningAgent agent(m);
    std::string window;
    ASSERT_NO_FATAL_FAILURE(window = CriticalTemperatureWindow(agent));
    ASSERT_FALSE(window.empty());
    auto bar = [&] {
        return (*Control(AlertWindows(m).at(0), 1101)).value("vscroll", json::object());
    };
    auto atEnd = [&] {
        json b = bar();
        return b.value("pos", -1) + b.value("page", 0) - 1 == b.value("max", -2);
    };
    const std::string actions = Control(AlertWindows(m)[0], 1101)->value("text", "");
    ASSERT_NE(actions.find("7) " + AgentString(m, 3009)), std::string::npos) << actions;
    ASSERT_EQ(bar().value("pos", -1), 0) << bar();
    ASSERT_FALSE(atEnd()) << bar();  // step 7 lies below the box

    ASSERT_EQ(m.Tool({"wheel", window, "1101", "-5"}).exitCode, 0);
    EXPECT_TRUE(atEnd()) << bar();
    ASSERT_EQ(m.Tool({"wheel", window, "1101", "5"}).exitCode, 0);
    EXPECT_EQ(bar().value("pos", -1), 0) << bar();

    // A click gives the read-only box the focus and its caret; Ctrl+End goes to the last step.
    ASSERT_EQ(m.Tool({"click", window, "1101", "--at", "5,5"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"key", window, "ctrl+end"}).exitCode, 0);
    EXPECT_TRUE(atEnd()) << bar();
    ASSERT_EQ(m.Tool({"key", window, "ctrl+home"}).exitCode, 0);
    EXPECT_EQ(bar().value("pos", -1), 0) << bar();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(m.Tool({"key", window, "pgdn"}).exitCode, 0);
    EXPECT_TRUE(atEnd()) << bar();
}

// Two copies asked for in the print dialog come out as two pages, each with the text one inch
// (72 points) from the sheet's left and top edges, as the window asks for a one-inch margin.
TEST_F(LocalAlertWindow, TwoCopiesPrintAsTwoPagesWithTheOneInchMargin) {
    RunningAgent agent(m);
    std::string window;
    ASSERT_NO_FATAL_FAILURE(window = CriticalTemperatureWindow(agent));
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(m.Tool({"click", window, "1103"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return m.Tool({"windows"}).out.find("\"Imprimir\"") != std::string::npos; },
        kPatience));
    const auto picture = m.Root() / "print.png";
    ASSERT_EQ(m.Tool({"screenshot", "Imprimir", picture.string()}).exitCode, 0);
    auto image = nrv::ImageSurface::ReadPng(picture);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "print_dialog"));
    // The copies: the caret after the 1, which goes, and a 2 in its place.
    ASSERT_EQ(m.Tool({"click", "Imprimir", "1154", "--at", "40,5"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"key", "Imprimir", "backspace"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"key", "Imprimir", "2"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"click", "Imprimir", "1"}).exitCode, 0);
    std::vector<json> jobs;
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            return !(jobs = JsonLines(m.Tool({"printer", "jobs", "--json"}).out)).empty();
        },
        kPatience));
    EXPECT_EQ(jobs[0]["pages"], 2);
    const auto boxes = nrvtest::RunProgram(
        {"/usr/bin/pdftotext", "-bbox", jobs[0]["file"].get<std::string>(), "-"});
    ASSERT_EQ(boxes.exitCode, 0) << boxes.err;
    std::smatch word;
    const std::regex pageTag("<page ");
    ASSERT_EQ(std::distance(std::sregex_iterator(boxes.out.begin(), boxes.out.end(), pageTag),
                            std::sregex_iterator()),
              2)
        << boxes.out;
    ASSERT_TRUE(std::regex_search(boxes.out, word,
                                  std::regex(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)")re")))
        << boxes.out;
    EXPECT_NEAR(std::stod(word[1]), 72.0, 0.5);  // the first word's left edge: one inch in
    EXPECT_GE(std::stod(word[2]), 72.0 - 0.5);   // and its line's top
    EXPECT_LT(std::stod(word[2]), 72.0 + 4.0);
}

}  // namespace

namespace {

// The print dialog of a top-most alert window comes up above it, active, and while it is open
// the alert takes no input from anyone: its buttons cannot open a second dialog nor close it.
TEST_F(LocalAlertWindow, ThePrintDialogIsAboveItsAlertWhichTakesNoInputMeanwhile) {
    RunningAgent agent(m);
    const std::string alert = CriticalTemperatureWindow(agent);
    ASSERT_FALSE(alert.empty());
    ASSERT_EQ(m.Tool({"click", alert, "1103"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return m.Tool({"windows"}).out.find("\"Imprimir\"") != std::string::npos; },
        kPatience));

    auto windows = JsonLines(m.Tool({"windows", "--json"}).out);
    ASSERT_GE(windows.size(), 2u);
    EXPECT_EQ(windows[0]["title"], "Imprimir");  // the top of the Z order
    EXPECT_TRUE(windows[0]["topmost"].get<bool>());
    EXPECT_EQ(Handle(json{{"hwnd", windows[0]["owner"]}}), alert);
    EXPECT_EQ(Handle(json{{"hwnd", windows[1]["hwnd"]}}), alert);
    EXPECT_FALSE(windows[1]["enabled"].get<bool>());
    const auto picture = m.Root() / "desktop.png";
    ASSERT_EQ(m.Tool({"screenshot", picture.string()}).exitCode, 0);
    auto image = nrv::ImageSurface::ReadPng(picture);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "print_over_alert"));

    for (const char* button : {"1103", "1"}) {
        auto refused = m.Tool({"click", alert, button});
        EXPECT_NE(refused.exitCode, 0) << button;
        EXPECT_NE(refused.err.find("is disabled: \"Imprimir\""), std::string::npos) << refused.err;
    }
    ASSERT_EQ(m.Tool({"click", "Imprimir", "2"}).exitCode, 0);  // Cancelar
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return m.Tool({"windows"}).out.find("\"Imprimir\"") == std::string::npos; },
        kPatience));
    EXPECT_TRUE(JsonLines(m.Tool({"printer", "jobs", "--json"}).out).empty());
    ASSERT_EQ(m.Tool({"click", alert, "1"}).exitCode, 0);
    EXPECT_TRUE(WaitForWindows(0));
}

}  // namespace
