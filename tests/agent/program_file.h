// The agent's program file on a test machine with a date of the test's choosing: a file of its
// own (the installed one may be a link into the build's payload, which must not change).
#pragma once

#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/machine/paths.h"

namespace nrvtest {

// Puts a small file at WINDOWSPATH, last written on the given day at noon UTC.
inline void PutProgramFile(const std::string& windowsPath, int year, int month, int day) {
    std::filesystem::path host;
    ASSERT_EQ(nrv::ResolveWindowsPath(windowsPath, host), static_cast<DWORD>(ERROR_SUCCESS));
    std::filesystem::remove(host);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host) << "program";
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = 12;
    struct timeval times[2] = {{timegm(&when), 0}, {timegm(&when), 0}};
    ASSERT_EQ(utimes(host.c_str(), times), 0);
}

}  // namespace nrvtest
