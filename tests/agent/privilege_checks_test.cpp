#include <gtest/gtest.h>

#include <cstdlib>

#include "agent/monitor/hardware_probe.h"
#include "agent/probes/platform_checks.h"
#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

// Creates "IsAdminMutex" open to everyone, as LocalSystem or as the logged-on user.
HANDLE CreateAdminMutexAs(bool localSystem) {
    if (localSystem) setenv(nrv::kIdentityEnv, "LocalSystem", 1);
    HANDLE h = CreateMutex(nullptr, FALSE, "IsAdminMutex");
    unsetenv(nrv::kIdentityEnv);
    return h;
}

TEST(PrivilegeChecks, AdministratorNeedsAMutexThatAnAdministratorMade) {
    struct Case {
        const char* platform;
        int mutexBy;  // 0 none, 1 the ordinary user, 2 LocalSystem
        bool expected;
    } cases[] = {
        {"nt4", 0, false},  {"nt4", 1, false},  // planted by an ordinary user: not trusted
        {"nt4", 2, true},   {"win2000", 2, true}, {"win95", 0, true},
        {"win98", 1, true}, {"nt351", 0, true},
    };
    for (const auto& c : cases) {
        nrvtest::TestMachine m({"--platform", c.platform, "--no-admin"});
        ResetPlatformChecks();
        HANDLE mutex = c.mutexBy ? CreateAdminMutexAs(c.mutexBy == 2) : nullptr;
        EXPECT_EQ(CHardwareProbe().IsAdministrator() != FALSE, c.expected)
            << c.platform << " mutex by " << c.mutexBy;
        if (mutex) CloseHandle(mutex);
    }
}

TEST(PrivilegeChecks, DefaultPrinterFollowsTheMachine) {
    {
        nrvtest::TestMachine m;
        EXPECT_TRUE(CHardwareProbe().HasDefaultPrinter());
    }
    nrvtest::TestMachine none({"--no-printer"});
    EXPECT_FALSE(CHardwareProbe().HasDefaultPrinter());
}

}  // namespace
