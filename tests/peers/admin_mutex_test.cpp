#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/include/handles.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/sync_objects.h"
#include "tests/support/test_machine.h"

namespace {

// Opens "IsAdminMutex" with full access, giving the boot component a few seconds to create it.
HANDLE OpenAdminMutexWithin(std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        HANDLE h = OpenMutex(MUTEX_ALL_ACCESS, FALSE, "IsAdminMutex");
        if (h || std::chrono::steady_clock::now() > until) return h;
        std::this_thread::yield();
    }
}

TEST(AdminMutexHolder, HoldsTheMutexForAnAdministratorUntilShutdown) {
    nrvtest::TestMachine m;
    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    HANDLE h = OpenAdminMutexWithin(std::chrono::seconds(10));
    ASSERT_NE(h, nullptr) << GetLastError();
    nrv::Identity creator;
    ASSERT_TRUE(nrv::GetKernelObjectCreator(h, &creator));
    EXPECT_TRUE(creator.admin);
    CloseHandle(h);
    ASSERT_EQ(m.Tool({"shutdown"}).exitCode, 0);
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, "IsAdminMutex"), nullptr);
}

TEST(AdminMutexHolder, CreatesNothingForAnOrdinaryUser) {
    nrvtest::TestMachine m({"--no-admin"});
    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    // The component exits at once for an ordinary user; once it is gone there is no mutex.
    auto ps = m.Tool({"ps"});
    for (int i = 0; i < 1000 && ps.out.find("NRVADMIN") != std::string::npos; ++i)
        ps = m.Tool({"ps"});
    EXPECT_EQ(ps.out.find("NRVADMIN"), std::string::npos);
    EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, "IsAdminMutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
