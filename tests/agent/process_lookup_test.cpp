// Finding programs and services: ToolHelp's executable texts on the kinds that have it, the
// performance data's instances on Windows NT, and the walk of a malformed performance block.
#include "agent/probes/process_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "agent/probes/platform_checks.h"
#include "platform/include/handles.h"
#include "platform/include/processes.h"
#include "platform/include/registry.h"
#include "tests/support/test_machine.h"
#include "tests/support/test_program.h"
#include "tests/support/wait_until.h"

namespace {

// A booted machine of a kind with its SNMP agent up.
struct BootedMachine {
    explicit BootedMachine(const char* platform, std::vector<std::string> options = {})
        : machine(WithPlatform(platform, std::move(options))) {
        ResetPlatformChecks();
        EXPECT_EQ(machine.Tool({"boot"}).exitCode, 0);
    }
    ~BootedMachine() { ResetPlatformChecks(); }
    static std::vector<std::string> WithPlatform(const char* platform,
                                                 std::vector<std::string> options) {
        options.insert(options.begin(), {"--platform", platform});
        return options;
    }
    nrvtest::TestMachine machine;
};

TEST(ProcessLookup, ToolHelpComparesTheEndOfTheExecutableText) {
    struct Case {
        const char* platform;
        const char* name;
        bool found;
    } cases[] = {
        {"win98", "SNMP.EXE", true},    // C:\WINDOWS\SNMP.EXE
        {"win98", "snmp.exe", true},    // without regard to case
        {"win98", "\\SNMP.EXE", true},  // the whole path is the text on 95/98
        {"win98", "SNMP", false},
        {"win2000", "snmp.exe", true},  // the file name on NT kinds
        {"win2000", "\\SNMP.EXE", false},
        {"nt4", "SNMP.EXE", false},  // NT 4 has no ToolHelp functions
        {"nt351", "SNMP.EXE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.name);
        BootedMachine m(c.platform);
        if (c.found)
            EXPECT_TRUE(nrvtest::WaitUntil([&] { return IsProcessRunning(c.name); }));
        else
            EXPECT_FALSE(IsProcessRunning(c.name));
    }
}

TEST(ProcessLookup, APathEndingInSnmpExIsNotTheAgent) {
    BootedMachine m("win98");
    ASSERT_EQ(m.machine.Tool({"run", "SNMP.EXE", "-CLOSE"}).exitCode, 0);
    nrvtest::InstallTestProgram("C:\\WINDOWS\\SNMP.EX");
    STARTUPINFO si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    char line[] = "C:\\WINDOWS\\SNMP.EX sleep";
    ASSERT_TRUE(CreateProcess("C:\\WINDOWS\\SNMP.EX", line, nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &si, &pi));
    EXPECT_TRUE(IsProcessRunning("SNMP.EX"));
    EXPECT_FALSE(IsProcessRunning("SNMP.EXE"));
    TerminateProcess(pi.hProcess, 0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST(ProcessLookup, PerformanceDataNamesInstancesWithoutExtension) {
    BootedMachine m("nt4");
    EXPECT_TRUE(nrvtest::WaitUntil([] { return IsProcessRunningNT("snmp"); }));
    EXPECT_TRUE(IsProcessRunningNT("services"));
    EXPECT_FALSE(IsProcessRunningNT("SNMP.EXE"));
    EXPECT_FALSE(IsProcessRunningNT("SALERTM"));
}

TEST(ProcessLookup, ServicesAreAskedOfTheManagerByAdministratorsAndOrdinaryUsersAlike) {
    for (const bool admin : {true, false}) {
        BootedMachine m(
            "nt4", admin ? std::vector<std::string>{} : std::vector<std::string>{"--no-admin"});
        EXPECT_TRUE(nrvtest::WaitUntil([] { return IsServiceRunning("SNMP"); })) << admin;
        EXPECT_FALSE(IsServiceRunning("NOSUCH"));
    }
}

// A performance block of the machine, as the registry gives it.
std::vector<BYTE> PerformanceBlock() {
    std::vector<BYTE> block(65536);
    DWORD size = static_cast<DWORD>(block.size());
    EXPECT_EQ(RegQueryValueEx(HKEY_PERFORMANCE_DATA, "230", nullptr, nullptr, block.data(), &size),
              ERROR_SUCCESS);
    block.resize(size);
    return block;
}

void PutWord(std::vector<BYTE>& block, std::size_t at, DWORD value) {
    std::memcpy(block.data() + at, &value, 4);
}

DWORD WordAt(const std::vector<BYTE>& block, std::size_t at) {
    DWORD v;
    std::memcpy(&v, block.data() + at, 4);
    return v;
}

TEST(ProcessLookup, AMalformedPerformanceBlockFindsNothing) {
    BootedMachine m("nt4");
    ASSERT_TRUE(nrvtest::WaitUntil([] { return IsProcessRunningNT("snmp"); }));
    const std::vector<BYTE> good = PerformanceBlock();
    ASSERT_TRUE(PerfDataHasInstance(good.data(), good.size(), "_Total"));
    const std::size_t object = WordAt(good, 24);
    const std::size_t instance = object + WordAt(good, object + 4);

    // A block cut anywhere before the end of the last instance's name finds nothing of it.
    const std::string total("_\0T\0o\0t\0a\0l\0", 12);
    const std::size_t nameEnd =
        std::search(good.begin(), good.end(), total.begin(), total.end()) - good.begin() + 12;
    for (std::size_t size = 0; size < nameEnd; ++size) {
        std::vector<BYTE> cut(good.begin(), good.begin() + size);
        EXPECT_FALSE(PerfDataHasInstance(cut.data(), cut.size(), "_Total")) << size;
    }
    struct Spoil {
        const char* what;
        std::size_t at;
        DWORD value;
    } spoils[] = {
        {"signature", 4, 0x00410052},  // "RA" for "RF"
        {"header length past the end", 24, 0xFFFFFFF0},
        {"definition length past the end", object + 4, 0x7FFFFFFF},
        {"name offset past the end", instance + 16, 0xFFFFFF00},
        {"name length past the end", instance + 20, 0x7FFFFFFF},
        {"instance that does not move on", instance, 0},
        {"instance length past the end", instance, 0xFFFFFFF0},
    };
    for (const auto& s : spoils) {
        std::vector<BYTE> bad = good;
        PutWord(bad, s.at, s.value);
        EXPECT_FALSE(PerfDataHasInstance(bad.data(), bad.size(), "_Total")) << s.what;
    }
    // An instance count far beyond what the block holds ends with the block.
    std::vector<BYTE> many = good;
    PutWord(many, object + 40, 0xFFFFFFFF);
    EXPECT_TRUE(PerfDataHasInstance(many.data(), many.size(), "_Total"));
    EXPECT_FALSE(PerfDataHasInstance(many.data(), many.size(), "nosuch"));
}

}  // namespace
