#include <gtest/gtest.h>

#include "platform/base/command_line.h"

namespace {

using Argv = std::vector<std::string>;

TEST(CommandLine, SplitsAsTheWindowsRuntimeDoes) {
    struct Case {
        const char* line;
        Argv argv;
    } cases[] = {
        {"SNMP.EXE -CLOSE", {"SNMP.EXE", "-CLOSE"}},
        {" -CLOSE", {"", "-CLOSE"}},
        {"", {""}},
        {"\"C:\\Program Files\\A.EXE\" x", {"C:\\Program Files\\A.EXE", "x"}},
        {"C:\\dir\\a.exe  \t b", {"C:\\dir\\a.exe", "b"}},
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},       // 3 backslashes + quote: one backslash, a quote
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},    // 2 backslashes + quote: one backslash, closes
        {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},     // backslashes without a quote stay
        {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},  // "" inside quotes is a quote
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"\"", {"p", ""}},
        {"p \"unterminated x", {"p", "unterminated x"}},
        {"p trailing\\", {"p", "trailing\\"}},
        {"\"a\\\"b c", {"a\\b", "c"}},  // no escapes in the program name
    };
    for (const auto& c : cases) EXPECT_EQ(nrv::SplitCommandLine(c.line), c.argv) << c.line;
}

TEST(CommandLine, BuildsLinesThatSplitBackToTheSameArguments) {
    const Argv cases[] = {
        {"TESTPROG", "plain", "two words", "", "quote\"inside", "ends\\", "\\\\\"mixed\\\"",
         "tab\there"},
        {"C:\\Program Files\\A.EXE", "a b"},
        {"", "x"},
        {"P", "\xe1 \x80"},
    };
    for (const auto& argv : cases) {
        std::string line = nrv::BuildCommandLine(argv);
        EXPECT_EQ(nrv::SplitCommandLine(line), argv) << line;
    }
    EXPECT_EQ(nrv::BuildCommandLine({"SNMP.EXE", "-CLOSE"}), "SNMP.EXE -CLOSE");
}

}  // namespace
