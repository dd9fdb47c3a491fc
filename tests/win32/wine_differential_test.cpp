// The same agent on our machine and on Windows (Wine under Xvfb): the Win32 build of agent/ and
// framework/ against the real Windows API, driven alike and looked at alike, so every place where
// our platform and Windows differ shows. What differs is either mended in the platform or listed,
// with its reason, in docs/win32.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "platform/include/winuser_draw.h"
#include "tests/support/background_run.h"
#include "tests/support/running_agent.h"
#include "tests/win32/window_trees.h"
#include "tests/win32/wine_desktop.h"

namespace {

using nlohmann::json;
using nrvtest::BackgroundRun;
using nrvtest::JsonLines;
using nrvtest::RunningAgent;
using nrvtest::TestMachine;
using nrvtest::WineDesktop;

constexpr auto kPatience = nrvtest::kAgentPatience;
// The vertical scroll bar's width (SM_CXVSCROLL): the era's 16 pixels here, later Windows' 17
// under Wine (docs/win32.md).
constexpr int kOurScrollBarWidth = 16, kWineScrollBarWidth = 17;
constexpr const char* kAbout = "Propriedades";
constexpr const char* kSheet = "Propriedades do Alerta";
constexpr int kTabControl = 12320;
constexpr int kPages = 5;
constexpr const char* kAboutCommand = "57664";
constexpr int kTemperatureTitle = 3000;
constexpr int kAlertList = 1201;
constexpr int kDemoButton = 1800;
constexpr const char* kSamplePrefix = "Demo - ";

// The alert page's lines (of a machine without batteries and PC Cards) and those its list shows
// on both sides without scrolling: a click picks each; the wheel brings the rest into view.
constexpr std::size_t kAlertLines = 9;
constexpr std::size_t kAlertLinesInView = 6;

// The one visible sample window ("Demo - TITLE") of the JSON lines LIST() gives, waited for while
// WAIT; null when there is none.
json SampleWindow(const std::function<std::string()>& list, bool wait = true) {
    json found;
    auto look = [&] {
        for (const json& line : JsonLines(list())) {
            const json& w = line["window"];
            if (w.value("visible", false) && w.value("text", "").rfind(kSamplePrefix, 0) == 0)
                found = w;
        }
        return !found.is_null();
    };
    if (wait)
        nrvtest::WaitUntil(look, kPatience);
    else
        look();
    return found;
}
constexpr const char* kAgentKey =
    "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\NRVALERT";
// The second poll of the temperature comes two minutes after the agent starts, in Wine's real time.
constexpr std::chrono::seconds kAlertPatience{150};

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A text of the agent's string table, in UTF-8 (`nrvmachine strings ID` prints "ID<tab>TEXT").
std::string AppString(const TestMachine& m, int id) {
    std::string line = m.Tool({"strings", std::to_string(id)}).out;
    std::string text = line.substr(line.find('\t') + 1);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The value lines of `reg query /s` ("    NAME    TYPE    DATA").
std::vector<std::string> ValueLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("    ", 0) == 0) lines.push_back(line);
    return lines;
}

// An event log call: type, category, identifier and how many insertion strings.
using EventCall = std::array<unsigned long, 4>;

std::vector<EventCall> OurEventCalls(const std::string& lines) {
    static const std::map<std::string, unsigned long> kTypes = {
        {"success", 0}, {"error", 1}, {"warning", 2}, {"information", 4}};
    std::vector<EventCall> calls;
    for (const json& e : JsonLines(lines))
        calls.push_back({kTypes.at(e["type"].get<std::string>()),
                         e["categoryNumber"].get<unsigned long>(),
                         e["eventId"].get<unsigned long>(), e["strings"].size()});
    return calls;
}

