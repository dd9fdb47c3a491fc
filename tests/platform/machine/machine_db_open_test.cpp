#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/machine/machine.h"
#include "platform/machine/machine_db.h"
#include "tests/support/test_machine.h"

namespace {

// Processes that start together open a new database together: none may fail on the way to WAL.
TEST(MachineDatabaseOpen, ProcessesOpeningANewDatabaseAtOnceAllSucceed) {
    auto dir = nrvtest::MakeTempDir("nrvdbopen");
    for (int round = 0; round < 20; ++round) {
        auto path = (dir / ("fresh" + std::to_string(round) + ".db")).string();
        std::vector<pid_t> children;
        for (int i = 0; i < 6; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                try {
                    nrv::SqlDatabase db(path);
                    db.Exec("CREATE TABLE IF NOT EXISTS t(x)");
                    _exit(0);
                } catch (const std::exception&) {
                    _exit(1);
                }
            }
            children.push_back(pid);
        }
        int failed = 0;
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
        EXPECT_EQ(failed, 0) << "round " << round;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
