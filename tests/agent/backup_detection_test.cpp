// The detection of proactive backup software on both platform kinds: Backup Exec's SMART client
// by its processes, services and key, the Cheyenne SmartDrive agents by their "Enable" values
// with their process or mutex; what is absent, disabled or of the wrong type counts as none.
#include "agent/probes/backup_detection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agent/monitor/hardware_probe.h"
#include "agent/probes/platform_checks.h"
#include "agent/res/string_ids.h"
#include "agent/res/string_table.h"
#include "platform/include/handles.h"
#include "platform/include/processes.h"
#include "platform/include/registry.h"
#include "platform/include/sync_objects.h"
#include "platform/include/winsvc.h"
#include "tests/agent/registry_values.h"
#include "tests/support/test_machine.h"
#include "tests/support/test_program.h"
#include "tests/support/wait_until.h"

namespace {

// A booted machine of a kind; the test program runs under the names given.
class BackupMachine {
public:
    explicit BackupMachine(const char* platform) : machine_({"--platform", platform}) {
        ResetPlatformChecks();
        EXPECT_EQ(machine_.Tool({"boot"}).exitCode, 0);
    }
    ~BackupMachine() {
        for (auto& pi : programs_) nrvtest::EndTestProgram(pi);
        for (HANDLE h : mutexes_) CloseHandle(h);
        ResetPlatformChecks();
    }
    // Runs the test program as PATH until the machine goes.
    void Run(const std::string& path) {
        nrvtest::InstallTestProgram(path);
        STARTUPINFO si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::string line = path + " sleep";
        ASSERT_TRUE(CreateProcess(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &si, &pi));
        programs_.push_back(pi);
    }
    void HoldMutex(const char* name) { mutexes_.push_back(CreateMutex(nullptr, FALSE, name)); }
    void Enable(const char* key, DWORD value) { nrvtest::WriteMachineDword(key, "Enable", value); }
    const nrvtest::TestMachine& Machine() const { return machine_; }

private:
    nrvtest::TestMachine machine_;
    std::vector<PROCESS_INFORMATION> programs_;
    std::vector<HANDLE> mutexes_;
};

std::string StatusText(BOOL* detected = nullptr) {
    CHardwareProbe probe;
    std::string text;
    BOOL found = probe.GetBackupStatusText(text);
    if (detected) *detected = found;
    return text;
}

TEST(BackupDetection, NothingInstalledIsNotDetectedOnEitherKind) {
    for (const char* platform : {"win98", "nt4"}) {
        SCOPED_TRACE(platform);
        BackupMachine m(platform);
        BOOL detected = TRUE;
        EXPECT_EQ(StatusText(&detected), LoadAppString(IDS_BACKUP_NOT_DETECTED));
        EXPECT_FALSE(detected);
    }
}

TEST(BackupDetection, BackupExecOnWindows98ByEitherProgram) {
    for (const char* program : {"C:\\WINDOWS\\BEDFPSVC.EXE", "C:\\BKUP\\salertm.exe"}) {
        SCOPED_TRACE(program);
        BackupMachine m("win98");
        m.Run(program);
        BOOL detected = FALSE;
        EXPECT_EQ(StatusText(&detected), LoadAppString(IDS_BACKUP_DETECTED));
        EXPECT_TRUE(detected);
        EXPECT_FALSE(DetectCheyenneSmartDrive());
    }
}

TEST(BackupDetection, BackupExecOnWindowsNtByServiceOrByKeyAndProgram) {
    {
        BackupMachine m("nt4");
        SC_HANDLE manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service =
            CreateService(manager, "SMARTClient", "SMART Client", SERVICE_ALL_ACCESS,
                          SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                          "TESTSVC.EXE", nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(service, nullptr) << GetLastError();
        EXPECT_FALSE(DetectSeagateBackupExec());
        ASSERT_TRUE(StartService(service, 0, nullptr));
        EXPECT_TRUE(nrvtest::WaitUntil([] { return DetectSeagateBackupExec(); }));
        SERVICE_STATUS status{};
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
    }
    BackupMachine m("nt4");
    m.Run("C:\\BKUP\\SALERTM.EXE");
    EXPECT_FALSE(DetectSeagateBackupExec());  // the program without the key
    nrvtest::WriteMachineDword(kBackupExecKey, "Installed", 1);
    EXPECT_TRUE(DetectSeagateBackupExec());
    EXPECT_TRUE(DetectBackupSoftware());
}

TEST(BackupDetection, CheyenneOnWindows98FallsFromArcSoloToBackup) {
    BackupMachine m("win98");
    m.Run("C:\\CHEY\\CBENGINE.EXE");
    m.Enable(kCheyenneBackupSmartDriveKey, 1);
    m.Enable(kArcSoloSmartDriveKey, 0);  // present but off: Cheyenne Backup is asked
    EXPECT_TRUE(DetectCheyenneSmartDrive());
    // Once ARCsolo's is on, its own engine decides, and it does not run.
    m.Enable(kArcSoloSmartDriveKey, 1);
    EXPECT_FALSE(DetectCheyenneSmartDrive());
    m.Run("C:\\CHEY\\ASENGINE.EXE");
    EXPECT_TRUE(DetectCheyenneSmartDrive());
}

TEST(BackupDetection, ArcServeOnWindowsNtNeedsItsValueAndItsMutex) {
    BackupMachine m("nt4");
    m.Enable(kArcServeSmartDriveKey, 1);
    EXPECT_FALSE(DetectBackupSoftware());  // no "ASDM32Mutex"
    m.HoldMutex("ASDM32Mutex");
    EXPECT_TRUE(DetectBackupSoftware());
    // "Enable" as a text "1" does not read as 1, nor does a longer value.
    nrvtest::WriteMachineValue(kArcServeSmartDriveKey, "Enable", REG_SZ, {'1', 0});
    EXPECT_FALSE(DetectCheyenneSmartDrive());
    nrvtest::WriteMachineValue(kArcServeSmartDriveKey, "Enable", REG_BINARY, {1, 0, 0, 0, 0});
    EXPECT_FALSE(DetectCheyenneSmartDrive());
}

// The machine's stand-ins, as `nrvmachine init --backup` installs them, found once it booted.
TEST(BackupDetection, TheMachinesStandInsAreFoundOnEachKind) {
    struct Case {
        const char* product;
        const char* platform;
        bool seagate;
    } cases[] = {
        {"seagate", "nt4", true},
        {"seagate", "win98", true},
        {"cheyenne", "nt4", false},
        {"cheyenne", "win95", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " on " + c.platform);
        nrvtest::TestMachine m({"--platform", c.platform, "--backup", c.product});
        ResetPlatformChecks();
        EXPECT_FALSE(DetectBackupSoftware());  // not before its programs run
        ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
        EXPECT_TRUE(nrvtest::WaitUntil([] { return DetectBackupSoftware(); }));
        EXPECT_EQ(DetectSeagateBackupExec(), c.seagate);
        EXPECT_EQ(DetectCheyenneSmartDrive(), !c.seagate);
        m.Tool({"shutdown"});
        ResetPlatformChecks();
    }
    const auto dir = nrvtest::MakeTempDir("nrv-backup");
    auto refused =
        nrvtest::RunProgram({NRVMACHINE_BIN, "init", (dir / "m").string(), "--backup", "tape"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("seagate or cheyenne"), std::string::npos) << refused.err;
    std::filesystem::remove_all(dir);
}

TEST(BackupDetection, AnOrdinaryUserFindsWhatAnAdministratorFinds) {
    nrvtest::TestMachine m({"--platform", "nt4", "--no-admin", "--user", "ana"});
    ResetPlatformChecks();
    nrvtest::ChangeAsAdministrator([](nrv::RegistryChanges& changes) {
        changes.SetValue(HKEY_LOCAL_MACHINE, kArcServeSmartDriveKey,
                         {"Enable", REG_DWORD, nrvtest::DwordValue(1).data});
    });
    HANDLE mutex = CreateMutex(nullptr, FALSE, "ASDM32Mutex");
    EXPECT_TRUE(DetectBackupSoftware());
    CloseHandle(mutex);
    ResetPlatformChecks();
}

}  // namespace