// Wine's ReportEventA notes each call on its "fixme" channel:
// "ReportEventA (SOURCE,0xTYPE,0xCATEGORY,0xID,SID,0xSTRINGS,0xDATASIZE,...)".
std::vector<EventCall> WineEventCalls(const std::string& trace) {
    static const std::regex kCall(
        R"(ReportEventA \([0-9A-Fa-f]+,0x([0-9a-f]+),0x([0-9a-f]+),0x([0-9a-f]+),[0-9A-Fa-f]+,0x([0-9a-f]+),)");
    std::vector<EventCall> calls;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), kCall);
         it != std::sregex_iterator(); ++it) {
        const auto& match = *it;
        calls.push_back({std::stoul(match[1], nullptr, 16), std::stoul(match[2], nullptr, 16),
                         std::stoul(match[3], nullptr, 16), std::stoul(match[4], nullptr, 16)});
    }
    return calls;
}

// The registered messages heard, by name and wParam (lParam is an address of the sender's), in
// the order of their names: a message posted and one sent right after it may reach a listener of
// another process either way round, here as on Windows.
std::vector<std::pair<std::string, unsigned>> Broadcasts(const std::string& lines) {
    std::vector<std::pair<std::string, unsigned>> heard;
    for (const json& line : JsonLines(lines))
        heard.emplace_back(line["name"].get<std::string>(), line["wParam"].get<unsigned>());
    std::sort(heard.begin(), heard.end());
    return heard;
}

// The notices recorded, without their times and record numbers (a DMI event's argument is the
// record's value).
std::vector<json> Notices(const std::string& lines) {
    std::vector<json> notices;
    for (json line : JsonLines(lines)) {
        for (const char* field : {"record", "time", "timeMicros"}) line.erase(field);
        if (line.contains("argument")) {
            line["value"] = line["argument"];
            line.erase("argument");
        }
        notices.push_back(line);
    }
    return notices;
}

// The differences docs/win32.md lists ("Where the two differ"), each by the end of the control's
// path, the field and, where it matters, what the two sides hold.
struct DocumentedDifference {
    const char* pathEnd;
    const char* field;
    std::function<bool(const json& ours, const json& wine)> holds = nullptr;
};

bool StartsWith(const json& text, const char* start) {
    return text.is_string() && text.get<std::string>().rfind(start, 0) == 0;
}

