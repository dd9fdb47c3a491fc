// The agent's tray icon on a machine: there while the agent runs, back after a taskbar restart
// within the tray thread's period, gone when the agent ends; its context menu, as a person at
// the machine sees and uses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/drivers/image_surface.h"
#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "platform/include/sync_objects.h"
#include "tests/support/background_run.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

using nrvtest::BackgroundRun;
using nrvtest::TestMachine;

bool AgentWindowExists(const TestMachine& m) {
    return m.Tool({"windows"}).out.find("\"NRVAlert\"") != std::string::npos;
}

bool IconShown(const TestMachine& m) {
    return m.Tool({"tray", "--json"}).out.find("\"tip\":\"Trelvane da Norvel\"") !=
           std::string::npos;
}

// A booted machine at a time scale where the tray thread's two seconds pass in a few real
// milliseconds, with the agent running as a plain process.
struct RunningAgent {
    explicit RunningAgent(const std::vector<std::string>& init) : machine(init) {
        EXPECT_EQ(machine.Tool({"boot"}).exitCode, 0);
        agent = std::make_unique<BackgroundRun>(
            machine.Root(), std::vector<std::string>{"run", "NRVALERT.EXE", "/EXE"});
        EXPECT_TRUE(nrvtest::WaitUntil([&] { return AgentWindowExists(machine); },
                                       std::chrono::seconds(20)));
    }
    ~RunningAgent() { machine.Tool({"shutdown"}); }
    TestMachine machine;
    std::unique_ptr<BackgroundRun> agent;
};

// The drawing libraries the agent's process maps, by the names of their files.
std::vector<std::string> DrawingLibraries(const TestMachine& m) {
    std::istringstream lines(m.Tool({"ps"}).out);
    std::string pid;
    for (std::string line; std::getline(lines, line);)
        if (line.find("NRVALERT.EXE") != std::string::npos) pid = line.substr(0, line.find(' '));
    EXPECT_FALSE(pid.empty());
    std::ifstream maps("/proc/" + pid + "/maps");
    EXPECT_TRUE(maps.is_open()) << pid;
    std::set<std::string> found;
    for (std::string line; std::getline(maps, line);)
        for (const char* name :
             {"libnrvdraw", "libcairo", "libpixman", "libfreetype", "libfontconfig", "libpng"})
            if (line.find(std::string("/") + name) != std::string::npos) found.insert(name);
    return {found.begin(), found.end()};
}

// An idle agent, its icon in the tray, has drawn nothing: the drawing libraries come with its
// first window.
TEST(TrayIcon, TheIdleAgentMapsNoDrawingLibraryUntilItShowsAWindow) {
    RunningAgent a({"--time-scale", "100"});
    TestMachine& m = a.machine;
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return IconShown(m); }, std::chrono::seconds(30)));
    EXPECT_EQ(DrawingLibraries(m), std::vector<std::string>{});
    ASSERT_EQ(m.Tool({"run", "NRVALERT.EXE", "/L"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        return m.Tool({"windows"}).out.find("\"Propriedades do Alerta\" visible") !=
               std::string::npos;
    }));
    auto shot = std::filesystem::path(m.Root()) / "settings.png";
    ASSERT_EQ(m.Tool({"screenshot", "Propriedades do Alerta", shot.string()}).exitCode, 0);
    EXPECT_EQ(DrawingLibraries(m),
              (std::vector<std::string>{"libcairo", "libfontconfig", "libfreetype", "libnrvdraw",
                                        "libpixman", "libpng"}));
}

TEST(TrayIcon, ComesBackAfterATaskbarRestartAndGoesWithTheAgent) {
    for (const char* platform : {"nt4", "win98"}) {
        RunningAgent a({"--platform", platform, "--time-scale", "100"});
        ASSERT_TRUE(
            nrvtest::WaitUntil([&] { return IconShown(a.machine); }, std::chrono::seconds(30)))
            << platform;
        ASSERT_EQ(a.machine.Tool({"signal", "taskbar"}).exitCode, 0);
        EXPECT_TRUE(
            nrvtest::WaitUntil([&] { return IconShown(a.machine); }, std::chrono::seconds(30)))
            << platform;
        ASSERT_EQ(a.machine.Tool({"run", "NRVALERT.EXE", "/C"}).exitCode, 0);
        // The icon goes as the agent ends, after its window.
        ASSERT_TRUE(a.agent->Wait(std::chrono::seconds(60)).has_value()) << platform;
        EXPECT_FALSE(IconShown(a.machine)) << platform;
    }
}

// The open menu's window as `windows --tree --json` lists it; null when no menu is open.
nlohmann::json OpenMenu(const TestMachine& m) {
    std::istringstream lines(m.Tool({"windows", "--tree", "--json"}).out);
    for (std::string line; std::getline(lines, line);) {
        auto entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry["window"]["class"] == "#32768") return entry["window"];
    }
    return nullptr;
}

int OpenMenus(const TestMachine& m) {
    std::string out = m.Tool({"windows"}).out;
    int n = 0;
    for (auto at = out.find("\"#32768\""); at != std::string::npos;
         at = out.find("\"#32768\"", at + 1))
        ++n;
    return n;
}

