#include <gtest/gtest.h>

#include "platform/include/nrv/clock_driver.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/remote/window_render.h"
#include "tests/support/background_run.h"
#include "tests/support/test_machine.h"

namespace {

// Runs an nrvmachine command while this thread answers its windows' requests.
int RunAnswering(const nrvtest::TestMachine& machine, const std::vector<std::string>& args,
                 std::string& out) {
    nrvtest::BackgroundRun run(machine.Root(), args);
    std::optional<int> code;
    nrvtest::WaitUntil(
        [&] {
            nrv::PumpMessages();
            code = run.Wait(std::chrono::milliseconds(0));
            return code.has_value();
        },
        std::chrono::seconds(20));
    out = run.Out() + run.Err();
    return code.value_or(-1);
}

TEST(ScreenshotCommand, DrawsAWindowOfAnotherProcessAndTheDesktop) {
    nrvtest::TestMachine machine;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "NrvCaptured";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, "NrvCaptured", "Captura",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                 100, 80, 160, 90, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    auto file = machine.Root() / "window.png";
    std::string out;
    ASSERT_EQ(RunAnswering(machine, {"screenshot", "Captura", file.string()}, out), 0) << out;
    EXPECT_NE(out.find("160 x 90"), std::string::npos) << out;
    auto captured = nrv::ImageSurface::ReadPng(file);
    auto local = nrv::RenderWindow(window, true);
    ASSERT_TRUE(captured && local);
    ASSERT_EQ(captured->Width(), 160);
    for (int y = 0; y < 90; y += 7)
        for (int x = 0; x < 160; x += 5)
            ASSERT_EQ(captured->Pixel(x, y), local->Pixel(x, y)) << x << "," << y;

    auto desktop = machine.Root() / "desktop.png";
    ASSERT_EQ(RunAnswering(machine, {"screenshot", desktop.string()}, out), 0) << out;
    auto screen = nrv::ImageSurface::ReadPng(desktop);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->Width(), 800);
    EXPECT_EQ(screen->Pixel(0, 0), GetSysColor(COLOR_DESKTOP));
    EXPECT_EQ(screen->Pixel(100 + 80, 80 + 50), GetSysColor(COLOR_BTNFACE));

    EXPECT_NE(RunAnswering(machine, {"screenshot", "NoSuchWindow", file.string()}, out), 0);
    EXPECT_NE(out.find("no window \"NoSuchWindow\""), std::string::npos) << out;
    DestroyWindow(window);
}

}  // namespace
