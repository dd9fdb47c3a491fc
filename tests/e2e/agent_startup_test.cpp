// The agent program on a machine: how it starts, refuses a second instance, acts on its
// switches and ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "tests/support/background_run.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::BackgroundRun;
using nrvtest::TestMachine;

// Message boxes are captioned with the application's title, string 57344.
constexpr const char* kLibraryError = "NrvAlert: ERRO: NRVHCI.DLL não pode ser carregado.\n";

// True once a running agent holds its single-instance event.
bool AgentRunning() {
    HANDLE h = OpenEvent(EVENT_MODIFY_STATE, FALSE, "EVENT: NRVALERT IS ALREADY RUNNING");
    if (h) CloseHandle(h);
    return h != nullptr;
}

bool AgentWindowExists(const TestMachine& m) {
    return m.Tool({"windows"}).out.find("\"NRVAlert\"") != std::string::npos;
}

// Boots the machine and waits for its administrator mutex when an administrator is logged on.
void Boot(const TestMachine& m, bool administrator = true) {
    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    if (!administrator) return;
    ASSERT_TRUE(nrvtest::WaitUntil(
        [] {
            HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, "IsAdminMutex");
            if (h) CloseHandle(h);
            return h != nullptr;
        },
        std::chrono::seconds(20)));
}

std::filesystem::path SystemFile(const std::string& name) {
    std::filesystem::path host;
    nrv::ResolveWindowsPath("C:\\WINNT\\System32\\" + name, host);
    return host;
}

// The registered message names `listen --json` printed, in order.
std::vector<std::string> HeardNames(const std::string& json) {
    std::vector<std::string> names;
    const std::string key = "\"name\":\"";
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
        at += key.size();
        names.push_back(json.substr(at, json.find('"', at) - at));
    }
    return names;
}

