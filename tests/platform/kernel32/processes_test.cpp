#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/base/command_line.h"
#include "platform/include/handles.h"
#include "platform/include/processes.h"
#include "platform/include/sync_objects.h"
#include "platform/kernel32/machine_programs.h"
#include "platform/machine/machine.h"
#include "platform/machine/process_identity.h"
#include "platform/machine/process_table.h"
#include "tests/support/test_machine.h"
#include "tests/support/test_program.h"

namespace {

constexpr DWORD kPatience = 20000;
constexpr const char* kSystemProgram = "C:\\WINNT\\System32\\TESTPROG.EXE";

class Processes : public ::testing::Test {
protected:
    Processes() { nrvtest::InstallTestProgram(kSystemProgram); }

    std::string ReportPath() const { return (machine_.Root() / "report.txt").string(); }

    // Runs a program to its end with CreateProcess; returns the error, or 0 and its exit code.
    DWORD Run(LPCSTR application, std::string commandLine, LPCSTR directory, DWORD& exitCode) {
        STARTUPINFO si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::filesystem::remove(ReportPath());
        if (!CreateProcess(application, commandLine.empty() ? nullptr : commandLine.data(), nullptr,
                           nullptr, FALSE, 0, nullptr, directory, &si, &pi))
            return GetLastError();
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, kPatience), WAIT_OBJECT_0);
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &exitCode));
        EXPECT_TRUE(CloseHandle(pi.hThread));
        EXPECT_TRUE(CloseHandle(pi.hProcess));
        return ERROR_SUCCESS;
    }
    std::map<std::string, std::vector<std::string>> Report() const {
        return nrvtest::ParseReport(nrvtest::ReadFile(ReportPath()));
    }

    nrvtest::TestMachine machine_;
};

