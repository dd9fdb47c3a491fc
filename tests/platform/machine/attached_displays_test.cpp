// The displays a machine knows are attached: each the live process that holds its file's lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/machine/attached_displays.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

TEST(AttachedDisplays, OnlyTheProcessHoldingAFilesLockCountsAndStaleFilesGo) {
    nrvtest::TestMachine machine;
    EXPECT_FALSE(nrv::DisplayAttached());
    const auto dir = nrv::Machine::Current().StateDir() / "displays";
    {
        nrv::DisplayAttachment display;
        EXPECT_EQ(nrv::AttachedDisplays(), std::vector<pid_t>{getpid()});
        EXPECT_TRUE(nrv::DisplayAttached());
        // A file named after another process, though locked, is no display of that process:
        // shut-down must not end pid 1 for it.
        const auto forged = dir / "1";
        int fd = open(forged.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(nrv::AttachedDisplays(), std::vector<pid_t>{getpid()});
        close(fd);
        // Unlocked, as a killed display leaves it: cleared by the reader.
        EXPECT_EQ(nrv::AttachedDisplays(), std::vector<pid_t>{getpid()});
        EXPECT_FALSE(std::filesystem::exists(forged));
    }
    EXPECT_FALSE(nrv::DisplayAttached());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