TEST(AgentStartup, RunsRefusesASecondInstanceAndClosesOnRequest) {
    TestMachine m;
    Boot(m);
    BackgroundRun agent(m.Root(), {"run", "NRVALERT.EXE", "/EXE"});
    ASSERT_TRUE(nrvtest::WaitUntil(AgentRunning, std::chrono::seconds(20))) << agent.Err();
    // The window comes once the library is loaded and checked, a moment after the event.
    EXPECT_TRUE(nrvtest::WaitUntil([&] { return AgentWindowExists(m); }, std::chrono::seconds(20)));

    auto second = m.Tool({"run", "NRVALERT.EXE", "/exe"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err, "NrvAlert: NRVAlert já se encontra em execução.\n");
    EXPECT_FALSE(agent.Wait(std::chrono::seconds(0)).has_value());  // the first one runs on

    EXPECT_EQ(m.Tool({"run", "NRVALERT.EXE", "/C"}).exitCode, 0);
    EXPECT_EQ(agent.Wait(std::chrono::seconds(20)), 0);
    EXPECT_FALSE(AgentRunning());
}

TEST(AgentStartup, AKilledAgentDoesNotBlockTheNextStart) {
    TestMachine m;
    {
        BackgroundRun first(m.Root(), {"run", "NRVALERT.EXE", "/EXE"});
        ASSERT_TRUE(nrvtest::WaitUntil(AgentRunning, std::chrono::seconds(20)));
        ASSERT_EQ(m.Tool({"shutdown"}).exitCode, 0);  // ends it as a crash would
        first.Wait(std::chrono::seconds(20));
    }
    BackgroundRun next(m.Root(), {"run", "NRVALERT.EXE", "/EXE"});
    EXPECT_TRUE(nrvtest::WaitUntil(AgentRunning, std::chrono::seconds(20))) << next.Err();
}

TEST(AgentStartup, SwitchesActAndEndTheProcessWithoutAWindow) {
    // What a switch that needs an administrator says when it does nothing.
    auto refused = [](const char* which) {
        return std::string("NRVALERT: ") + which +
               " needs an administrator; nothing done (the administrator check finds no "
               "\"IsAdminMutex\": is the user an administrator and the machine booted?)\n";
    };
    auto unknown = [](const char* which) {
        return std::string("NRVALERT: unknown switch ") + which +
               " (the switches are /C, /I, /L, /U and /EXE); nothing done for it\n";
    };
    struct Case {
        std::vector<std::string> initArgs;
        std::string commandLine;
        std::vector<std::string> heard;
        std::string err;
        int exitCode;  // not 0 when a switch did nothing
    } cases[] = {
        {{}, "/C -L", {"NRVALERT: Close", "NRVALERT: Change settings"}, "", 0},
        {{}, "-l/l", {"NRVALERT: Change settings", "NRVALERT: Change settings"}, "", 0},
        // C needs an administrator
        {{"--no-admin"}, "/C -L", {"NRVALERT: Change settings"}, refused("/C"), 1},
        {{"--no-admin"}, "/U", {}, refused("/U"), 1},
        {{"--no-admin"}, "-i", {}, refused("/I"), 1},
        {{"--platform", "win95", "--no-admin"},
         "/C",
         {"NRVALERT: Close"},
         "",
         0},  // on 95 everyone is
        // An unknown switch is said at once; alone it starts nothing.
        {{}, "/Z", {}, unknown("/Z"), 1},
        {{}, "/L -q", {"NRVALERT: Change settings"}, unknown("-q"), 0},
    };
    for (const auto& c : cases) {
        TestMachine m(c.initArgs);
        Boot(m, nrv::Machine::Current().Settings().admin);
        BackgroundRun listen(m.Root(), {"listen", "--name", "NRVALERT: Close", "--name",
                                        "NRVALERT: Change settings", "--timeout", "1", "--json"});
        ASSERT_TRUE(nrvtest::WaitUntil(
            [&] { return m.Tool({"windows"}).out.find("nrvmachine listen") != std::string::npos; },
            std::chrono::seconds(20)));
        auto run = m.Tool({"run", "NRVALERT.EXE", c.commandLine});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.commandLine << run.err;
        EXPECT_EQ(run.err, c.err) << c.commandLine;
        EXPECT_FALSE(AgentWindowExists(m));
        listen.Wait(std::chrono::seconds(20));
        EXPECT_EQ(HeardNames(listen.Out()), c.heard) << c.commandLine;
    }
}

// An argument gets to the agent as it was written, in the machine's code page, whether a user
// runs the agent or another program of the machine starts it: its command line is converted once,
// where it comes in from the host.
TEST(AgentStartup, AnAccentedArgumentReachesTheAgentAsWritten) {
    TestMachine m;
    Boot(m);
    const std::string said =
        "NRVALERT: unknown switch /ç (the switches are /C, /I, /L, /U and "
        "/EXE); nothing done for it\n";
    for (const std::vector<std::string>& run :
         {std::vector<std::string>{"run", "NRVALERT.EXE", "/ção"},
          std::vector<std::string>{"run", "TESTPROG.EXE", "run", "NRVALERT.EXE /ção"}}) {
        auto r = m.Tool(run);
        EXPECT_EQ(r.exitCode, 1) << run[1] << r.err;
        EXPECT_EQ(r.err, said) << run[1];
    }
}

TEST(AgentStartup, InstallCreatesTheSettingsKeyAndUninstallDeletesTheTree) {
    const std::string key = "HKLM\\System\\CurrentControlSet\\Services\\NRVALERT";
    TestMachine m;
    Boot(m);
    EXPECT_NE(m.Tool({"reg", "query", key}).exitCode, 0);
    EXPECT_EQ(m.Tool({"run", "NRVALERT.EXE", "-install"}).exitCode, 0);
    EXPECT_EQ(m.Tool({"reg", "query", key}).exitCode, 0);
    m.Tool({"reg", "add", key + "\\Parameters", "/v", "HideTaskbarIcon", "/t", "REG_DWORD", "/d",
            "1", "/f"});
    EXPECT_EQ(m.Tool({"run", "NRVALERT.EXE", "/u"}).exitCode, 0);
    EXPECT_NE(m.Tool({"reg", "query", key}).exitCode, 0);

    TestMachine user({"--no-admin"});
    Boot(user, false);
    EXPECT_EQ(user.Tool({"run", "NRVALERT.EXE", "/I"}).exitCode, 1);  // refused
    EXPECT_NE(user.Tool({"reg", "query", key}).exitCode, 0);
}

TEST(AgentStartup, HardwareLibraryProblemsStopStartUp) {
    struct Case {
        const char* what;
        void (*spoil)(const TestMachine&);
        std::string err;
    } cases[] = {
        {"missing library",
         [](const TestMachine&) { std::filesystem::remove(SystemFile("NRVHCI.DLL")); },
         kLibraryError},
        {"wrong version",
         [](const TestMachine& m) {
             m.Tool({"hw", "set", "version", "\"4.35\""});
         },
         kLibraryError},
        {"failing version call",
         [](const TestMachine& m) {
             m.Tool({"hw", "fail", "version", "2"});
         },
         kLibraryError},
        {"missing exports",
         [](const TestMachine&) {
             std::filesystem::remove(SystemFile("NRVHCI.DLL"));
             std::filesystem::copy_file(SystemFile("TESTVER.DLL"), SystemFile("NRVHCI.DLL"));
         },
         "NRVALERT: not started: NRVHCI.DLL lacks NHCIGetVersion or NHCIRequest\n"},
    };
    for (const auto& c : cases) {
        TestMachine m;
        c.spoil(m);
        auto r = m.Tool({"run", "NRVALERT.EXE", "/EXE"});
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_FALSE(AgentRunning()) << c.what;
    }
}

TEST(AgentStartup, NtStartWithoutExeGivesUpWhenNoServiceStarts) {
    // The 119 one-second waits of machine time pass in about a tenth of a real second.
    TestMachine m({"--time-scale", "1000"});
    for (const char* line : {"", "-EXE"}) {
        auto r = m.Tool({"run", "NRVALERT.EXE", line});
        EXPECT_EQ(r.exitCode, 1) << line;
        EXPECT_EQ(r.err,
                  "NRVALERT: not started: the service NRVALERT did not start within 119 seconds "
                  "(to run the agent as a plain process, start it with /EXE)\n")
            << line;
    }
}

}  // namespace