const std::vector<DocumentedDifference>& DocumentedDifferences() {
    static const std::vector<DocumentedDifference> known = {
        // An icon static's text is the template's ordinal on Windows (0xFF and the number),
        // "#N" here.
        {"Static#-1", "text",
         [](const json& a, const json& b) {
             return StartsWith(a, "#") && StartsWith(b, "\u00ff");
         }},
        // Wine makes a top-level dialog a control parent.
        {"#32770#0", "exStyle",
         [](const json& a, const json& b) {
             return std::stoul(b.get<std::string>(), nullptr, 16) ==
                    (std::stoul(a.get<std::string>(), nullptr, 16) | WS_EX_CONTROLPARENT);
         }},
        // The tab control of comctl32 keeps its scroll arrows as a child window.
        {"SysTabControl32#12320", "children",
         [](const json& a, const json& b) { return a == 0 && b == 1; }},
        // The progress bar: a sunken client edge here, no edge in comctl32.
        {"msctls_progress32#1105", "exStyle"},
        // "Definir Padrão", which the agent sizes to its caption in a new device context's
        // System font: Wine's stands in with a narrower face (base units 7 x 16, the era's
        // 8 x 16).
        {"Button#1204", "rect"},
        {"Button#1204", "client"},
    };
    return known;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Documented(const nrvtest::TreeDifference& d) {
    for (const auto& known : DocumentedDifferences()) {
        if (!EndsWith(d.path, known.pathEnd) || d.field != known.field) continue;
        if (!known.holds || known.holds(d.ours, d.wine)) return true;
    }
    return false;
}

// The local alert window lays itself out in pixels from its fonts (the text font's line height,
// the System font's widths), so where its controls sit follows those: only what they are is
// compared.
bool IsPlacement(const nrvtest::TreeDifference& d) {
    return d.field == "rect" || d.field == "client";
}

class WineDifferential : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = WineDesktop::Missing()) {
            // CI installs Wine and builds the Win32 agent before this runs: there it is a fault.
            if (std::getenv("CI")) FAIL() << *missing;
            GTEST_SKIP() << *missing;
        }
        wine = std::make_unique<WineDesktop>();
        // The same hardware on both.
        std::filesystem::copy_file(m.Root() / "hardware.json", wine->Directory() / "hardware.json");
    }

    // The one visible window TITLE of our machine.
    json Ours(const std::string& title) {
        json found;
        EXPECT_TRUE(nrvtest::WaitUntil(
            [&] {
                auto w =
                    nrvtest::VisibleWindows(m.Tool({"windows", "--tree", "--json"}).out, title);
                if (w.size() != 1) return false;
                found = w[0];
                return true;
            },
            kPatience))
            << "no window " << title << " on our machine";
        return found;
    }

    // The one visible window TITLE under Wine.
    json Wine(const std::string& title) {
        json found;
        EXPECT_TRUE(nrvtest::WaitUntil(
            [&] {
                auto w = nrvtest::VisibleWindows(wine->Inspect({"windows"}).out, title);
                if (w.size() != 1) return false;
                found = w[0];
                return true;
            },
            kPatience))
            << "no window " << title << " under Wine";
        return found;
    }

    // What the trees of one window show that docs/win32.md does not list, a line each.
    std::string Undocumented(const json& ours, const json& theirs, bool placed = true) const {
        std::string text;
        for (const auto& d : nrvtest::TreeDifferences({ours, ourBaseY, kOurScrollBarWidth},
                                                      {theirs, wineBaseY, kWineScrollBarWidth}))
            if (!Documented(d) && (placed || !IsPlacement(d))) text += "  " + d.Line() + "\n";
        return text;
    }

    void ExpectAlike(const std::string& what, const json& ours, const json& theirs,
                     bool placed = true) {
        const std::string text = Undocumented(ours, theirs, placed);
        EXPECT_TRUE(text.empty()) << what << " differs where docs/win32.md says nothing:\n" << text;
    }

    // The window TITLE alike on both once what it does on a timer has been done: our machine's
    // clock moves a second, Wine's runs, so Wine's window is read again for a few seconds (also
    // while it is being shown).
    void ExpectAlikeOnceSettled(const std::string& what, const std::string& title,
                                bool placed = true) {
        ASSERT_EQ(m.Tool({"clock", "advance", "1"}).exitCode, 0);
        const json ours = Ours(title);
        json theirs;
        nrvtest::WaitUntil(
            [&] {
                theirs = Wine(title);
                return Undocumented(ours, theirs, placed).empty();
            },
            std::chrono::seconds(5));
        ExpectAlike(what, ours, theirs, placed);
    }

    // The dialog font's height on each side, from the about box: its client area is the
    // template's height in dialog units.
    void MeasureBaseUnits(const json& ours, const json& theirs) {
        const double units = AboutTemplateHeight();
        // A font's height is whole pixels.
        ourBaseY = std::round(ours["client"][3].get<int>() * 8 / units);
        wineBaseY = std::round(theirs["client"][3].get<int>() * 8 / units);
    }

    static double AboutTemplateHeight() {
        std::ifstream in(std::filesystem::path(NRV_SOURCE_DIR) /
                         "agent/res/nrvalert_resources.json");
        return json::parse(in)["dialogs"]["100"]["rect"][3].get<double>();
    }

    double ourBaseY = 13, wineBaseY = 13;

    TestMachine m{{"--no-printer"}};  // as the prefix has none
    std::unique_ptr<WineDesktop> wine;
};

