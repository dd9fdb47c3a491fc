#include <gtest/gtest.h>

#include "tests/agent/device_poller_support.h"

namespace {

using nrvtest::IdeRecord;
using nrvtest::IndexInput;
using nrvtest::MonitorRecord;
using nrvtest::PollStep;
using nrvtest::SourceCase;

class PollerTest : public ::testing::Test {
protected:
    nrvtest::MonitorWindowSetup w;
};

// Drive letters C: and D: (bits 2 and 3); every bit set, to see the locator keep bits 0-25.
constexpr DWORD kCD = 0xC;
constexpr DWORD kAllBits = 0xFFFFFFFF;

TEST_F(PollerTest, EachSourceMapsItsStatusesAndKeepsWhatItStored) {
    const std::vector<SourceCase> cases = {
        {"temperature from 0: critical, critical again, normal, another normal, a failure",
         &CMainFrame::ResetTemperatureState,
         &CMainFrame::PollTemperature,
         kNhciTemperatureStatus,
         {},
         {{0, {0, 0, 0, 0}, {}},
          {0, {1, 0, 0, 0}, {{3, 15, 0, 0, 0, 0}}},
          {0, {2, 0, 0, 0}, {{3, 15, 0, 0, 0, 0}}},
          {0, {0, 0, 0, 0}, {{2, 15, 0, 0, 0, 0}}},
          {0, {5, 0, 0, 0}, {{2, 15, 0, 0, 0, 0}}},
          {4, {1, 0, 0, 0}, {}},
          {0, {5, 0, 0, 0}, {}}}},
        {"temperature normal at the first reading, in a value of the library's own: nothing",
         &CMainFrame::ResetTemperatureState,
         &CMainFrame::PollTemperature,
         kNhciTemperatureStatus,
         {},
         {{0, {3, 0, 0, 0}, {}},
          {0, {3, 0, 0, 0}, {}},
          {0, {1, 0, 0, 0}, {{3, 15, 0, 0, 0, 0}}},
          {0, {3, 0, 0, 0}, {{2, 15, 0, 0, 0, 0}}}}},
        {"temperature: a failed request is no reading; critical at the first reading raises",
         &CMainFrame::ResetTemperatureState,
         &CMainFrame::PollTemperature,
         kNhciTemperatureStatus,
         {},
         {{4, {7, 0, 0, 0}, {}}, {0, {2, 0, 0, 0}, {{3, 15, 0, 0, 0, 0}}}}},
        {"IDE drive already failing at the first poll",
         &CMainFrame::ResetIdeStates,
         &CMainFrame::PollIdeDrives,
         kNhciIdeRecord,
         IndexInput(1),
         {{0, IdeRecord(3, kCD), {{1, 15, 0x400000C, 0x400000C, 1, 0}}}}},
        {"IDE drive 2 -> 4 -> 2",
         &CMainFrame::ResetIdeStates,
         &CMainFrame::PollIdeDrives,
         kNhciIdeRecord,
         IndexInput(0),
         {{0, IdeRecord(2, kCD), {}},
          {0, IdeRecord(4, kCD), {{16, 15, 0xC, 0xC, 1, 0}}},
          {0, IdeRecord(2, kCD), {{0, 15, 0xC, 0xC, 1, 0}}}}},
        {"IDE drive 7: letters beyond Z left out; an unknown status is stored silently",
         &CMainFrame::ResetIdeStates,
         &CMainFrame::PollIdeDrives,
         kNhciIdeRecord,
         IndexInput(7),
         {{0, IdeRecord(3, kAllBits), {{1, 15, 0x1FFFFFFF, 0x1FFFFFFF, 1, 0}}},
          {0, IdeRecord(9, kAllBits), {}},
          {0, IdeRecord(2, kAllBits), {{0, 15, 0x1FFFFFFF, 0x1FFFFFFF, 1, 0}}}}},
        {"IDE drive failed request, absent, unmonitored: the stored status stays",
         &CMainFrame::ResetIdeStates,
         &CMainFrame::PollIdeDrives,
         kNhciIdeRecord,
         IndexInput(3),
         {{0, IdeRecord(3, kCD), {{1, 15, 0xC00000C, 0xC00000C, 1, 0}}},
          {5, IdeRecord(2, kCD), {}},
          {0, IdeRecord(2, kCD, 0, 1), {}},
          {0, IdeRecord(2, kCD, 1, 0), {}},
          {0, IdeRecord(3, kCD), {}},
          // The words are read as 32 bits: a high byte alone means present and monitored.
          {0, IdeRecord(2, kCD, 0x1000000, 0x1000000), {{0, 15, 0xC00000C, 0xC00000C, 1, 0}}}}},
        {"IDE index 8 is not polled",
         &CMainFrame::ResetIdeStates,
         &CMainFrame::PollIdeDrives,
         kNhciIdeRecord,
         IndexInput(8),
         {{0, IdeRecord(3, kCD), {}}}},
        {"CPU reporting absent after errors keeps the errors",
         &CMainFrame::ResetCpuStates,
         &CMainFrame::PollCpus,
         kNhciCpuStatus,
         IndexInput(3),
         {{0, {3}, {{15, 15, 3, 3, 0, 0}}},
          {0, {1}, {}},
          {0, {3}, {}},
          {0, {2}, {{14, 15, 3, 3, 0, 0}}},
          {0, {6}, {}},
          {0, {2}, {{14, 15, 3, 3, 0, 0}}},
          {2, {3}, {}}}},
        {"battery: every status; an answer that writes nothing reads normal",
         &CMainFrame::ResetBatteryStates,
         &CMainFrame::PollBatteries,
         kNhciBatteryStatus,
         IndexInput(1),
         {{0, {3}, {{18, 15, 1, 1, 0, 0}}},
          {0, {4}, {{19, 15, 1, 1, 0, 0}}},
          {0, {5}, {{20, 15, 1, 1, 0, 0}}},
          {0, {2}, {{17, 15, 1, 1, 0, 0}}},
          {0, {9}, {}},
          {0, {}, {{17, 15, 1, 1, 0, 0}}},
          {1, {5}, {}},
          {0, {2}, {}}}},
        {"PC Card: critical with result 10, warning, safe; a slot answering 10 without a status",
         &CMainFrame::ResetPcCardStates,
         &CMainFrame::PollPcCards,
         kNhciPcCardThermalStatus,
         IndexInput(2),
         {{10, {4}, {{23, 15, 2, 2, 0, 0}}},
          {0, {3}, {{22, 15, 2, 2, 0, 0}}},
          {0, {2}, {{21, 15, 2, 2, 0, 0}}},
          {0, {7}, {}},
          {10, {}, {{21, 15, 2, 2, 0, 0}}},
          {1, {4}, {}},
          {3, {4}, {}},
          {0, {2}, {}}}},
        {"monitor temperature condition: fault and back",
         &CMainFrame::ResetMonitorStates,
         &CMainFrame::PollMonitors,
         kNhciMonitorRecord,
         {2},
         {{0, MonitorRecord({{471, 1}}), {}},
          {0, MonitorRecord({{471, 2}}), {{10, 15, 0x20001, 2, 0, 0}}},
          {0, MonitorRecord({{471, 1}}), {{9, 15, 0x20001, 2, 0, 0}}}}},
        {"monitor condition 1 -> 3 -> 2, then not reported",
         &CMainFrame::ResetMonitorStates,
         &CMainFrame::PollMonitors,
         kNhciMonitorRecord,
         {5},
         {{0, MonitorRecord({{470, 3}}), {}},
          {0, MonitorRecord({{470, 1}}), {}},
          {0, MonitorRecord({{470, 2}}), {{11, 15, 0x50004, 5, 0, 0}}},
          {0, MonitorRecord({{470, 0}}), {}},
          {0, MonitorRecord({{470, 1}}), {{9, 15, 0x50004, 5, 0, 0}}}}},
        {"monitor: every condition at once, in the order examined",
         &CMainFrame::ResetMonitorStates,
         &CMainFrame::PollMonitors,
         kNhciMonitorRecord,
         {7},
         {{0,
           MonitorRecord({{467, 2}, {468, 2}, {469, 2}, {470, 2}, {471, 2}, {472, 2}}),
           {{10, 15, 0x70001, 7, 0, 0},
            {11, 15, 0x70002, 7, 0, 0},
            {11, 15, 0x70004, 7, 0, 0},
            {11, 15, 0x70008, 7, 0, 0},
            {11, 15, 0x70010, 7, 0, 0},
            {11, 15, 0x70020, 7, 0, 0}}}}},
        {"monitor absent or failing: nothing",
         &CMainFrame::ResetMonitorStates,
         &CMainFrame::PollMonitors,
         kNhciMonitorRecord,
         {0},
         {{0, MonitorRecord({{471, 2}}, 0), {}},
          {6, MonitorRecord({{471, 2}}), {}},
          {0, MonitorRecord({{471, 2}}, 0x1000000), {{10, 15, 1, 0, 0, 0}}}}},
    };
    for (const SourceCase& c : cases) nrvtest::RunSourceCase(w, c);
}

TEST_F(PollerTest, ResetsStartEveryItemAtNormal) {
    CMainFrame& f = *w.frame;
    f.m_lastTemperatureStatus = 9;
    f.m_temperatureRead = TRUE;
    for (DWORD& s : f.m_ideStates) s = 9;
    for (auto& condition : f.m_monitorStates)
        for (BYTE& s : condition) s = 9;
    for (int i = 0; i < 4; ++i) f.m_cpuStates[i] = f.m_batteryStates[i] = f.m_pcCardStates[i] = 9;
    f.ResetTemperatureState();
    f.ResetIdeStates();
    f.ResetMonitorStates();
    f.ResetCpuStates();
    f.ResetBatteryStates();
    f.ResetPcCardStates();
    EXPECT_EQ(f.m_lastTemperatureStatus, 0u);
    EXPECT_FALSE(f.m_temperatureRead);
    for (DWORD s : f.m_ideStates) EXPECT_EQ(s, 2u);
    for (const auto& condition : f.m_monitorStates)
        for (BYTE s : condition) EXPECT_EQ(s, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.m_cpuStates[i], 2);
        EXPECT_EQ(f.m_batteryStates[i], 2);
        EXPECT_EQ(f.m_pcCardStates[i], 2);
    }
}

