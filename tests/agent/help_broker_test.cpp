#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

#include "agent/app/alert_app.h"
#include "agent/app/help_broker.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/named_pipes.h"
#include "platform/include/nrv/help_calls.h"
#include "platform/include/winhelp.h"
#include "tests/support/background_run.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

TEST(HelpBroker, TheRequestHoldsDataCommandAndTheFileNamePadded) {
    auto request = HelpRequest(65, HELP_CONTEXT, "Trelv3.hlp");
    DWORD words[3];
    std::memcpy(words, request.data(), sizeof words);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 65u);
    EXPECT_EQ(words[2], static_cast<DWORD>(HELP_CONTEXT));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 12)), "Trelv3.hlp");
    EXPECT_TRUE(std::all_of(request.begin() + 12 + 10, request.end(),
                            [](unsigned char b) { return b == 0; }));
    // A name of 256 characters or more fills the field, without a terminator.
    auto full = HelpRequest(1, 2, std::string(300, 'x'));
    EXPECT_EQ(full.size(), 268u);
    EXPECT_EQ(full.back(), 'x');
}

TEST(HelpBroker, HelpGoesToTheBrokerWhenItServesAndToTheFrameworksHelpOtherwise) {
    nrvtest::TestMachine machine;
    CAlertApp app;
    std::size_t before = nrv::RecordedHelpCalls().size();
    app.WinHelp(68, HELP_CONTEXT);
    auto calls = nrv::RecordedHelpCalls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().file, "Trelv3.hlp");
    EXPECT_EQ(calls.back().command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(calls.back().data, 68u);

    nrvtest::BackgroundRun broker(machine.Root(), {"run", "NRVHELP.EXE"});
    ASSERT_TRUE(nrvtest::WaitUntil(
        [] { return WaitNamedPipe(kHelpBrokerPipe, NMPWAIT_USE_DEFAULT_WAIT) != FALSE; }));
    app.WinHelp(70, HELP_CONTEXT);
    EXPECT_EQ(nrv::RecordedHelpCalls().size(), before + 1);  // the broker took it
    nlohmann::json notice;
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        auto out = machine.Tool({"notices", "--json"}).out;
        // WaitNamedPipe's probe made no request: only the help request is recorded.
        if (out.empty()) return false;
        notice = nlohmann::json::parse(out.substr(0, out.find('\n')));
        return true;
    }));
    EXPECT_EQ(notice["channel"], "help");
    EXPECT_EQ(notice["command"], HELP_CONTEXT);
    EXPECT_EQ(notice["data"], 70);
    EXPECT_EQ(notice["text"], "Trelv3.hlp");
    broker.Kill();
}

// Clients that hold the broker's pipe and say nothing hang no one: while every instance has one,
// the agent's help is told the pipe is busy at once and goes to the framework's help; the broker
// drops each silent client after its time-out (machine time) and serves the next.
TEST(HelpBroker, SilentClientsNeitherHangTheAgentNorKeepTheBrokerFromServing) {
    nrvtest::TestMachine machine;
    ASSERT_EQ(machine.Tool({"clock", "virtual"}).exitCode, 0);
    CAlertApp app;
    nrvtest::BackgroundRun broker(machine.Root(), {"run", "NRVHELP.EXE"});
    ASSERT_TRUE(nrvtest::WaitUntil(
        [] { return WaitNamedPipe(kHelpBrokerPipe, NMPWAIT_USE_DEFAULT_WAIT) != FALSE; }));
    std::vector<HANDLE> silent;
    for (int i = 0; i < 18; ++i) {
        HANDLE h = CreateFile(kHelpBrokerPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            silent.push_back(h);
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
    }
    EXPECT_EQ(silent.size(), 4u) << "the broker's instances";
    std::size_t before = nrv::RecordedHelpCalls().size();
    app.WinHelp(69, HELP_CONTEXT);
    EXPECT_EQ(nrv::RecordedHelpCalls().size(), before + 1) << "the framework's help took it";

    // Each guard starts its wait when its instance has taken the client: the clock is moved on
    // until one has dropped its silent client and listens again.
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        machine.Tool({"clock", "advance", "2500"});
        return WaitNamedPipe(kHelpBrokerPipe, NMPWAIT_USE_DEFAULT_WAIT) != FALSE;
    }));
    app.WinHelp(71, HELP_CONTEXT);
    EXPECT_EQ(nrv::RecordedHelpCalls().size(), before + 1) << "the broker took it";
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        return machine.Tool({"notices", "--json"}).out.find("\"data\":71") != std::string::npos;
    }));
    broker.Kill();
    for (HANDLE h : silent) CloseHandle(h);
}

}  // namespace
