#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/include/event_log.h"
#include "platform/include/registry.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/following_tool.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;

constexpr std::int64_t kStartMicros = 1'797'975'005'000'000;  // 2026-12-22T21:30:05Z
constexpr const char* kMessageFile = "%SystemRoot%\\System32\\NrvEvnt.Dll";

void SetExpandString(HKEY key, const char* name, const std::string& text) {
    ASSERT_EQ(
        RegSetValueEx(key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1)),
        ERROR_SUCCESS);
}

// Declares a source of the System log, with its message files when they are given.
void DeclareSource(const char* source, const std::string& eventFile,
                   const std::string& categoryFile) {
    std::string path =
        std::string("System\\CurrentControlSet\\Services\\EventLog\\System\\") + source;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (!eventFile.empty()) SetExpandString(key, "EventMessageFile", eventFile);
    if (!categoryFile.empty()) SetExpandString(key, "CategoryMessageFile", categoryFile);
    RegCloseKey(key);
}

void Write(const char* source, WORD type, WORD category, DWORD id,
           std::vector<const char*> strings = {}, std::vector<BYTE> data = {}) {
    HANDLE h = RegisterEventSource(nullptr, source);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(ReportEvent(h, type, category, id, nullptr, static_cast<WORD>(strings.size()),
                            static_cast<DWORD>(data.size()),
                            strings.empty() ? nullptr : strings.data(),
                            data.empty() ? nullptr : data.data()));
    DeregisterEventSource(h);
}

std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// A machine three hours west of UTC, with the agent's source declared as the agent declares it,
// and entries of several kinds.
class EventsTool : public ::testing::Test {
protected:
    void SetUp() override {
        json settings;
        std::ifstream(m.Root() / "machine.json") >> settings;
        settings["utcOffsetMinutes"] = -180;
        std::ofstream(m.Root() / "machine.json") << settings.dump();
        m.Select();
        nrv::MakeMachineClockVirtual(kStartMicros);
        DeclareSource("NRVALERT", kMessageFile, kMessageFile);
        DeclareSource("Bare", "", "");
        Write("NRVALERT", EVENTLOG_ERROR_TYPE, 1, 0x800203EB,
              {"1736-5", "C:D:", "Controlador de Disco 0, Unidade de Disco R\xedgido 1", "Modelo X",
               "1024", "SN1", "FW1", "SYS1"});
        nrv::AdvanceVirtualMicros(1'000'000);
        Write("NRVALERT", EVENTLOG_ERROR_TYPE, 1, 0x800203F1,
              {"0, 2", "Soquete #0: 64 MB, DIMM, 60 ns\n", "Soquete #0: 128 MB, DIMM, 60 ns\n"});
        Write("NRVALERT", EVENTLOG_WARNING_TYPE, 0, 0x800203FF, {"a", "b"});
        Write("Bare", EVENTLOG_INFORMATION_TYPE, 5, 7, {}, {0xde, 0xad});
        Write("Elsewhere", EVENTLOG_ERROR_TYPE, 0, 1);  // an undeclared source: the Application log
    }
    nrvtest::TestMachine m;
};