TEST_F(PollerTest, ItemsChangingInOnePollRaiseInItemOrder) {
    w.hw.Answer(0x05, 0x00, {}, kNhciNoSuchItem);
    w.hw.Answer(0x05, 0x00, IndexInput(6), 0, IdeRecord(4, 0));
    w.hw.Answer(0x05, 0x00, IndexInput(2), 0, IdeRecord(3, 0x10));
    w.frame->ResetIdeStates();
    w.frame->PollIdeDrives();
    EXPECT_EQ(w.capture.Take(),
              nrvtest::ExpectedChannels(
                  {{1, 15, 0x8000010, 0x8000010, 1, 0}, {16, 15, 0x18000000, 0x18000000, 1, 0}}));
}

TEST_F(PollerTest, RequestsGetTheirInputAndAZeroedOrPresetOutput) {
    w.frame->PollIdeDrives();
    w.frame->PollBatteries();
    w.frame->PollPcCards();
    ASSERT_EQ(w.hw.Calls().size(), 16u);
    for (const auto& call : w.hw.Calls()) {
        EXPECT_EQ(call.reserved, 0u);
        EXPECT_TRUE(call.hadInput);
        // The battery and PC Card statuses are preset to 2 before they are asked for.
        EXPECT_EQ(call.outputZeroed, call.requestClass == 0x05);
    }
}

}  // namespace