namespace {

// On a machine whose message boxes wait, the start-up error is a window a person reads and
// closes: the second agent stays until its box is answered, then ends.
TEST(AgentStartup, ASecondStartsErrorWaitsForItsAnswerOnAMachineWhoseBoxesWait) {
    TestMachine m({"--message-boxes", "wait"});
    Boot(m);
    BackgroundRun agent(m.Root(), {"run", "NRVALERT.EXE", "/EXE"});
    ASSERT_TRUE(nrvtest::WaitUntil(AgentRunning, std::chrono::seconds(20))) << agent.Err();
    BackgroundRun second(m.Root(), {"run", "NRVALERT.EXE", "/exe"});
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return m.Tool({"messageboxes"}).out.find("-> waiting") != std::string::npos; },
        std::chrono::seconds(20)))
        << m.Tool({"messageboxes"}).out;
    EXPECT_NE(m.Tool({"messageboxes"}).out.find("\"NRVAlert já se encontra em execução.\""),
              std::string::npos);
    EXPECT_FALSE(second.Wait(std::chrono::milliseconds(0)).has_value());
    ASSERT_EQ(m.Tool({"key", "NrvAlert", "enter"}).exitCode, 0);
    EXPECT_EQ(second.Wait(std::chrono::seconds(20)), 1);
    EXPECT_NE(m.Tool({"messageboxes"}).out.find("-> OK (key)"), std::string::npos);
    EXPECT_FALSE(agent.Wait(std::chrono::seconds(0)).has_value());  // the first one runs on
    EXPECT_EQ(m.Tool({"run", "NRVALERT.EXE", "/C"}).exitCode, 0);
    EXPECT_EQ(agent.Wait(std::chrono::seconds(20)), 0);
}

}  // namespace
