#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/include/handles.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/in_process_modules.h"
#include "platform/include/nrv/system_modules.h"
#include "platform/machine/paths.h"
#include "tests/support/test_machine.h"

namespace {

using AnswerFn = DWORD(WINAPI*)();

// The host file a module's code was loaded from.
std::filesystem::path LoadedFrom(HMODULE module) {
    auto proc = GetProcAddress(module, "TestVerAnswer");
    Dl_info info{};
    if (!proc || !dladdr(reinterpret_cast<void*>(proc), &info)) return {};
    return std::filesystem::canonical(info.dli_fname);
}

class Modules : public ::testing::Test {
protected:
    void SetUp() override { setenv("TESTVER_ENTRY", "", 1); }
    void TearDown() override {
        unsetenv(nrv::kImagePathEnv);
        unsetenv(nrv::kCurrentDirEnv);
        unsetenv("TESTVER_ENTRY");
    }
    // What TESTVER.DLL's entry was called for since the test began: "A" attach, "D" detach.
    static std::string Entries() {
        const char* entries = std::getenv("TESTVER_ENTRY");
        return entries ? entries : "";
    }
    std::filesystem::path Drive() const { return m.Root() / "drive_c"; }
    std::filesystem::path Place(const std::string& dir, const std::string& name) const {
        std::filesystem::create_directories(Drive() / dir);
        auto to = Drive() / dir / name;
        std::filesystem::copy_file(Drive() / "WINNT" / "System32" / "TESTVER.DLL", to);
        return std::filesystem::canonical(to);
    }
    nrvtest::TestMachine m;
};

TEST_F(Modules, SearchApplicationThenSystemThenWindowsDirectoryNeverTheCurrentOne) {
    const auto system = std::filesystem::canonical(Drive() / "WINNT" / "System32" / "TESTVER.DLL");
    const auto app = Place("App", "TestVer.dll");
    const auto windows = Place("WINNT", "WINONLY.DLL");
    Place("Here", "CWDONLY.DLL");
    setenv(nrv::kCurrentDirEnv, "C:\\Here", 1);

    struct Case {
        const char* image;
        const char* name;
        std::filesystem::path from;
    } cases[] = {
        {"", "TESTVER.DLL", system},
        {"C:\\App\\PROG.EXE", "testver", app},
        {"C:\\App\\PROG.EXE", "WinOnly.Dll", windows},
        {"", "C:\\App\\TESTVER.DLL", app},
        {"", "cwdonly.dll", {}},
    };
    for (const auto& c : cases) {
        setenv(nrv::kImagePathEnv, c.image, 1);
        SetLastError(0);
        HMODULE h = LoadLibrary(c.name);
        const DWORD error = GetLastError();
        if (!h) {
            EXPECT_TRUE(c.from.empty()) << c.name;
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << c.name;
        } else {
            EXPECT_EQ(LoadedFrom(h), c.from) << c.name;
            auto answer = reinterpret_cast<AnswerFn>(GetProcAddress(h, "TestVerAnswer"));
            EXPECT_EQ(answer(), 436u);
            EXPECT_TRUE(FreeLibrary(h));
        }
    }
}

TEST_F(Modules, FreeLibraryCountsReferences) {
    HMODULE first = LoadLibrary("testver.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadLibrary("TESTVER"), first);
    EXPECT_EQ(GetModuleHandle("TestVer.DLL"), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandle("testver"), first);
    EXPECT_TRUE(FreeLibrary(first));
    SetLastError(0);
    EXPECT_EQ(GetModuleHandle("testver"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(Entries(), "AD");  // attached once, detached by the last free
}

// A DLL's entry runs at each load that makes it loaded and at its last free, and each load
// starts with the DLL's state afresh, as a library mapped anew would.
TEST_F(Modules, EachLoadAttachesAfreshAndTheLastFreeDetaches) {
    HMODULE h = LoadLibrary("TESTVER.DLL");
    ASSERT_NE(h, nullptr);
    auto calls = reinterpret_cast<AnswerFn>(GetProcAddress(h, "TestVerCalls"));
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls(), 1u);
    EXPECT_EQ(calls(), 2u);
    EXPECT_EQ(LoadLibrary("testver"), h);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(Entries(), "A");
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(Entries(), "AD");
    EXPECT_EQ(GetProcAddress(h, "TestVerCalls"), nullptr);  // freed: the handle names nothing

    for (const char* name : {"TESTVER.DLL", "C:\\WINNT\\System32\\TESTVER.DLL"}) {
        HMODULE again = LoadLibrary(name);
        ASSERT_NE(again, nullptr) << name;
        calls = reinterpret_cast<AnswerFn>(GetProcAddress(again, "TestVerCalls"));
        ASSERT_NE(calls, nullptr) << name;
        EXPECT_EQ(calls(), 1u) << name;
        EXPECT_TRUE(FreeLibrary(again));
    }
    EXPECT_EQ(Entries(), "ADADAD");

    // An attach that fails fails the load, after the DLL's detach.
    setenv("TESTVER_REFUSE", "1", 1);
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("TESTVER.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    unsetenv("TESTVER_REFUSE");
    EXPECT_EQ(Entries(), "ADADADAD");
    EXPECT_EQ(GetModuleHandle("TESTVER.DLL"), nullptr);
    HMODULE after = LoadLibrary("TESTVER.DLL");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(GetProcAddress(after, "TestVerCalls"))(), 1u);
    EXPECT_TRUE(FreeLibrary(after));
}

// A kept image serves a later load only while the search would find the same file: one
// replaced on the disk, or another placed in a directory searched before, is loaded anew.
TEST_F(Modules, AReplacedOrOutrankedDllIsLoadedAnew) {
    setenv(nrv::kImagePathEnv, "C:\\App\\PROG.EXE", 1);
    const auto app = Place("App", "SWAP.DLL");
    HMODULE h = LoadLibrary("SWAP.DLL");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "TestVerAnswer"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));
    // Replaced as an installer does: written aside, then renamed over the old file.
    const auto aside = Drive() / "App" / "SWAP.NEW";
    std::filesystem::copy_file(Drive() / "WINNT" / "System32" / "WCDMI.DLL", aside);
    std::filesystem::rename(aside, app);
    h = LoadLibrary("swap");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetProcAddress(h, "TestVerAnswer"), nullptr);
    EXPECT_NE(GetProcAddress(h, "DmiRegister"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));

