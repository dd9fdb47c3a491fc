// The service wrapper's routines in the process: the command words, the error text, and what a
// failed status report leaves in the event log.
#include "agent/app/service_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "agent/probes/platform_checks.h"
#include "platform/base/codepage.h"
#include "platform/include/handles.h"
#include "platform/include/registry.h"
#include "platform/machine/event_log_store.h"
#include "tests/support/test_machine.h"

namespace {

bool ServiceKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\NRVALERT", 0,
                     KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST(ServiceEntry, TheCommandWordsInAnyLetterCase) {
    nrvtest::TestMachine m;
    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    ServiceEntry("InStAlL");
    EXPECT_TRUE(ServiceKeyExists());
    ServiceEntry("UNINSTALL");
    EXPECT_FALSE(ServiceKeyExists());
}

TEST(ServiceEntry, ErrorTextNamesTheSystemsTextAndTheCode) {
    nrvtest::TestMachine m;
    char buffer[256];
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(std::string(GetErrorText(buffer, sizeof buffer)),
              nrv::Utf8ToCp1252("Acesso negado. (0x5)"));
    // Too small for the text and 14 more: empty.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(std::string(GetErrorText(buffer, 20)), "");
    // A code the system has no text for: empty.
    SetLastError(0x2FFFF);
    EXPECT_EQ(std::string(GetErrorText(buffer, sizeof buffer)), "");
}

TEST(ServiceEntry, AFailedStatusReportIsLoggedAndTheRoutineGoesOn) {
    nrvtest::TestMachine m;
    ResetPlatformChecks();
    // No service main routine registered here: the report has no status handle.
    EXPECT_FALSE(ReportServiceStatus(SERVICE_RUNNING, 0, 0));
    std::vector<std::vector<std::string>> entries;
    for (const auto& e : nrv::ReadEventLogEntries("Application", 0, 100))
        if (e.source == "NRVALERT") entries.push_back(e.strings);
    EXPECT_EQ(entries,
              (std::vector<std::vector<std::string>>{{"NRVALERT error: 6", "SetServiceStatus"}}));
}

}  // namespace