TEST_F(Processes, CreateProcessHandsTheProgramItsCommandLine) {
    std::string report = ReportPath();
    struct Case {
        const char* application;
        std::string commandLine;
        const char* directory;
        std::vector<std::string> argv;
        std::string cwd;
    } cases[] = {
        // The steps after "exit" are never done, only reported.
        {nullptr,
         nrv::BuildCommandLine(
             {"testprog", "report", report, "exit", "7", "two words", "a\"b", "c\\"}),
         nullptr,
         {"TESTPROG.EXE", "report", report, "exit", "7", "two words", "a\"b", "c\\"},
         "C:\\WINNT\\System32"},
        // As the agent restarts SNMP.EXE: a path and a command line that starts with a blank.
        {kSystemProgram,
         " report " + report + " exit 7",
         "C:\\winnt",
         {"TESTPROG.EXE", "report", report, "exit", "7"},
         "C:\\WINNT"},
    };
    for (const auto& c : cases) {
        DWORD exitCode = 0;
        ASSERT_EQ(Run(c.application, c.commandLine, c.directory, exitCode),
                  static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(exitCode, 7u);
        auto r = Report();
        EXPECT_EQ(r["image"], std::vector<std::string>{kSystemProgram});
        EXPECT_EQ(r["cmdline"], std::vector<std::string>{c.commandLine});
        // The host shows it by its image's name, its first word and the kernel's name alike.
        EXPECT_EQ(r["argv"], c.argv);
        EXPECT_EQ(r["name"], std::vector<std::string>{"TESTPROG.EXE"});
        EXPECT_EQ(r["cwd"], std::vector<std::string>{c.cwd});
        EXPECT_EQ(r["identity"], std::vector<std::string>{"operador"});
    }
}

TEST_F(Processes, BareNamesFollowTheSearchOrderAndNeverTheCurrentDirectory) {
    for (const char* copy :
         {"C:\\WINNT\\ONLYWIN.EXE", "C:\\WINNT\\BOTH.EXE", "C:\\WINNT\\System32\\BOTH.EXE",
          "C:\\Temp\\PLANTED.EXE", "C:\\Temp\\TESTPROG.EXE"})
        nrvtest::InstallTestProgram(copy);
    setenv(nrv::kCurrentDirEnv, "C:\\Temp", 1);
    struct Case {
        const char* program;
        DWORD error;
        const char* image;
    } cases[] = {
        {"TESTPROG", ERROR_SUCCESS, kSystemProgram},
        {"testprog.exe", ERROR_SUCCESS, kSystemProgram},
        {"BOTH", ERROR_SUCCESS, "C:\\WINNT\\System32\\BOTH.EXE"},
        {"onlywin", ERROR_SUCCESS, "C:\\WINNT\\ONLYWIN.EXE"},
        {"PLANTED", ERROR_FILE_NOT_FOUND, nullptr},
        {"PLANTED.EXE", ERROR_FILE_NOT_FOUND, nullptr},
        {"C:\\Temp\\PLANTED.EXE", ERROR_SUCCESS,
         "C:\\Temp\\PLANTED.EXE"},  // named with its directory
        {"NOSUCH", ERROR_FILE_NOT_FOUND, nullptr},
        {"C:\\NoDir\\X.EXE", ERROR_PATH_NOT_FOUND, nullptr},
    };
    for (const auto& c : cases) {
        DWORD exitCode = 0;
        DWORD error =
            Run(nullptr, std::string(c.program) + " report " + ReportPath(), nullptr, exitCode);
        EXPECT_EQ(error, c.error) << c.program;
        if (c.image && error == ERROR_SUCCESS) {
            EXPECT_EQ(Report()["image"], std::vector<std::string>{c.image}) << c.program;
        }
    }
    unsetenv(nrv::kCurrentDirEnv);
}

TEST_F(Processes, CreateProcessRefusesWhatItCannotDo) {
    std::filesystem::path host;
    nrv::ResolveWindowsPath("C:\\WINNT\\NOTES.EXE", host);
    nrvtest::InstallTestProgram("C:\\WINNT\\LOCKED.EXE");
    std::ofstream(host) << "just text\n";
    chmod(host.c_str(), 0755);
    nrv::ResolveWindowsPath("C:\\WINNT\\LOCKED.EXE", host);
    chmod(host.c_str(), 0644);
    struct Case {
        const char* commandLine;
        BOOL inherit;
        DWORD flags;
        bool environment;
        DWORD startupFlags;
        const char* directory;
        DWORD error;
    } cases[] = {
        {"TESTPROG", FALSE, 0x4 /* suspended */, false, 0, nullptr, ERROR_INVALID_PARAMETER},
        {"TESTPROG", FALSE, CREATE_NEW_CONSOLE | DETACHED_PROCESS, false, 0, nullptr,
         ERROR_INVALID_PARAMETER},
        {"TESTPROG", TRUE, 0, false, 0, nullptr, ERROR_NOT_SUPPORTED},
        {"TESTPROG", FALSE, 0, true, 0, nullptr, ERROR_NOT_SUPPORTED},
        {"TESTPROG", FALSE, 0, false, STARTF_USESTDHANDLES, nullptr, ERROR_NOT_SUPPORTED},
        {"TESTPROG", FALSE, 0, false, 0, "C:\\NoDir", ERROR_DIRECTORY},
        {"NOTES", FALSE, 0, false, 0, nullptr, ERROR_BAD_EXE_FORMAT},
        {"LOCKED", FALSE, 0, false, 0, nullptr, ERROR_ACCESS_DENIED},
        {"C:\\..\\machine.json", FALSE, 0, false, 0, nullptr, ERROR_ACCESS_DENIED},
    };
    char environment[] = "A=1\0";
    for (const auto& c : cases) {
        STARTUPINFO si = {};
        si.cb = sizeof si;
        si.dwFlags = c.startupFlags;
        PROCESS_INFORMATION pi = {};
        std::string line = c.commandLine;
        EXPECT_FALSE(CreateProcess(nullptr, line.data(), nullptr, nullptr, c.inherit, c.flags,
                                   c.environment ? environment : nullptr, c.directory, &si, &pi))
            << c.commandLine;
        EXPECT_EQ(GetLastError(), c.error) << c.commandLine;
    }
    EXPECT_TRUE(nrv::ListMachineProcesses().empty());
}

TEST_F(Processes, TableListsARunningProgramUntilItEnds) {
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(nrvtest::StartTestProgram(
        "sleep", pi, CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    auto listed = nrv::ListMachineProcesses();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].key.pid, static_cast<int>(pi.dwProcessId));
    EXPECT_EQ(listed[0].imagePath, kSystemProgram);
    EXPECT_EQ(listed[0].commandLine, "TESTPROG sleep");
    EXPECT_EQ(listed[0].user, "operador");
    EXPECT_FALSE(listed[0].localSystem);

    EXPECT_TRUE(TerminateProcess(pi.hProcess, 9));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 9u);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(GetExitCodeProcess(pi.hThread, &code));  // a thread handle is not a process handle
    EXPECT_TRUE(nrv::ListMachineProcesses().empty());
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

TEST_F(Processes, ServiceProgramsRunAsLocalSystem) {
    HANDLE reported = CreateEvent(nullptr, TRUE, FALSE, "reported");
    nrv::ProgramLaunch launch;
    launch.imagePath = "c:\\winnt\\system32\\testprog.exe";
    launch.commandLine = "TESTPROG report " + ReportPath() + " set-event reported sleep";
    launch.asLocalSystem = true;
    launch.ownConsole = true;
    nrv::ProcessKey key;
    ASSERT_EQ(nrv::StartMachineProgram(launch, key), static_cast<DWORD>(ERROR_SUCCESS));
    auto listed = nrv::ListMachineProcesses();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].key, key);
    EXPECT_EQ(listed[0].imagePath, kSystemProgram);  // as the disk spells it
    EXPECT_EQ(listed[0].user, "SYSTEM");
    EXPECT_TRUE(listed[0].localSystem);
    EXPECT_EQ(WaitForSingleObject(reported, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(Report()["identity"], std::vector<std::string>{"SYSTEM LocalSystem"});
    EXPECT_EQ(Report()["image"], std::vector<std::string>{kSystemProgram});
    kill(key.pid, SIGKILL);
    waitpid(key.pid, nullptr, 0);
    CloseHandle(reported);
}

TEST(CommandLineOfAHostProgram, IsItsArgvAsAWindowsCommandLine) {
    EXPECT_EQ(nrv::SplitCommandLine(GetCommandLine()), ::testing::internal::GetArgvs());
}

TEST(ProcessIdentity, AReusedPidIsNotTakenForTheOldProcess) {
    nrv::ProcessKey me = nrv::CurrentProcessKey();
    EXPECT_EQ(me.pid, static_cast<int>(GetCurrentProcessId()));
    EXPECT_TRUE(nrv::IsProcessAlive(me));
    EXPECT_FALSE(nrv::IsProcessAlive({me.pid, me.startTicks + 1}));
    EXPECT_TRUE(nrv::IsThreadAlive(me, nrv::CurrentThreadKey()));
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(nrv::IsProcessAlive({static_cast<int>(child), 0}));
}

TEST(ProcessIdentity, AProcessKnownAliveIsSeenToEndBeforeItsParentCollectsIt) {
    int line[2];
    ASSERT_EQ(pipe(line), 0);
    pid_t child = fork();
    if (child == 0) {
        char c;
        close(line[1]);
        _exit(read(line[0], &c, 1) == 0 ? 0 : 1);  // ends when the parent closes its end
    }
    close(line[0]);
    const nrv::ProcessKey key{static_cast<int>(child),
                              nrv::ProcessStartTicks(static_cast<int>(child)).value_or(-1)};
    EXPECT_TRUE(nrv::IsProcessAlive(key));
    EXPECT_TRUE(nrv::IsProcessAlive(key));  // asked again, from what was learnt the first time
    close(line[1]);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(nrv::IsProcessAlive(key));  // ended, not yet collected
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(nrv::IsProcessAlive(key));
}

TEST(ProcessIdentity, AForkedChildKnowsItsOwnIds) {
    const nrv::ProcessKey parent = nrv::CurrentProcessKey();
    const int parentThread = nrv::CurrentThreadKey();
    pid_t child = fork();
    if (child == 0) {
        const bool own = nrv::CurrentProcessKey().pid == static_cast<int>(getpid()) &&
                         nrv::CurrentThreadKey() == static_cast<int>(gettid()) &&
                         GetCurrentProcessId() == static_cast<DWORD>(getpid()) &&
                         nrv::CurrentProcessKey() != parent &&
                         nrv::CurrentThreadKey() != parentThread;
        _exit(own ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
