// The machine on an X screen (Xvfb, started by the test): `nrvmachine display` shows the desktop
// pixel for pixel as `screenshot` draws it, each window of its own in rootless mode, the tray
// icon in a system tray, and the person's mouse and keys (xdotool) reach the agent.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/user32/remote/taskbar.h"
#include "tests/support/running_agent.h"
#include "tests/support/x_server.h"

namespace {

using nlohmann::json;
using nrvtest::JsonLines;
using nrvtest::RunningAgent;
using nrvtest::TestMachine;
using nrvtest::XServer;

constexpr auto kPatience = nrvtest::kAgentPatience;
constexpr const char* kAgentKey = "HKLM\\System\\CurrentControlSet\\Services\\NRVALERT";
constexpr const char* kSheet = "Propriedades do Alerta";

// The visible top-level windows of the machine with their trees.
std::vector<json> MachineWindows(const TestMachine& m) {
    std::vector<json> found;
    for (const json& line : JsonLines(m.Tool({"windows", "--tree", "--json"}).out))
        if (line["window"].value("visible", false)) found.push_back(line["window"]);
    return found;
}

std::vector<json> Titled(const TestMachine& m, const std::string& prefix) {
    std::vector<json> found;
    for (const json& w : MachineWindows(m))
        if (w.value("text", "").rfind(prefix, 0) == 0) found.push_back(w);
    return found;
}

// Control `id` anywhere in a window's tree, the one shown first.
std::optional<json> Control(const json& window, int id) {
    for (const json& child : window.value("children", json::array())) {
        if (child.value("id", 0) == id && child.value("visible", false)) return child;
        if (auto inner = Control(child, id)) return inner;
    }
    return std::nullopt;
}

// The middle of a window or control on the screen, as xdotool's arguments.
std::vector<std::string> Middle(const json& node) {
    const json& r = node["rect"];
    return {std::to_string((r[0].get<int>() + r[2].get<int>()) / 2),
            std::to_string((r[1].get<int>() + r[3].get<int>()) / 2)};
}

class Display : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(NRV_PAYLOAD_DIR) / "NRVALERT.EXE"))
            GTEST_SKIP() << "the agent program NRVALERT.EXE is not built";
        if (!x.Ready()) GTEST_SKIP() << "no Xvfb (./nrv deps installs it)";
        ASSERT_EQ(m.Tool({"clock", "virtual", "978307200"}).exitCode, 0);
        ASSERT_EQ(m.Tool({"reg", "add", kAgentKey, "/v", "DrivePollFreq", "/t", "REG_DWORD", "/d",
                          "1", "/f"})
                      .exitCode,
                  0);
        ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    }

    std::unique_ptr<nrvtest::BackgroundProgram> StartDisplay(bool rootless) {
        std::vector<std::string> args = {"display"};
        if (rootless) args.push_back("--rootless");
        auto argv = nrvtest::ToolCommand(m.Root(), args);
        argv.insert(argv.begin(), {"/usr/bin/env", "DISPLAY=" + x.Name()});
        auto display = std::make_unique<nrvtest::BackgroundProgram>(argv);
        auto line = display->ReadLine(kPatience);
        EXPECT_TRUE(line && line->rfind("showing the machine on " + x.Name(), 0) == 0)
            << line.value_or("(nothing)");
        return display;
    }

    void Advance(int seconds) {
        ASSERT_EQ(m.Tool({"clock", "advance", std::to_string(seconds)}).exitCode, 0);
    }

    // IDE drive 0 predicts its failure: the agent opens its alert window (top-most).
    void RaiseDriveAlert() {
        Advance(180);  // the first polls find the drives healthy
        ASSERT_EQ(m.Tool({"hw", "set", "ide/0/status", "failure-predicted"}).exitCode, 0);
        Advance(60);
        ASSERT_TRUE(nrvtest::WaitUntil([&] { return AlertWindows().size() == 1; }, kPatience));
    }
    std::vector<json> AlertWindows() {
        std::vector<json> alerts;
        for (const json& w : MachineWindows(m))
            if (w.value("class", "") == "#32770" && Control(w, 1102)) alerts.push_back(w);
        return alerts;
    }

    // Whether the X window shows what `nrvmachine screenshot` draws of the desktop, exactly.
    bool ShowsTheDesktop() {
        auto window = x.FindWindow("nrvalert: " + x.Name());
        if (!window) return false;
        auto file = m.Root() / "desktop.png";
        if (m.Tool({"screenshot", file.string()}).exitCode != 0) return false;
        auto expected = nrv::ImageSurface::ReadPng(file);
        auto shown = x.Capture(window->id);
        if (!expected || !shown) return false;
        if (nrvtest::SamePixels(*expected, *shown)) return true;
        shown->WritePng(m.Root() / "x-shown.png");
        return false;
    }

    // The person's keyboard has keys for the letters typed (xdotool would map one only for the
    // keystroke, gone again before a slow display reads it).
    void Type(const std::string& text) {
        ASSERT_EQ(x.Run({NRV_TEST_KEYS_BIN, text}).exitCode, 0);
        ASSERT_EQ(x.Run({"xdotool", "type", "--delay", "100", text}).exitCode, 0);
    }
    void ClickAt(const std::vector<std::string>& at, int times = 1) {
        ASSERT_EQ(x.Run({"xdotool", "mousemove", at[0], at[1], "click", "--repeat",
                         std::to_string(times), "--delay", "10", "1"})
                      .exitCode,
                  0);
    }

    TestMachine m;
    XServer x;
};

