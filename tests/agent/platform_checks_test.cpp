#include <gtest/gtest.h>

#include "agent/probes/platform_checks.h"
#include "platform/include/handles.h"
#include "platform/include/nrv/security_descriptors.h"
#include "platform/include/security.h"
#include "platform/include/sync_objects.h"
#include "tests/support/test_machine.h"

namespace {

TEST(PlatformChecks, PlatformIdVersionNumberAndOsCodePerKind) {
    struct Case {
        const char* kind;
        int platformId;
        int versionNumber;
        int osCode;
    } cases[] = {
        {"win95", 1, 400, 1}, {"win98", 1, 410, 2},   {"nt351", 2, 351, 3},
        {"nt4", 2, 400, 4},   {"win2000", 2, 500, 5},
    };
    for (const auto& c : cases) {
        nrvtest::TestMachine m({"--platform", c.kind});
        ResetPlatformChecks();
        int number = -7;
        EXPECT_EQ(QueryOsVersionCode(&number), c.osCode) << c.kind;
        EXPECT_EQ(number, c.versionNumber) << c.kind;
        EXPECT_EQ(GetPlatformId(), c.platformId) << c.kind;
        EXPECT_EQ(QueryOsVersionCode(nullptr), c.osCode) << c.kind;
    }
}

TEST(PlatformChecks, AnswersAreKeptForTheLifeOfTheProcess) {
    {
        nrvtest::TestMachine nt({"--platform", "nt4"});
        ResetPlatformChecks();
        EXPECT_EQ(GetPlatformId(), 2);
    }
    nrvtest::TestMachine w95({"--platform", "win95"});
    EXPECT_EQ(GetPlatformId(), 2);  // asked once, not again
}

TEST(PlatformChecks, MutexPresentOnlyWhenItOpensWithFullAccess) {
    nrvtest::TestMachine m({"--no-admin"});
    EXPECT_FALSE(IsMutexPresent("ASDM32Mutex"));
    HANDLE open = CreateMutex(nullptr, FALSE, "ASDM32Mutex");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(IsMutexPresent("ASDM32Mutex"));
    CloseHandle(open);
    EXPECT_FALSE(IsMutexPresent("ASDM32Mutex"));

    // A mutex restricted to administrators exists, but this user may not open it fully.
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    nrv::RestrictToAdministrators(&sd, SYNCHRONIZE);
    SECURITY_ATTRIBUTES sa = {sizeof sa, &sd, FALSE};
    HANDLE restricted = CreateMutex(&sa, FALSE, "Restricted");
    ASSERT_NE(restricted, nullptr);
    EXPECT_FALSE(IsMutexPresent("Restricted"));
    CloseHandle(restricted);
}

}  // namespace
