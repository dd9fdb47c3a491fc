#include <gtest/gtest.h>

#include <algorithm>

#include "platform/machine/machine.h"
#include "platform/machine/process_table.h"
#include "platform/setup/boot_programs.h"
#include "tests/support/test_machine.h"
#include "tests/support/test_program.h"

namespace {

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

TEST(RunCommand, PassesStreamsArgumentsAndExitCode) {
    nrvtest::TestMachine m;
    nrvtest::InstallTestProgram("C:\\WINNT\\System32\\TESTPROG.EXE");
    auto r = m.Tool({"run", "TESTPROG", "report", "-", "out", "hello", "err", "oops", "cat", "exit",
                     "7", "two words", "a\"b", "c\\", "--machine"},
                    "typed\n");
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.err, "oops\n");
    auto report = nrvtest::ParseReport(r.out);
    EXPECT_EQ(report["image"], std::vector<std::string>{"C:\\WINNT\\System32\\TESTPROG.EXE"});
    std::vector<std::string> argv = {"TESTPROG.EXE", "report", "-",   "out",      "hello",
                                     "err",          "oops",   "cat", "exit",     "7",
                                     "two words",    "a\"b",   "c\\", "--machine"};
    EXPECT_EQ(report["argv"], argv);
    EXPECT_EQ(report["name"], std::vector<std::string>{"TESTPROG.EXE"});
    EXPECT_EQ(report["cmdline"],
              std::vector<std::string>{"TESTPROG report - out hello err oops cat exit 7 \"two "
                                       "words\" \"a\\\"b\" c\\ --machine"});
    EXPECT_NE(r.out.find("hello\ntyped\n"), std::string::npos);
}

TEST(RunCommand, TheProgramsTextsReachTheHostInItsEncoding) {
    nrvtest::TestMachine m;
    nrvtest::InstallTestProgram("C:\\WINNT\\System32\\TESTPROG.EXE");
    // The program writes the code page's bytes; the host reads UTF-8, also in the C locale.
    for (const char* locale : {"", "C"}) {
        std::vector<std::string> argv = {"/usr/bin/env"};
        if (*locale) argv.push_back(std::string("LC_ALL=") + locale);
        argv.insert(argv.end(), {NRVMACHINE_BIN, "--machine", m.Root().string(), "run", "TESTPROG",
                                 "out", "O serviço já existe", "err", "Atenção €"});
        auto r = nrvtest::RunProgram(argv);
        EXPECT_EQ(r.exitCode, 0) << locale;
        EXPECT_EQ(r.out, "O serviço já existe\n") << locale;
        EXPECT_EQ(r.err, "Atenção €\n") << locale;
    }
}

TEST(RunCommand, ReportsWhatItCannotRun) {
    nrvtest::TestMachine m;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {{{"run", "NOSUCH"}, 127},
                 {{"run", "C:\\WINNT\\System32"}, 127},
                 {{"run"}, 2},
                 // Libraries are not programs: refused, not started to crash.
                 {{"run", "NRVHCI.DLL"}, 126},
                 {{"run", "NrvEvnt.Dll"}, 126}};
    for (const auto& c : cases) {
        auto r = m.Tool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        EXPECT_EQ(CountOf(r.err, "\n"), 1) << r.err;
        EXPECT_EQ(r.err.rfind("nrvmachine run: ", 0), 0u) << r.err;
    }
}

TEST(BootAndShutdown, BootStartsTheBootProgramsAndShutdownEndsEveryProcess) {
    nrvtest::TestMachine m;
    nrvtest::InstallTestProgram("C:\\WINNT\\System32\\TESTPROG.EXE");
    EXPECT_EQ(nrv::AddBootProgram("TESTPROG sleep"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(nrv::AddBootProgram("MISSING.EXE"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(nrv::AddBootProgram("C:\\WINNT\\System32\\TESTPROG.EXE ignore-term sleep"),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(nrv::AddBootProgram("TESTPROG\nexit 1"), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(nrv::AddBootProgram(" "), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    auto boot = m.Tool({"boot"});
    EXPECT_EQ(boot.exitCode, 0);
    EXPECT_EQ(boot.err, "boot: cannot start MISSING.EXE: no such program\n");
    // Every machine also starts its standing components at boot (the administrator check's
    // holder and the help broker); an NT machine's service
    // control manager (and the services it starts) run as the system, beside them.
    auto all = nrv::ListMachineProcesses();
    std::vector<nrv::MachineProcess> running;
    for (const auto& p : all)
        if (!p.localSystem) running.push_back(p);
    ASSERT_EQ(running.size(), 4u);
    EXPECT_EQ(running[0].imagePath, "C:\\WINNT\\System32\\NRVADMIN.EXE");
    EXPECT_EQ(running[1].imagePath, "C:\\WINNT\\System32\\NRVHELP.EXE");
    EXPECT_EQ(all[0].imagePath, "C:\\WINNT\\System32\\SERVICES.EXE");
    auto ps = m.Tool({"ps"});
    EXPECT_EQ(ps.exitCode, 0);
    EXPECT_EQ(ps.out.rfind("PID", 0), 0u);
    EXPECT_EQ(CountOf(ps.out, "C:\\WINNT\\System32\\TESTPROG.EXE"), 2) << ps.out;
    for (const auto& p : running)
        EXPECT_NE(ps.out.find(std::to_string(p.key.pid) + " "), std::string::npos);
    EXPECT_NE(ps.out.find("operador"), std::string::npos);

    // The one that ignores the polite request is killed after the grace time.
    auto down = m.Tool({"shutdown"});
    EXPECT_EQ(down.exitCode, 0) << down.err;
    for (const auto& p : all) EXPECT_FALSE(nrv::IsProcessAlive(p.key));
    EXPECT_TRUE(nrv::ListMachineProcesses().empty());
    EXPECT_EQ(CountOf(m.Tool({"ps"}).out, "\n"), 1);
}

}  // namespace