TEST_F(Display, ShowsTheDesktopAsItsScreenshotAndTheMouseClosesAnAlert) {
    RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    RaiseDriveAlert();
    auto display = StartDisplay(false);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return ShowsTheDesktop(); }, kPatience))
        << "the X window differs from the screenshot: " << (m.Root() / "x-shown.png");

    // A click on OK, as a person's, closes the alert; the screen shows the desktop without it.
    auto ok = Control(AlertWindows().at(0), 1);
    ASSERT_TRUE(ok);
    ClickAt(Middle(*ok));
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return AlertWindows().empty(); }, kPatience));
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return ShowsTheDesktop(); }, kPatience));

    // Killed at once, the display leaves the machine as it was; started again it shows it.
    display->Kill();
    EXPECT_TRUE(agent.WaitForWindow());
    ASSERT_EQ(m.Tool({"hw", "set", "ide/1/status", "failure-predicted"}).exitCode, 0);
    Advance(60);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return AlertWindows().size() == 1; }, kPatience));
    auto again = StartDisplay(false);
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return ShowsTheDesktop(); }, kPatience));

    // The tray icon's place on the taskbar: a double click there opens the settings sheet; the
    // taskbar's clock follows the machine's.
    ASSERT_TRUE(
        nrvtest::WaitUntil([&] { return nrv::LayOutTaskbar().icons.size() == 1; }, kPatience));
    const RECT icon = nrv::LayOutTaskbar().icons[0].rect;
    ClickAt({std::to_string((icon.left + icon.right) / 2),
             std::to_string((icon.top + icon.bottom) / 2)},
            2);
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return Titled(m, kSheet).size() == 1; }, kPatience));
    Advance(60);
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return ShowsTheDesktop(); }, kPatience));
}