TEST_F(EventsTool, WordsShowEachEntryAsTheViewerDoes) {
    auto r = m.Tool({"events"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "1  2026-12-22 18:30:05  Error  NRVALERT  Alerta de hardware  1003\n"
              "    Erro 1736-5: o disco rígido C:D: (Controlador de Disco 0, Unidade de Disco "
              "Rígido 1) prevê "
              "uma falha. Modelo: Modelo X. Capacidade: 1024 MB. Número de série: SN1. Revisão do "
              "firmware: "
              "FW1. Número de série do sistema: SYS1.\n"
              "2  2026-12-22 18:30:06  Error  NRVALERT  Alerta de hardware  1009\n"
              "    A configuração de memória mudou. Soquetes alterados: 0, 2.\n"
              "    Configuração anterior:\n"
              "    Soquete #0: 64 MB, DIMM, 60 ns\n"
              "    Configuração atual:\n"
              "    Soquete #0: 128 MB, DIMM, 60 ns\n"
              "3  2026-12-22 18:30:06  Warning  NRVALERT  None  1023\n"
              "    The description for Event ID ( 1023 ) in Source ( NRVALERT ) cannot be found. "
              "It contains "
              "the following insertion string(s): a, b.\n"
              "4  2026-12-22 18:30:06  Information  Bare  (5)  7\n"
              "    The description for Event ID ( 7 ) in Source ( Bare ) cannot be found.\n"
              "    Data: de ad\n");
}

TEST_F(EventsTool, JsonGivesTheWholeIdentifierItsCodeAndTheStrings) {
    auto r = m.Tool({"events", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 4u);
    const json& first = lines[0];
    EXPECT_EQ(first["record"], 1);
    EXPECT_EQ(first["time"], "2026-12-22T21:30:05.000Z");
    EXPECT_EQ(first["log"], "System");
    EXPECT_EQ(first["source"], "NRVALERT");
    EXPECT_EQ(first["computer"], "NRVPC");
    EXPECT_EQ(first["type"], "error");
    EXPECT_EQ(first["category"], "Alerta de hardware");
    EXPECT_EQ(first["categoryNumber"], 1);
    EXPECT_EQ(first["eventId"], 0x800203EBu);
    EXPECT_EQ(first["code"], 1003);
    EXPECT_EQ(first["strings"].size(), 8u);
    EXPECT_EQ(first["strings"][2], "Controlador de Disco 0, Unidade de Disco Rígido 1");
    EXPECT_TRUE(first["described"]);
    EXPECT_EQ(first["message"].get<std::string>().rfind("Erro 1736-5: o disco rígido C:D: (", 0),
              0u);
    EXPECT_FALSE(first.contains("data"));
    EXPECT_EQ(lines[1]["message"].get<std::string>().find(
                  "alterados: 0, 2.\r\nConfiguração anterior:\r\n"),
              std::string("A configuração de memória mudou. Soquetes ").size());
    EXPECT_FALSE(lines[2]["described"]);
    EXPECT_EQ(lines[2]["eventId"], 0x800203FFu);
    EXPECT_EQ(lines[2]["category"], "None");
    EXPECT_EQ(lines[3]["data"], "dead");
    EXPECT_EQ(lines[3]["category"], "(5)");
}

TEST_F(EventsTool, FiltersByLogSourceAndRecord) {
    auto bySource = JsonLines(m.Tool({"events", "--json", "--source", "bare"}).out);
    ASSERT_EQ(bySource.size(), 1u);
    EXPECT_EQ(bySource[0]["record"], 4);
    auto since = JsonLines(m.Tool({"events", "--json", "--since", "2"}).out);
    ASSERT_EQ(since.size(), 2u);
    EXPECT_EQ(since[0]["record"], 3);
    auto application = JsonLines(m.Tool({"events", "--json", "--log", "application"}).out);
    ASSERT_EQ(application.size(), 1u);
    EXPECT_EQ(application[0]["source"], "Elsewhere");
    EXPECT_EQ(application[0]["record"], 1);
    EXPECT_EQ(m.Tool({"events", "--source", "Nobody"}).out, "");
}

TEST_F(EventsTool, BadArgumentsFailWithOneLine) {
    std::vector<std::vector<std::string>> usage = {
        {"--since"},   {"--since", "-1"}, {"--since", "x"}, {"--log"},
        {"--log", ""}, {"--bogus"},       {"extra"},
    };
    for (auto args : usage) {
        args.insert(args.begin(), "events");
        auto r = m.Tool(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    auto missing = m.Tool({"events", "--log", "Security"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no event log named 'Security'"), std::string::npos) << missing.err;
}

TEST(EventsToolPlatforms, Windows95And98KeepNoEventLog) {
    nrvtest::TestMachine m({"--platform", "win98"});
    auto r = m.Tool({"events"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("win98 machine keeps no event log"), std::string::npos) << r.err;
}

TEST(EventsToolFollow, PrintsNewEntriesAsTheyComeAndSeesASourceRegisteredMeanwhile) {
    nrvtest::TestMachine m;
    Write("Late", EVENTLOG_ERROR_TYPE, 1, 0x800203E8);  // still undeclared: Application
    DeclareSource("NRVALERT", kMessageFile, kMessageFile);
    Write("NRVALERT", EVENTLOG_ERROR_TYPE, 1, 0x800203E8);
    nrvtest::FollowingTool follow(m, {"events", "--follow", "--json"});
    json first = json::parse(follow.NextLine());
    EXPECT_EQ(first["record"], 1);
    EXPECT_EQ(first["message"], "A temperatura do sistema voltou ao normal.");
    DeclareSource("Later", kMessageFile, "");
    Write("Later", EVENTLOG_ERROR_TYPE, 1, 0x800203E9);
    json second = json::parse(follow.NextLine());
    EXPECT_EQ(second["record"], 2);
    EXPECT_EQ(second["source"], "Later");
    EXPECT_EQ(second["message"], "A temperatura do sistema atingiu um nível crítico.");
    EXPECT_EQ(second["category"], "(1)");
}

}  // namespace