// The help requests the help broker has recorded.
std::vector<nlohmann::json> HelpRequests(const TestMachine& m) {
    std::vector<nlohmann::json> requests;
    std::istringstream lines(m.Tool({"notices", "--json"}).out);
    for (std::string line; std::getline(lines, line);) {
        auto notice = nlohmann::json::parse(line, nullptr, false);
        if (notice.is_object() && notice["channel"] == "help") requests.push_back(notice);
    }
    return requests;
}

TEST(TrayIcon, ItsMenuOpensAtTheMouseAsksForHelpAndClosesWithEscape) {
    RunningAgent a({"--time-scale", "100"});
    TestMachine& m = a.machine;
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return IconShown(m); }, std::chrono::seconds(30)));
    BackgroundRun broker(m.Root(), {"run", "NRVHELP.EXE"});
    ASSERT_TRUE(nrvtest::WaitUntil([] {
        return WaitNamedPipe("\\\\.\\pipe\\PIPE_CHECKADMIN", NMPWAIT_USE_DEFAULT_WAIT) != FALSE;
    }));

    // Moves and a left click do nothing; the right click after them opens the menu.
    for (const char* gesture : {"move", "click", "rclick"})
        ASSERT_EQ(m.Tool({"tray", gesture, "128"}).exitCode, 0) << gesture;
    nlohmann::json menu;
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return !(menu = OpenMenu(m)).is_null(); }));
    EXPECT_EQ(OpenMenus(m), 1);
    ASSERT_EQ(menu["items"].size(), 2u);
    EXPECT_EQ(menu["items"][0]["text"], "Propriedades");
    EXPECT_EQ(menu["items"][0]["id"], 200);
    EXPECT_EQ(menu["items"][1]["text"], "Ajuda");
    EXPECT_EQ(menu["items"][1]["id"], 202);
    // At the mouse over the icon, turned up and left to stay on the screen.
    EXPECT_EQ(m.Tool({"cursor"}).out, "746 586\n");
    EXPECT_EQ(menu["rect"][2], 746);
    EXPECT_EQ(menu["rect"][3], 586);
    auto shot = std::filesystem::path(m.Root()) / "desktop.png";
    ASSERT_EQ(m.Tool({"screenshot", shot.string()}).exitCode, 0);
    auto image = nrv::ImageSurface::ReadPng(shot);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "tray_menu"));

    // "Ajuda": the application's help with context 1.
    auto chose = m.Tool({"click", "menu", "Ajuda"});
    EXPECT_EQ(chose.exitCode, 0) << chose.err;
    std::vector<nlohmann::json> help;
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return !(help = HelpRequests(m)).empty(); }));
    EXPECT_EQ(help[0]["data"], 1);
    EXPECT_EQ(help[0]["command"], 1);  // HELP_CONTEXT
    EXPECT_EQ(help[0]["text"], "Trelv3.hlp");
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return OpenMenus(m) == 0; }));
    // The broker shows it: the machine's help window at the contents.
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        return m.Tool({"windows"}).out.find("\"Ajuda do Alerta Local\"") != std::string::npos;
    }));
    auto helpShot = std::filesystem::path(m.Root()) / "help.png";
    ASSERT_EQ(m.Tool({"screenshot", "Ajuda do Alerta Local", helpShot.string()}).exitCode, 0);
    auto helpImage = nrv::ImageSurface::ReadPng(helpShot);
    ASSERT_TRUE(helpImage);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*helpImage, "help_window"));

    // A second right click while the menu is open closes it and opens a new one; Escape closes
    // that and chooses nothing.
    ASSERT_EQ(m.Tool({"tray", "rclick", "128"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return !(menu = OpenMenu(m)).is_null(); }));
    auto first = menu["hwnd"];
    ASSERT_EQ(m.Tool({"tray", "rclick", "128"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        menu = OpenMenu(m);
        return !menu.is_null() && menu["hwnd"] != first && OpenMenus(m) == 1;
    }));
    ASSERT_EQ(m.Tool({"key", "menu", "escape"}).exitCode, 0);
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return OpenMenus(m) == 0; }));
    EXPECT_EQ(HelpRequests(m).size(), 1u);
    broker.Kill();
}

int SettingsSheets(const TestMachine& m) {
    std::string out = m.Tool({"windows"}).out;
    int n = 0;
    for (auto at = out.find("\"Propriedades do Alerta\""); at != std::string::npos;
         at = out.find("\"Propriedades do Alerta\"", at + 1))
        ++n;
    return n;
}

TEST(TrayIcon, PropriedadesAndTheLSwitchOpenTheOneSettingsSheet) {
    RunningAgent a({"--time-scale", "100"});
    TestMachine& m = a.machine;
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return IconShown(m); }, std::chrono::seconds(30)));
    ASSERT_EQ(m.Tool({"tray", "rclick", "128"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return OpenMenus(m) == 1; }));
    ASSERT_EQ(m.Tool({"click", "menu", "Propriedades"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return SettingsSheets(m) == 1; }));
    ASSERT_EQ(m.Tool({"close", "Propriedades do Alerta"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return SettingsSheets(m) == 0; }));

    // /L asks the running agent, as a double click on its icon would.
    auto run = m.Tool({"run", "NRVALERT.EXE", "/L"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return SettingsSheets(m) == 1; }));
    EXPECT_NE(m.Tool({"windows"}).out.find("\"Propriedades do Alerta\" visible"),
              std::string::npos);
}

}  // namespace