TEST_F(Display, RootlessWindowsTheTrayIconAndTypedText) {
    RunningAgent agent(m);
    ASSERT_TRUE(agent.WaitForWindow()) << agent.Err();
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return m.Tool({"tray"}).out.find("Trelvane da Norvel") != std::string::npos; },
        kPatience));
    RaiseDriveAlert();
    auto display = StartDisplay(true);

    // No tray runs: the icon waits in a window of its own, and docks once a tray starts.
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return x.FindWindow("nrvalert: notification area").has_value(); }, kPatience));
    auto trayArgv =
        std::vector<std::string>{"/usr/bin/env", "DISPLAY=" + x.Name(), NRV_TEST_TRAY_BIN};
    nrvtest::BackgroundProgram tray(trayArgv);
    ASSERT_EQ(tray.ReadLine(kPatience).value_or(""), "tray ready");
    auto docked = tray.ReadLine(kPatience);
    ASSERT_TRUE(docked && docked->rfind("docked ", 0) == 0) << docked.value_or("(nothing)");
    std::istringstream words(*docked);
    std::string word, id, iconX, iconY;
    words >> word >> id >> iconX >> iconY;
    EXPECT_TRUE(nrvtest::WaitUntil(
        [&] { return !x.FindWindow("nrvalert: notification area").has_value(); }, kPatience));

    // A right click on the docked icon opens its menu at the pointer (kept on the machine's
    // screen), a menu of the screen without the window manager's frame.
    ASSERT_EQ(x.Run({"xdotool", "mousemove", iconX, iconY, "click", "3"}).exitCode, 0);
    std::optional<XServer::Window> menu;
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            for (const json& w : MachineWindows(m)) {
                if (w.value("class", "") != "#32768") continue;
                const json& r = w["rect"];
                for (const XServer::Window& xw : x.TopWindows(true))
                    if (xw.x == r[0].get<int>() && xw.y == r[1].get<int>() &&
                        xw.width == r[2].get<int>() - r[0].get<int>())
                        menu = xw;
            }
            return menu.has_value();
        },
        kPatience));
    EXPECT_NE(x.Run({"xwininfo", "-id", std::to_string(menu->id)})
                  .out.find("Override Redirect State: yes"),
              std::string::npos);
    EXPECT_EQ(m.Tool({"cursor"}).out, "799 599\n");  // the tray lies beyond the machine's screen
    ASSERT_EQ(m.Tool({"key", "menu", "escape"}).exitCode, 0);

    // A double click on the docked icon opens the settings sheet.
    ClickAt({iconX, iconY}, 2);
    ASSERT_TRUE(nrvtest::WaitUntil([&] { return Titled(m, kSheet).size() == 1; }, kPatience));

    // Every visible window of the machine is an X window at its place, in the machine's order:
    // the top-most alert above the sheet.
    auto placedInOrder = [&] {
        auto machine = MachineWindows(m);
        auto shown = x.TopWindows();
        std::size_t next = 0;
        for (const json& w : machine) {
            const json& r = w["rect"];
            auto it = std::find_if(shown.begin() + static_cast<long>(next), shown.end(),
                                   [&](const XServer::Window& xw) {
                                       return xw.title == w.value("text", "") &&
                                              xw.x == r[0].get<int>() && xw.y == r[1].get<int>() &&
                                              xw.width == r[2].get<int>() - r[0].get<int>() &&
                                              xw.height == r[3].get<int>() - r[1].get<int>();
                                   });
            if (it == shown.end()) return false;
            next = static_cast<std::size_t>(it - shown.begin()) + 1;
        }
        return machine.size() == 2;
    };
    EXPECT_TRUE(nrvtest::WaitUntil(placedInOrder, kPatience));
    // Each shows what `screenshot` draws of it, pixel for pixel (where nothing lies over it).
    auto showsItsWindow = [&](const std::string& title) {
        auto window = x.FindWindow(title);
        auto file = m.Root() / "window.png";
        if (!window || m.Tool({"screenshot", title, file.string()}).exitCode != 0) return false;
        auto expected = nrv::ImageSurface::ReadPng(file);
        auto shown = x.Capture(window->id);
        return expected && shown && nrvtest::SamePixels(*expected, *shown);
    };
    const std::string alert = AlertWindows().at(0)["text"];
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return showsItsWindow(alert); }, kPatience));

    // Text typed on the person's keyboard reaches the IDE line's custom action editor,
    // accented letters in the system's code page (the alert, which lies over it, closed first).
    ASSERT_EQ(m.Tool({"click", alert, "1"}).exitCode, 0);
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return showsItsWindow(kSheet); }, kPatience));
    ASSERT_EQ(m.Tool({"click", kSheet, "12320", "--index", "0"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"click", kSheet, "1201", "--index", "1"}).exitCode, 0);
    auto editor = Control(Titled(m, kSheet).at(0), 1203);
    ASSERT_TRUE(editor);
    ClickAt(Middle(*editor));
    Type("Ligue já. ");
    EXPECT_TRUE(nrvtest::WaitUntil(
        [&] {
            auto now = Control(Titled(m, kSheet).at(0), 1203);
            return now && now->value("text", "").find("Ligue já. ") != std::string::npos;
        },
        kPatience))
        << m.Tool({"windows", "--tree"}).out << m.Tool({"windows"}).out;
}

TEST(DisplayAtBoot, BootStartsTheDisplayAndShutdownEndsItWithAnyOther) {
    XServer x;
    if (!x.Ready()) GTEST_SKIP() << "no Xvfb (./nrv deps installs it)";
    TestMachine m;
    auto boot = nrvtest::ToolCommand(m.Root(), {"boot", "--display", x.Name()});
    auto booted = nrvtest::RunProgram(boot);
    ASSERT_EQ(booted.exitCode, 0) << booted.err;
    EXPECT_NE(booted.out.find("display started"), std::string::npos) << booted.out;
    EXPECT_TRUE(x.FindWindow("nrvalert: " + x.Name()).has_value());
    // A second display of the same machine beside it.
    auto argv = nrvtest::ToolCommand(m.Root(), {"display", "--rootless"});
    argv.insert(argv.begin(), {"/usr/bin/env", "DISPLAY=" + x.Name()});
    nrvtest::BackgroundProgram second(argv);
    ASSERT_TRUE(second.ReadLine(kPatience).has_value());
    const auto displays = m.Root() / "state" / "displays";
    auto count = [&] {
        auto entries = std::filesystem::directory_iterator(displays);
        return std::distance(std::filesystem::begin(entries), std::filesystem::end(entries));
    };
    EXPECT_EQ(count(), 2);
    ASSERT_EQ(m.Tool({"shutdown"}).exitCode, 0);
    // Both are gone with their registrations, and their windows with their connections.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(second.Wait(kPatience), std::optional<int>(0));
    EXPECT_TRUE(nrvtest::WaitUntil(
        [&] { return !x.FindWindow("nrvalert: " + x.Name()).has_value(); }, kPatience));
}

TEST(DisplayWithoutX, SaysWhyItCannotShowTheMachine) {
    TestMachine m;
    auto r = m.Tool({"display", "--display", ":9999"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot open the X display :9999"), std::string::npos) << r.err;
}

}  // namespace