TEST_F(WineDifferential, TheAboutBoxAndEverySettingsPageAreTheSameWindows) {
    ASSERT_EQ(m.Tool({"clock", "virtual", "978307200"}).exitCode, 0);
    RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    auto theirAgent = wine->Start({"NRVALERT.EXE", "/EXE"});
    ASSERT_EQ(wine->Inspect({"wait", "NRVAlert", "30", "hidden"}).exitCode, 0) << theirAgent->Err();

    // The about command reaches the application through the monitor window.
    ASSERT_EQ(m.Tool({"post", "0x111", kAboutCommand, "0"}).exitCode, 0);
    ASSERT_EQ(wine->Inspect({"post", "0x111", kAboutCommand, "0"}).exitCode, 0);
    const json ourAbout = Ours(kAbout), wineAbout = Wine(kAbout);
    MeasureBaseUnits(ourAbout, wineAbout);
    ExpectAlike("the about box", ourAbout, wineAbout);
    ASSERT_EQ(m.Tool({"click", kAbout, "1"}).exitCode, 0);
    ASSERT_EQ(wine->Inspect({"click", kAbout, "1"}).exitCode, 0);

    // /L plays the tray icon's double click: the settings sheet.
    ASSERT_EQ(m.Tool({"run", "NRVALERT.EXE", "/L"}).exitCode, 0);
    ASSERT_EQ(wine->Run({"NRVALERT.EXE", "/L"}).exitCode, 0);
    for (int page = 0; page < kPages; ++page) {
        ASSERT_EQ(
            m.Tool({"click", kSheet, std::to_string(kTabControl), "--index", std::to_string(page)})
                .exitCode,
            0);
        ASSERT_EQ(wine->Inspect({"click", kSheet, std::to_string(kTabControl), "--tab",
                                 std::to_string(page)})
                      .exitCode,
                  0);
        // The DMI page looks for the DMI service layer half a second after it opens.
        ExpectAlikeOnceSettled("settings page " + std::to_string(page), kSheet);
    }
}

