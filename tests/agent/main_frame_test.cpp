// The monitor window on a virtual clock: its timers, the first-tick rule of every source, the
// device-info gate and the close notifications of the windows it opens.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "agent/app/process_values.h"
#include "agent/config/alert_settings.h"
#include "agent/monitor/hardware_probe.h"
#include "agent/monitor/main_frame.h"
#include "agent/probes/platform_checks.h"
#include "agent/probes/process_lookup.h"
#include "platform/include/handles.h"
#include "platform/include/machine_time.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/sync_objects.h"
#include "platform/include/user_messages.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/paths.h"
#include "tests/agent/fake_hardware_interface.h"
#include "tests/support/background_run.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::FakeHardwareInterface;

constexpr DWORD kMinute = 60000;

class MonitorWindow : public ::testing::Test {
protected:
    explicit MonitorWindow(const char* platform = "nt4") : machine_({"--platform", platform}) {}

    void SetUp() override {
        nrv::MakeMachineClockVirtual(1'000'000'000'000'000);
        CHardwareProbe::ResetCache();
        CAlertSettings::ForgetProcessInitialisation();
        ResetPlatformChecks();
        g_osVersion = {};
        g_osVersion.dwOSVersionInfoSize = sizeof g_osVersion;
        ASSERT_TRUE(GetVersionEx(&g_osVersion));
        frame_ = new CMainFrame;
        g_monitorWindow = frame_;
    }

    void TearDown() override {
        if (frame_ && IsWindow(hwnd())) frame_->DestroyWindow();  // the frame deletes itself
        g_monitorWindow = nullptr;
    }

    HWND hwnd() const { return frame_->GetSafeHwnd(); }

    // How many requests of class/function the library has seen.
    size_t Requests(DWORD cls, DWORD fn) const {
        size_t n = 0;
        for (const auto& call : hw_.Calls())
            if (call.requestClass == cls && call.function == fn) ++n;
        return n;
    }

    nrvtest::TestMachine machine_;
    FakeHardwareInterface hw_;
    CMainFrame* frame_ = nullptr;
};

class MonitorWindow95 : public MonitorWindow {
protected:
    MonitorWindow95() : MonitorWindow("win95") {}
};

TEST_F(MonitorWindow, ThreadTimersOnNtCarryTheSystemsOwnIdentifiers) {
    EXPECT_EQ(g_timerOwnerWindow, nullptr);
    for (int slot = 0; slot < kSourceCount; ++slot) {
        UINT source = kSourceOrder[slot];
        if (source == kSourceEcc) {
            EXPECT_EQ(frame_->m_timer[slot], 0u);
            continue;
        }
        EXPECT_NE(frame_->m_timer[slot], 0u) << source;
        EXPECT_NE(frame_->m_timer[slot], source) << source;
        EXPECT_TRUE(frame_->m_firstTick[slot]);
    }
}

TEST_F(MonitorWindow95, WindowTimersOn95CarryTheSourceNumbers) {
    EXPECT_EQ(g_timerOwnerWindow, hwnd());
    for (int slot = 0; slot < kSourceCount; ++slot) {
        if (kSourceOrder[slot] != kSourceEcc) {
            EXPECT_EQ(frame_->m_timer[slot], kSourceOrder[slot]);
        }
    }
}

TEST_F(MonitorWindow, AbsentHardwareSwitchesASourceOffForGood) {
    // Nothing answers: every probe is false.
    nrv::AdvanceClock(kMinute);
    const int temperature = SourceSlot(kSourceTemperature);
    EXPECT_FALSE(frame_->m_firstTick[temperature]);
    EXPECT_EQ(frame_->m_timer[temperature], 0u);
    EXPECT_EQ(Requests(0x13, 0x00), 1u);
    nrv::AdvanceClock(10 * kMinute);
    EXPECT_EQ(Requests(0x13, 0x00), 1u);
    for (UINT source : {1u, 4u, 7u, 9u, 10u, 11u})
        EXPECT_EQ(frame_->m_timer[SourceSlot(source)], 0u);
}

TEST_F(MonitorWindow, PresentHardwareIsReArmedWithTheConfiguredInterval) {
    hw_.Answer(0x13, 0x00, {}, 0, {0, 0, 0, 0});
    nrv::AdvanceClock(kMinute);  // probe, then the first poll in the same tick
    const int slot = SourceSlot(kSourceTemperature);
    EXPECT_FALSE(frame_->m_firstTick[slot]);
    EXPECT_NE(frame_->m_timer[slot], 0u);
    const size_t afterFirst = Requests(0x13, 0x00);
    EXPECT_EQ(afterFirst, 2u);       // the probe's and the first poll's
    nrv::AdvanceClock(3 * kMinute);  // "CPUThermalPollFreq" defaults to one minute
    EXPECT_EQ(Requests(0x13, 0x00), afterFirst + 3);
}

TEST_F(MonitorWindow, OneShotSourcesFireOnceAfterThreeMinutes) {
    nrv::AdvanceClock(3 * kMinute);
    for (UINT source : {kSourceCover, kSourceMemory}) {
        EXPECT_FALSE(frame_->m_firstTick[SourceSlot(source)]);
        EXPECT_EQ(frame_->m_timer[SourceSlot(source)], 0u);
    }
    const size_t coverReads = Requests(0x1B, 0x00);
    EXPECT_GE(coverReads, 1u);
    nrv::AdvanceClock(10 * kMinute);
    EXPECT_EQ(Requests(0x1B, 0x00), coverReads);
}

TEST_F(MonitorWindow, DeviceInfoRequestWaitsForTheFirstTicks) {
    hw_.Answer(0x06, 0x04, {}, 1);
    hw_.Answer(0x06, 0x04, {0}, 0, {2});
    SendMessage(hwnd(), g_deviceInfoRequestMessage, kSourceEcc, 0);
    EXPECT_EQ(Requests(0x06, 0x04), 0u);
    EXPECT_TRUE(frame_->m_firstTick[SourceSlot(kSourceEcc)]);

    nrv::AdvanceClock(3 * kMinute);
    SendMessage(hwnd(), g_deviceInfoRequestMessage, kSourceEcc, 0);
    EXPECT_FALSE(frame_->m_firstTick[SourceSlot(kSourceEcc)]);
    const size_t afterProbe = Requests(0x06, 0x04);
    EXPECT_GE(afterProbe, 2u);  // probed, reset and polled
    SendMessage(hwnd(), g_deviceInfoRequestMessage, kSourceEcc, 0);
    EXPECT_GT(Requests(0x06, 0x04), afterProbe);
    EXPECT_EQ(frame_->m_timer[SourceSlot(kSourceEcc)], 0u);
}

TEST_F(MonitorWindow, PopupClosedReleasesEachKindsGuard) {
    struct Case {
        WPARAM kind;
        LPARAM item;
        int word;
        DWORD before;
        DWORD after;
    } cases[] = {
        {1, 0, 0, 0xFFFFFFFF, 0},
        {2, 0x4, 1, 0x6, 0x2},
        {3, 0x1, 2, 0x3, 0x2},
        {4, 0x8, 3, 0xF, 0x7},
        {8, 0x2, 7, 0x3, 0x1},
        {5, 1, 4, 0xFFFFFFFF, 0xFFFF00FF},
        {6, 2, 5, 0xFFFFFFFF, 0xFF00FFFF},
        {5, 5, 4, 0xFFFFFFFF, 0xFFFF00FF},  // the byte of item 5 mod 4
        {7, 3, 6, 0x12345678, 0x12345678},
        {10, 3, 6, 0x12345678, 0x12345678},
    };
    for (const auto& c : cases) {
        frame_->m_popupState[c.word] = c.before;
        EXPECT_EQ(SendMessage(hwnd(), WM_POPUP_CLOSED, c.kind, c.item), 0);
        EXPECT_EQ(frame_->m_popupState[c.word], c.after) << "kind " << c.kind;
    }
    CWnd popup;
    frame_->m_ownedPopups[2] = &popup;
    SendMessage(hwnd(), WM_POPUP_CLOSED, 6, 2);
    EXPECT_EQ(frame_->m_ownedPopups[2], nullptr);
    SendMessage(hwnd(), WM_POPUP_CLOSED, 6, 40);  // an item beyond the table changes nothing else
    CWnd sheet;
    frame_->m_settingsSheet = &sheet;
    SendMessage(hwnd(), WM_POPUP_CLOSED, 20, 0);
    EXPECT_EQ(frame_->m_settingsSheet, nullptr);
}

TEST_F(MonitorWindow, DeviceChangePulsesTheNamedEvent) {
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, "NrvOnDeviceChangeEventName");
    ASSERT_NE(event, nullptr);
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0; });
    // Other device events leave it alone; the pulse only reaches a waiter already waiting.
    SendMessage(hwnd(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    for (int i = 0; i < 100000 && !woke; ++i) {
        SendMessage(hwnd(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_TRUE(woke);
    CloseHandle(event);
}

// A stand-in SNMP.EXE that notes each start's arguments in the machine's "snmp-starts.txt", then
// runs `then` (a shell line). The installed SNMP.EXE is a link to the build's: it is replaced,
// never written through.
std::filesystem::path InstallSnmpStandIn(const nrvtest::TestMachine& machine,
                                         const std::string& then) {
    auto log = machine.Root() / "snmp-starts.txt";
    std::filesystem::path program;
    EXPECT_EQ(nrv::ResolveWindowsPath("C:\\WINNT\\System32\\SNMP.EXE", program), ERROR_SUCCESS);
    std::filesystem::remove(program);
    std::ofstream(program) << "#!/bin/sh\necho \"start:$*\" >> '" << log.string() << "'\n"
                           << then << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return log;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(MonitorWindow, ResumeFromSuspendRestartsTheSnmpAgent) {
    auto log = InstallSnmpStandIn(machine_, "");
    auto starts = [&] { return ReadText(log); };

    PostMessage(hwnd(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    nrv::AdvanceClock(10);
    EXPECT_EQ(starts(), "");

    const DWORD before = GetTickCount();
    PostMessage(hwnd(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    nrv::AdvanceClock(10);
    // The handler waited for the first to end; the second runs on by itself.
    EXPECT_TRUE(
        nrvtest::WaitUntil([&] { return starts().size() >= 20; }, std::chrono::seconds(20)));
    EXPECT_EQ(starts(), "start:-CLOSE\nstart:\n");
    EXPECT_GE(GetTickCount() - before, 2000u);  // the pause between the two
}

TEST_F(MonitorWindow, AHungSnmpCloseIsGivenUpWithinTheBound) {
    // "-CLOSE" never ends: the handler gives up after its bound and starts no second agent.
    auto log = InstallSnmpStandIn(machine_, "[ \"$1\" = -CLOSE ] && exec sleep 1000");
    const DWORD before = GetTickCount();
    PostMessage(hwnd(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    nrv::AdvanceClock(10);
    const DWORD waited = GetTickCount() - before;
    EXPECT_GE(waited, kServiceWaitSeconds * 1000);
    EXPECT_LT(waited, kServiceWaitSeconds * 1000 + 1000);
    EXPECT_EQ(ReadText(log), "start:-CLOSE\n");
}

TEST_F(MonitorWindow, CloseMessageEndsTheWindowAndDestroyKillsTheTimers) {
    const HWND window = hwnd();
    frame_->SendMessage(WM_CLOSE);  // the frame deletes itself
    frame_ = nullptr;
    EXPECT_FALSE(IsWindow(window));
    nrv::AdvanceClock(10 * kMinute);  // no timer of the dead window fires
    EXPECT_EQ(Requests(0x13, 0x00), 0u);
}

}  // namespace
