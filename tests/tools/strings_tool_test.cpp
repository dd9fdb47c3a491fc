#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "tools/nrvmachine/escaped_text.h"

namespace {

// `nrvmachine strings` needs no machine: a directory that is none must not matter.
nrvtest::CommandResult Strings(std::vector<std::string> ids) {
    std::vector<std::string> argv = {NRVMACHINE_BIN, "--machine", "/nonexistent/machine",
                                     "strings"};
    argv.insert(argv.end(), ids.begin(), ids.end());
    return nrvtest::RunProgram(argv);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(StringsTool, EscapesLineBreaksTabsAndBackslashes) {
    EXPECT_EQ(nrvtool::EscapeLineBreaks("a\tb\\c\r\nd\n"), "a\\tb\\\\c\\r\\nd\\n");
    EXPECT_EQ(nrvtool::EscapeLineBreaks("sem quebra"), "sem quebra");
}

// What a terminal would act on never reaches it: escape sequences, bells, C1 codes in UTF-8.
TEST(StringsTool, EscapesEveryControlCharacterAndQuotesWhatItQuotes) {
    struct Case {
        std::string text, escaped, quoted;
    };
    const Case cases[] = {
        {"\x1b[2J\a", "\\x1B[2J\\x07", "\"\\x1B[2J\\x07\""},
        {"C:\\WINNT\x7f", "C:\\WINNT\\x7F", "\"C:\\\\WINNT\\x7F\""},
        {"a\r\nb\"c", "a\\r\\nb\"c", "\"a\\r\\nb\\\"c\""},
        {"\xc2\x9b"
         "31m \xc3\xa7",
         "\\u009B31m \xc3\xa7", "\"\\u009B31m \xc3\xa7\""},
        {std::string("z\0z", 3), "z\\x00z", "\"z\\x00z\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nrvtool::EscapeControls(c.text), c.escaped);
        EXPECT_EQ(nrvtool::Quoted(c.text), c.quoted);
    }
}

TEST(StringsTool, ListsTheWholeTableInIdentifierOrderOneLineEach) {
    auto r = Strings({});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 173u);
    long previous = -1;
    for (const auto& line : lines) {
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_EQ(line.find_first_of("\t\r", tab + 1), std::string::npos) << line;
        long id = std::stol(line.substr(0, tab));
        EXPECT_GT(id, previous) << line;
        previous = id;
    }
    EXPECT_EQ(lines.front(),
              "128\tNrvAlert\\n\\nNrvAlert\\n\\n\\nNrvAlert.Document\\nNrvAlert Document");
    EXPECT_EQ(lines.back(), "57345\tReady");
    EXPECT_NE(r.out.find("\n3002\tAções recomendadas:\\r\\n\\r\\n\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n3803\tSe estiver utilizando várias baterias, execute o Utilitário de "
                         "Economia de Energia Norvel para identificar a localização da bateria. "
                         "\\r\\n\n"),
              std::string::npos);
}

TEST(StringsTool, PrintsTheGivenIdentifiersInTheOrderGiven) {
    auto r = Strings({"8033", "128", "7003"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "8033\tA Placa PC desligará em: %d  segundos.\n"
              "128\tNrvAlert\\n\\nNrvAlert\\n\\n\\nNrvAlert.Document\\nNrvAlert Document\n"
              "7003\tNRVAlert já se encontra em execução.\n");
}

TEST(StringsTool, UnknownIdentifiersAreReportedAfterTheKnownOnes) {
    auto r = Strings({"3010", "5233", "9999"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "5233\tThis is a test trap.\n");
    EXPECT_EQ(r.err, "nrvmachine strings: no such string: 3010, 9999\n");
}

TEST(StringsTool, MalformedIdentifiersPrintNothingAndExitTwo) {
    for (std::string bad : {"abc", "-1", "65536", "", "0x80", "12a", " 128", "+5"}) {
        auto r = Strings({"3000", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_EQ(Lines(r.err).size(), 1u) << bad;
        EXPECT_NE(r.err.find("'" + bad + "'"), std::string::npos) << r.err;
    }
}

}  // namespace