    // From the system directory while the application's has none; then one is placed there,
    // in a directory made after the load.
    setenv(nrv::kImagePathEnv, "C:\\Later\\PROG.EXE", 1);
    h = LoadLibrary("TESTVER.DLL");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LoadedFrom(h),
              std::filesystem::canonical(Drive() / "WINNT" / "System32" / "TESTVER.DLL"));
    EXPECT_TRUE(FreeLibrary(h));
    const auto later = Place("Later", "TESTVER.DLL");
    h = LoadLibrary("TESTVER.DLL");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LoadedFrom(h), later);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(Modules, ExportsAreTheModulesOwnAndFailuresNameTheirCause) {
    HMODULE h = LoadLibrary("TESTVER.DLL");
    ASSERT_NE(h, nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(h, "malloc"), nullptr);  // the C library's, not the module's
    EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(1)), nullptr);  // no ordinals
    EXPECT_NE(GetProcAddress(h, "nrv_version_resource"), nullptr);       // data exports count
    // The DLL and the program share one platform layer, and so the last error.
    using FailFn = BOOL(WINAPI*)(DWORD);
    auto fail = reinterpret_cast<FailFn>(GetProcAddress(h, "TestVerFail"));
    ASSERT_NE(fail, nullptr);
    SetLastError(0);
    EXPECT_FALSE(fail(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    FreeLibrary(h);

    std::ofstream(Drive() / "WINNT" / "System32" / "TEXT.DLL") << "not a library";
    struct Case {
        const char* name;
        DWORD error;
    } cases[] = {
        {"NOSUCH.DLL", ERROR_MOD_NOT_FOUND},
        {"C:\\WINNT\\NOSUCH.DLL", ERROR_MOD_NOT_FOUND},
        {"C:\\..\\..\\lib\\x.so", ERROR_ACCESS_DENIED},
        {"text.dll", ERROR_BAD_EXE_FORMAT},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(c.name), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "TestVerAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

DWORD WINAPI FakeAnswer() {
    return 7;
}

TEST_F(Modules, InProcessModulesWinOverFiles) {
    nrv::RegisterInProcessModule("TESTVER.DLL", {{"TestVerAnswer", &FakeAnswer}});
    HMODULE h = LoadLibrary("C:\\WINNT\\System32\\testver.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(GetProcAddress(h, "TestVerAnswer"))(), 7u);
    EXPECT_EQ(GetProcAddress(h, "nrv_version_resource"), nullptr);
    EXPECT_EQ(GetModuleHandle("testver"), h);
    EXPECT_TRUE(nrv::UnregisterInProcessModule("testver"));
    EXPECT_FALSE(nrv::UnregisterInProcessModule("testver"));
    EXPECT_EQ(GetModuleHandle("testver"), h);  // loaded until freed
    EXPECT_TRUE(FreeLibrary(h));

    HMODULE file = LoadLibrary("TESTVER.DLL");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(GetProcAddress(file, "TestVerAnswer"))(), 436u);
    FreeLibrary(file);
}

TEST(SystemModules, Kernel32IsAlwaysThereAndHidesTheProcessOnWindows95) {
    nrvtest::TestMachine m({"--platform", "win95"});
    HMODULE kernel = GetModuleHandle("kernel32");
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(LoadLibrary("KERNEL32.DLL"), kernel);
    EXPECT_TRUE(FreeLibrary(kernel));
    EXPECT_TRUE(FreeLibrary(kernel));
    EXPECT_EQ(GetModuleHandle("KERNEL32.DLL"), kernel);

    using RegisterFn = DWORD(WINAPI*)(DWORD, DWORD);
    auto reg = reinterpret_cast<RegisterFn>(GetProcAddress(kernel, "RegisterServiceProcess"));
    ASSERT_NE(reg, nullptr);
    EXPECT_FALSE(nrv::IsRegisteredServiceProcess());
    EXPECT_EQ(reg(0, RSP_SIMPLE_SERVICE), 1u);
    EXPECT_TRUE(nrv::IsRegisteredServiceProcess());
    EXPECT_EQ(reg(0, RSP_UNREGISTER_SERVICE), 1u);
    EXPECT_FALSE(nrv::IsRegisteredServiceProcess());
    EXPECT_EQ(reg(static_cast<DWORD>(getpid()) + 1, RSP_SIMPLE_SERVICE), 0u);
    EXPECT_EQ(reg(0, 7), 0u);
    EXPECT_FALSE(nrv::IsRegisteredServiceProcess());

    nrvtest::TestMachine nt({"--platform", "nt4"});
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(kernel, "RegisterServiceProcess"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

TEST(SystemModules, Imm32IsThereOnlyOnceLoaded) {
    nrvtest::TestMachine m({"--platform", "nt4"});
    EXPECT_EQ(GetModuleHandle("imm32.dll"), nullptr);
    HMODULE imm = LoadLibrary("IMM32");
    ASSERT_NE(imm, nullptr);
    EXPECT_EQ(GetModuleHandle("imm32.dll"), imm);
    using DisableFn = BOOL(WINAPI*)(DWORD);
    auto disable = reinterpret_cast<DisableFn>(GetProcAddress(imm, "ImmDisableIme"));
    ASSERT_NE(disable, nullptr);
    EXPECT_EQ(nrv::ImeDisabledThreadId(), std::nullopt);
    EXPECT_TRUE(disable(0));
    EXPECT_EQ(nrv::ImeDisabledThreadId(), 0u);
    EXPECT_TRUE(FreeLibrary(imm));
    EXPECT_EQ(GetModuleHandle("imm32.dll"), nullptr);
}

TEST(SystemModules, TheProgramIsAModuleOfItsOwn) {
    nrvtest::TestMachine m;
    HMODULE program = GetModuleHandle(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GetModuleHandle(nullptr), program);
    EXPECT_TRUE(FreeLibrary(program));
    EXPECT_EQ(GetModuleHandle(nullptr), program);
    EXPECT_EQ(GetProcAddress(nullptr, "malloc"), nullptr);
}

}  // namespace
