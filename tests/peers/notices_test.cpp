#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/include/nrv/desktop_notices.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/notice_peers.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;

constexpr std::int64_t kStartMicros = 1'797'975'005'000'000;  // 2026-12-22T21:30:05Z

std::vector<json> RecordedNotices(const nrvtest::TestMachine& m) {
    auto r = m.Tool({"notices", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<json> notices;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) notices.push_back(json::parse(line));
    return notices;
}

TEST(NoticePeers, RecordEveryCallWithItsMachineTime) {
    nrvtest::TestMachine m;
    nrv::MakeMachineClockVirtual(kStartMicros);
    nrvtest::NoticePeers p;
    EXPECT_EQ(p.notify(1, 0x04000000), TRUE);
    nrv::AdvanceVirtualMicros(250'000);
    EXPECT_EQ(p.trap("This is a test trap."), TRUE);
    nrv::AdvanceVirtualMicros(1'500);
    EXPECT_EQ(p.send(0, 0x10003), TRUE);

    auto notices = RecordedNotices(m);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0], json::parse(R"({"record": 1, "time": "2026-12-22T21:30:05.000Z",
        "timeMicros": 1797975005000000, "channel": "snmp", "type": 1, "value": 67108864})"));
    EXPECT_EQ(notices[1], json::parse(R"({"record": 2, "time": "2026-12-22T21:30:05.250Z",
        "timeMicros": 1797975005250000, "channel": "snmp-test", "text": "This is a test trap."})"));
    EXPECT_EQ(notices[2], json::parse(R"({"record": 3, "time": "2026-12-22T21:30:05.251Z",
        "timeMicros": 1797975005251500, "channel": "dmi", "type": 0, "argument": 65539})"));
}

TEST(NoticePeers, CodeTwelveRecordsTheSummaryTextItsValuePointsTo) {
    nrvtest::TestMachine m;
    nrvtest::NoticePeers p;
    const char summary[] =
        "Soquete 1: m\xf3"
        "dulo trocado \x80\r\n";
    std::string longText(5000, 'x');
    auto address = [](const char* text) { return reinterpret_cast<DWORD_PTR>(text); };
    p.notify(12, address(summary));
    p.notify(12, address(longText.c_str()));
    p.notify(12, 0);
    p.notify(9, address(summary));  // only code 12 carries a text
    p.trap(nullptr);

    auto notices = RecordedNotices(m);
    ASSERT_EQ(notices.size(), 5u);
    EXPECT_EQ(notices[0]["value"], address(summary));
    EXPECT_EQ(notices[0]["text"], "Soquete 1: módulo trocado €\r\n");
    EXPECT_EQ(notices[1]["text"], std::string(4096, 'x'));
    for (std::size_t i : {2, 3, 4}) EXPECT_FALSE(notices[i].contains("text")) << notices[i];
    EXPECT_EQ(notices[2]["value"], 0);
    EXPECT_EQ(notices[4]["channel"], "snmp-test");
}

TEST(NoticePeers, TwoProcessesAppendingAtOnceLoseNothing) {
    nrvtest::TestMachine m;
    constexpr int kPerProcess = 300;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            char go;
            // Both wait for the parent's signal, so their appends overlap.
            if (read(start[0], &go, 1) != 0) _exit(3);
            try {
                nrvtest::NoticePeers p;
                for (int i = 0; i < kPerProcess; ++i) {
                    BOOL ok = child == 0 ? p.notify(child, i) : p.send(child, i);
                    if (!ok) _exit(1);
                }
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    auto notices = RecordedNotices(m);
    ASSERT_EQ(notices.size(), 2u * kPerProcess);
    std::map<int, int> next;  // per process: the value its next record must carry
    for (std::size_t i = 0; i < notices.size(); ++i) {
        EXPECT_EQ(notices[i]["record"], i + 1);
        int child = notices[i]["type"];
        EXPECT_EQ(notices[i]["channel"], child == 0 ? "snmp" : "dmi");
        EXPECT_EQ(notices[i][child == 0 ? "value" : "argument"], next[child]++);
    }
    EXPECT_EQ(next[0], kPerProcess);
    EXPECT_EQ(next[1], kPerProcess);
}

TEST(NoticePeers, AFailureToRecordIsReportedOnceAndTheCallGoesOn) {
    nrvtest::TestMachine m;
    // No database can be opened where a directory stands.
    std::filesystem::remove(m.Root() / "notices.db");
    std::filesystem::create_directory(m.Root() / "notices.db");
    nrvtest::NoticePeers p;
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.notify(1, 0x04000000), FALSE);
    EXPECT_EQ(p.notify(3, 0), FALSE);
    EXPECT_EQ(p.trap("This is a test trap."), FALSE);
    EXPECT_EQ(p.send(1, 3), FALSE);
    EXPECT_EQ(p.send(3, 0), FALSE);
    std::string err = testing::internal::GetCapturedStderr();
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (auto at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("NRVAGENT.DLL: cannot record the call: "), 1u) << err;
    EXPECT_EQ(count("NRVDMIEV.DLL: cannot record the call: "), 1u) << err;
    EXPECT_EQ(count("\n"), 2u) << err;
}

TEST(NoticePeers, CarryAVersionResource) {
    for (const char* dll : {"NRVAGENT.DLL", "NRVDMIEV.DLL"}) {
        nrvtest::PayloadLibrary lib(dll);
        const char* text = lib.Data(NRV_VERSION_RESOURCE_SYMBOL);
        ASSERT_NE(text, nullptr) << dll;
        json resource = json::parse(text);
        auto translation = resource["Translation"][0];
        char key[16];
        std::snprintf(key, sizeof key, "%04X%04X", translation[0].get<unsigned>(),
                      translation[1].get<unsigned>());
        EXPECT_EQ(resource["StringFileInfo"][key]["OriginalFilename"], dll);
        EXPECT_FALSE(resource["StringFileInfo"][key]["FileVersion"].get<std::string>().empty());
    }
}

}  // namespace
