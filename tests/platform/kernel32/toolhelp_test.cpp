// ToolHelp's process snapshots and the registry's performance data, as a program finds them.
#include "platform/include/tlhelp32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/include/handles.h"
#include "platform/include/modules.h"
#include "platform/include/registry.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

std::vector<std::string> SnapshotTexts() {
    std::vector<std::string> texts;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return texts;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        texts.push_back(entry.szExeFile);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    CloseHandle(snapshot);
    return texts;
}

TEST(ToolHelp, ExportsAndTextsFollowThePlatformKind) {
    struct Case {
        const char* platform;
        bool exported;
        const char* adminText;  // what the snapshot names NRVADMIN.EXE by
    } cases[] = {{"win95", true, "C:\\WINDOWS\\SYSTEM\\NRVADMIN.EXE"},
                 {"win98", true, "C:\\WINDOWS\\SYSTEM\\NRVADMIN.EXE"},
                 {"nt351", false, nullptr},
                 {"nt4", false, nullptr},
                 {"win2000", true, "NRVADMIN.EXE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        nrvtest::TestMachine m({"--platform", c.platform});
        ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
        HMODULE kernel = LoadLibrary("KERNEL32.DLL");
        for (const char* name : {"CreateToolhelp32Snapshot", "Process32First", "Process32Next"})
            EXPECT_EQ(GetProcAddress(kernel, name) != nullptr, c.exported) << name;
        FreeLibrary(kernel);
        if (!c.exported) {
            EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
            continue;
        }
        EXPECT_TRUE(nrvtest::WaitUntil([&] {
            for (const auto& t : SnapshotTexts())
                if (t == c.adminText) return true;
            return false;
        }));
    }
}

TEST(ToolHelp, RefusesWhatItDoesNotKnow) {
    nrvtest::TestMachine m({"--platform", "win98"});
    EXPECT_EQ(CreateToolhelp32Snapshot(0x8, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry = {};
    entry.dwSize = 200;
    EXPECT_FALSE(Process32First(snapshot, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(snapshot);
}

TEST(PerformanceData, TheProcessObjectAndItsCounterNames) {
    nrvtest::TestMachine m;
    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE,
                           "software\\microsoft\\windows nt\\currentversion\\perflib\\009", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS);
    char names[512] = {};
    DWORD size = sizeof names, type = 0;
    ASSERT_EQ(
        RegQueryValueEx(key, "Counters", nullptr, &type, reinterpret_cast<BYTE*>(names), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    std::string list(names, size);
    EXPECT_NE(list.find(std::string("230\0Process\0", 12)), std::string::npos);
    RegCloseKey(key);

    // Asked with no room, it says how much it needs; then it fills the block.
    BYTE small[16];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(HKEY_PERFORMANCE_DATA, "230", nullptr, &type, small, &size),
              ERROR_MORE_DATA);
    std::vector<BYTE> block(size);
    EXPECT_EQ(RegQueryValueEx(HKEY_PERFORMANCE_DATA, "230", nullptr, &type, block.data(), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(block.data(), "P\0E\0R\0F\0", 8), 0);
    DWORD total, objects;
    std::memcpy(&total, block.data() + 20, 4);
    std::memcpy(&objects, block.data() + 28, 4);
    EXPECT_EQ(total, size);
    EXPECT_EQ(objects, 1u);
    EXPECT_EQ(RegCloseKey(HKEY_PERFORMANCE_DATA), ERROR_SUCCESS);
    // An object the machine does not keep gives a block without objects.
    size = static_cast<DWORD>(block.size());
    EXPECT_EQ(RegQueryValueEx(HKEY_PERFORMANCE_DATA, "238", nullptr, &type, block.data(), &size),
              ERROR_SUCCESS);
    std::memcpy(&objects, block.data() + 28, 4);
    EXPECT_EQ(objects, 0u);
    // The wide call names the objects alike and gives the same block.
    std::vector<BYTE> wide(block.size());
    DWORD wideSize = static_cast<DWORD>(wide.size());
    EXPECT_EQ(
        RegQueryValueExW(HKEY_PERFORMANCE_DATA, u"238", nullptr, &type, wide.data(), &wideSize),
        ERROR_SUCCESS);
    EXPECT_EQ(wideSize, size);
    std::memcpy(&objects, wide.data() + 28, 4);
    EXPECT_EQ(objects, 0u);
}

TEST(PerformanceData, Windows9xHasNone) {
    nrvtest::TestMachine m({"--platform", "win95"});
    BYTE block[64];
    DWORD size = sizeof block;
    EXPECT_EQ(RegQueryValueEx(HKEY_PERFORMANCE_DATA, "230", nullptr, nullptr, block, &size),
              ERROR_INVALID_HANDLE);
}

}  // namespace