// The sample window of each alert type the alert page shows ("Demo", an administrator's): the
// local alert window of each type, with the fixed sample devices' texts. The lines below those in
// view are reached with the wheel, as a person reaches them.
TEST_F(WineDifferential, TheSampleAlertWindowsAreTheSameWindows) {
    ASSERT_EQ(m.Tool({"clock", "virtual", "978307200"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);  // its NRVADMIN.EXE holds "IsAdminMutex"
    auto theirAdmin = wine->Start({"NRVADMIN.EXE"});
    RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    auto theirAgent = wine->Start({"NRVALERT.EXE", "/EXE"});
    ASSERT_EQ(wine->Inspect({"wait", "NRVAlert", "30", "hidden"}).exitCode, 0) << theirAgent->Err();
    ASSERT_EQ(m.Tool({"run", "NRVALERT.EXE", "/L"}).exitCode, 0);
    ASSERT_EQ(wine->Run({"NRVALERT.EXE", "/L"}).exitCode, 0);
    const std::string tab = std::to_string(kTabControl), list = std::to_string(kAlertList);
    ASSERT_EQ(m.Tool({"click", kSheet, tab, "--index", "0"}).exitCode, 0);
    ASSERT_EQ(wine->Inspect({"click", kSheet, tab, "--tab", "0"}).exitCode, 0);

    for (std::size_t line = 0; line < kAlertLines; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        // One notch down shows the last lines on both (three lines a notch).
        if (line == kAlertLinesInView) {
            ASSERT_EQ(m.Tool({"wheel", kSheet, list, "-1"}).exitCode, 0);
            ASSERT_EQ(wine->Inspect({"wheel", kSheet, list, "-1"}).exitCode, 0);
        }
        ASSERT_EQ(m.Tool({"click", kSheet, list, "--index", std::to_string(line)}).exitCode, 0);
        ASSERT_EQ(wine->Inspect({"click", kSheet, list, "--item", std::to_string(line)}).exitCode,
                  0);
        ASSERT_EQ(m.Tool({"click", kSheet, std::to_string(kDemoButton)}).exitCode, 0);
        ASSERT_EQ(wine->Inspect({"click", kSheet, std::to_string(kDemoButton)}).exitCode, 0);
        const json ours = SampleWindow([&] { return m.Tool({"windows", "--tree", "--json"}).out; });
        const json theirs = SampleWindow([&] { return wine->Inspect({"windows"}).out; });
        ASSERT_FALSE(ours.is_null()) << agent.Err();
        ASSERT_FALSE(theirs.is_null()) << theirAgent->Err();
        ExpectAlike(ours.value("text", ""), ours, theirs, false);
        const std::string ourHandle = std::to_string(ours["hwnd"].get<unsigned long long>());
        const std::string theirHandle =
            "#" + std::to_string(theirs["hwnd"].get<unsigned long long>());
        ASSERT_EQ(m.Tool({"click", ourHandle, "1"}).exitCode, 0);
        ASSERT_EQ(wine->Inspect({"click", theirHandle, "1"}).exitCode, 0);
        ASSERT_TRUE(nrvtest::WaitUntil(
            [&] {
                return SampleWindow([&] { return wine->Inspect({"windows"}).out; }, false)
                    .is_null();
            },
            kPatience));
    }
}

// One alert, end to end: the temperature turns critical after both agents read the hardware,
// and at the second poll of its source the alert goes out on every channel.
TEST_F(WineDifferential, ACriticalTemperatureReachesEveryChannelAlike) {
    ASSERT_EQ(m.Tool({"clock", "virtual", "978307200"}).exitCode, 0);
    RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    auto theirAgent = wine->Start({"NRVALERT.EXE", "/EXE"}, "+eventlog");
    ASSERT_EQ(wine->Inspect({"wait", "NRVAlert", "30", "hidden"}).exitCode, 0) << theirAgent->Err();

    BackgroundRun ourListener(m.Root(), {"listen", "--json", "--name", "HARDWARE ALERT", "--name",
                                         "NRVALERT ALERT", "--timeout", "60"});
    auto theirListener =
        wine->Start({"NRVINSP.EXE", "listen", "broadcasts.jsonl",
                     std::to_string(kAlertPatience.count()), "HARDWARE ALERT", "NRVALERT ALERT"});
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return m.Tool({"windows"}).out.find("nrvmachine listen") != std::string::npos; },
        kPatience));
    ASSERT_EQ(wine->Inspect({"wait", "NRVINSP listener", "30", "hidden"}).exitCode, 0);

    // The same description on both, changed while the libraries watch it.
    ASSERT_EQ(m.Tool({"hw", "set", "temperature/status", "critical"}).exitCode, 0);
    std::filesystem::copy_file(m.Root() / "hardware.json", wine->Directory() / "hardware.json",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(m.Tool({"clock", "advance", "60"}).exitCode, 0);  // the first poll: the sensor found
    ASSERT_EQ(m.Tool({"clock", "advance", "60"}).exitCode, 0);  // the second: critical

    const std::string title = AppString(m, kTemperatureTitle);
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return nrvtest::VisibleWindows(wine->Inspect({"windows"}).out, title).size() == 1; },
        kAlertPatience))
        << "no alert window under Wine:\n"
        << theirAgent->Err();
    ExpectAlikeOnceSettled("the alert window", title, false);

    ourListener.Wait(std::chrono::seconds(70));
    EXPECT_EQ(Broadcasts(ourListener.Out()),
              Broadcasts(ReadText(wine->Directory() / "broadcasts.jsonl")));
    EXPECT_EQ(Notices(m.Tool({"notices", "--json"}).out),
              Notices(ReadText(wine->Directory() / "notices.jsonl")));
    // The agent's registry values, exported by Wine's editor and read with our .reg import: each
    // is on our machine as it is there.
    ASSERT_EQ(wine->Run({"regedit", "/E", "C:\\windows\\system32\\agent.reg", kAgentKey}).exitCode,
              0);
    TestMachine reader;
    const auto imported =
        reader.Tool({"reg", "import", (wine->Directory() / "agent.reg").string()});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    const std::string ourValues = m.Tool({"reg", "query", kAgentKey, "/s"}).out;
    const auto theirValues = ValueLines(reader.Tool({"reg", "query", kAgentKey, "/s"}).out);
    EXPECT_FALSE(theirValues.empty());
    for (const std::string& line : theirValues)
        EXPECT_NE(ourValues.find(line), std::string::npos) << "not on our machine: " << line;
    // Wine's event log keeps nothing: the calls are compared as its trace gives them.
    EXPECT_EQ(OurEventCalls(m.Tool({"events", "--source", "NRVALERT", "--json"}).out),
              WineEventCalls(theirAgent->Err()));
}

}  // namespace
