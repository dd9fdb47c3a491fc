// nrvmachine hw and init --hardware: what they show, what they change, and what they refuse.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/machine/machine_clock.h"
#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;
using nrvtest::TestMachine;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

json Description(const TestMachine& m) {
    return json::parse(nrvtest::ReadFileText(nrvtest::DescriptionFile(m.Root())));
}

TEST(HwInit, InstallsTheGivenOrTheDefaultDescription) {
    TestMachine plain;
    EXPECT_EQ(nrvtest::ReadFileText(nrvtest::DescriptionFile(plain.Root())),
              nrvtest::ExampleText("healthy-nt-desktop"));
    TestMachine portable({"--hardware", nrvtest::ExamplePath("portable").string()});
    EXPECT_EQ(nrvtest::ReadFileText(nrvtest::DescriptionFile(portable.Root())),
              nrvtest::ExampleText("portable"));

    auto dir = nrvtest::MakeTempDir("hwinit");
    std::ofstream(dir / "bad.json") << R"({"ide": [{"status": "broken"}]})";
    auto r = nrvtest::RunProgram(
        {NRVMACHINE_BIN, "init", (dir / "m").string(), "--hardware", (dir / "bad.json").string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(Has(r.err, "/ide/0/status")) << r.err;
    r = nrvtest::RunProgram({NRVMACHINE_BIN, "init", (dir / "m2").string(), "--hardware",
                             (dir / "missing.json").string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(Has(r.err, "missing.json")) << r.err;
    std::filesystem::remove_all(dir);
}

TEST(HwShow, PrintsTheDescriptionOrOnePart) {
    TestMachine m;
    auto all = m.Tool({"hw", "show"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(json::parse(all.out), Description(m));
    for (const char* path : {"ide/0/model", "/ide/0/model"}) {
        auto part = m.Tool({"hw", "show", path});
        ASSERT_EQ(part.exitCode, 0) << part.err;
        EXPECT_EQ(json::parse(part.out), "Veltra UD8400");
    }
    auto missing = m.Tool({"hw", "show", "ide/5"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(Has(missing.err, "/ide: index 5 is past the end")) << missing.err;
}

TEST(HwShow, ReportsMalformedFilesAndRawRecords) {
    TestMachine m;
    struct Case {
        std::string text;
        int exitCode;
        std::string err;
    };
    for (const Case& c : {
             Case{"not json", 1, "hardware.json is not JSON"},
             Case{R"({"ide": [{"status": "broken"}], "cpus": [{"stepping": 300}]})", 1,
                  "/ide/0/status: must be normal, failure-predicted, crc-errors"},
             Case{R"({"ide": [{"status": "broken"}], "cpus": [{"stepping": 300}]})", 1,
                  "/cpus/0/stepping: must be a whole number 0..255"},
             Case{R"({"ide": [{"raw": [{"request": "0x05/0x00", "bytes": "41 42 43"}]}]})", 0,
                  "note: /ide/0/raw/0: 0x05/0x00 answers with 3 given bytes"},
             Case{R"({"results": [{"request": "0x13/0x00", "result": 4}]})", 0,
                  "note: /results/0: 0x13/0x00 returns 4"},
             Case{R"({"results": [{"request": 5, "result": "x"}]})", 1,
                  "/results/0/request: must name a request"},
         }) {
        SCOPED_TRACE(c.text);
        nrvtest::WriteDescription(m.Root(), c.text);
        auto r = m.Tool({"hw", "show"});
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    }
}

TEST(HwShow, NowAppliesTheTimelineDueAtMachineTime) {
    TestMachine m;
    nrv::MakeMachineClockVirtual(946'684'800'000'000);
    json doc = Description(m);
    doc["timeline"] =
        json::parse(R"([{"at": 30, "set": "temperature/status", "value": "critical"}])");
    nrvtest::WriteDescription(m.Root(), doc.dump());
    EXPECT_EQ(json::parse(m.Tool({"hw", "show", "temperature/status", "--now"}).out), "normal");
    nrv::AdvanceVirtualMicros(30'000'000);
    auto r = m.Tool({"hw", "show", "temperature/status", "--now"});
    EXPECT_EQ(json::parse(r.out), "critical");
    EXPECT_TRUE(Has(r.err, "1 of 1 timeline entries applied")) << r.err;
    EXPECT_EQ(json::parse(m.Tool({"hw", "show", "temperature/status"}).out), "normal");
}

TEST(HwSet, StoresAValueAndKeepsTheRest) {
    TestMachine m;
    json before = Description(m);
    auto r = m.Tool({"hw", "set", "ide/0/status", "failure-predicted"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(m.Tool({"hw", "set", "/ide/1/capacityMB", "9000"}).exitCode, 0);
    EXPECT_EQ(m.Tool({"hw", "set", "batteries/0", R"({"status": "degraded"})"}).exitCode, 0);
    EXPECT_EQ(m.Tool({"hw", "set", "monitors/0/model", "Painel Ótico"}).exitCode, 0);
    json after = Description(m);
    EXPECT_EQ(after["ide"][0]["status"], "failure-predicted");
    EXPECT_EQ(after["ide"][1]["capacityMB"], 9000);
    EXPECT_EQ(after["batteries"][0]["status"], "degraded");
    EXPECT_EQ(after["monitors"][0]["model"], "Painel Ótico");
    after["ide"][0]["status"] = before["ide"][0]["status"];
    after["ide"][1]["capacityMB"] = before["ide"][1]["capacityMB"];
    after["monitors"][0]["model"] = before["monitors"][0]["model"];
    after.erase("batteries");
    EXPECT_EQ(after, before);
}

TEST(HwSet, RefusesBadPathsAndValuesAndLeavesTheFile) {
    TestMachine m;
    const std::string before = nrvtest::ReadFileText(nrvtest::DescriptionFile(m.Root()));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    for (const Case& c : {
             Case{{"ide/0/status", "brokn"}, "/ide/0/status: must be normal"},
             Case{{"ide/7/status", "normal"}, "/ide: index 7 is past the end (2 items)"},
             Case{{"ide/0/bogus", "1"}, "/ide/0/bogus: is not a field here"},
             Case{{"ide/0/capacityMB", "-5"}, "/ide/0/capacityMB: must be a whole number"},
             Case{{"cpus/0/model", std::string(223, 'x')}, "/cpus/0/model: is 223 bytes long"},
             Case{{"ide/0/model/x", "1"}, "/ide/0/model: is a text"},
             Case{{"ide//0", "1"}, "empty segment"},
             Case{{"/", "{}"}, "hw load FILE"},
             Case{{"timeline/0", R"({"at": -1, "set": "ide/0/status", "value": 3})"},
                  "/timeline/0/at: must be the seconds after boot"},
             Case{{"timeline/0", R"({"at": 9, "set": "ide/0/status", "value": 9.5})"},
                  "/timeline/0: at 9 s, setting /ide/0/status makes /ide/0/status"},
             // Each entry is checked on the part it changes, with the issue at its own path.
             Case{{"timeline/0", R"({"at": 9, "set": "ide/1/status", "value": "x"})"},
                  "setting /ide/1/status makes /ide/1/status: must be normal"},
             Case{{"timeline/0", R"({"at": 9, "set": "ide/-", "value": {"bogus": 1}})"},
                  "setting /ide/- makes /ide/2/bogus: is not a field here"},
             Case{{"timeline/0", R"({"at": 9, "set": "system/type", "value": "tower"})"},
                  "setting /system/type makes /system/type: must be"},
             Case{{"timeline/0", R"({"at": 9, "set": "bogus/0", "value": 1})"},
                  "setting /bogus/0 makes /bogus: is not a field here"},
             Case{{"ide/0/status"}, "set needs PATH and VALUE"},
         }) {
        std::vector<std::string> args = {"hw", "set"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = m.Tool(args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(Has(r.err, c.err)) << r.err;
        EXPECT_EQ(nrvtest::ReadFileText(nrvtest::DescriptionFile(m.Root())), before);
    }
}

TEST(HwFail, AddsInjectedResults) {
    TestMachine m;
    ASSERT_EQ(m.Tool({"hw", "fail", "0x05/0x00", "31", "--index", "1"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"hw", "fail", "0x1F/0x00", "9", "--address", "0/1/3/0"}).exitCode, 0);
    ASSERT_EQ(m.Tool({"hw", "fail", "version", "2"}).exitCode, 0);
    EXPECT_EQ(Description(m)["results"], json::parse(R"([
        {"request": "0x05/0x00", "index": 1, "result": 31},
        {"request": "0x1F/0x00", "address": [0, 1, 3, 0], "result": 9},
        {"request": "version", "result": 2}])"));

    const std::string before = nrvtest::ReadFileText(nrvtest::DescriptionFile(m.Root()));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    for (const Case& c : {
             Case{{"0x05/0x07", "3"}, "no request 0x05/0x07"},
             Case{{"0x13/0x00", "3", "--index", "1"},
                  "/results/3/index: this request takes no index"},
             Case{{"0x05/0x00", "3", "--address", "1/2"}, "--address must be"},
             Case{{"0x05/0x00", "x"}, "CODE is not a number"},
             Case{{"0x05/0x00"}, "fail needs CLASS/FUNCTION and CODE"},
         }) {
        std::vector<std::string> args = {"hw", "fail"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = m.Tool(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    }
    EXPECT_EQ(nrvtest::ReadFileText(nrvtest::DescriptionFile(m.Root())), before);
}

TEST(HwLoad, ReplacesTheDescriptionOnlyWithAValidOne) {
    TestMachine m;
    ASSERT_EQ(m.Tool({"hw", "load", nrvtest::ExamplePath("scsi-server").string()}).exitCode, 0);
    EXPECT_EQ(nrvtest::ReadFileText(nrvtest::DescriptionFile(m.Root())),
              nrvtest::ExampleText("scsi-server"));

    auto dir = nrvtest::MakeTempDir("hwload");
    std::ofstream(dir / "bad.json") << R"({"scsi": [{"buses": [{"devices": [{"lun": 2}]}]}]})";
    auto r = m.Tool({"hw", "load", (dir / "bad.json").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Has(r.err, "/scsi/0/buses/0/devices/0/target: is needed")) << r.err;
    r = m.Tool({"hw", "load", (dir / "none.json").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(nrvtest::ReadFileText(nrvtest::DescriptionFile(m.Root())),
              nrvtest::ExampleText("scsi-server"));
    std::filesystem::remove_all(dir);
}

TEST(HwCommand, EveryExampleIsValidAndBadVerbsAreRefused) {
    TestMachine m;
    for (const char* example : {"healthy-nt-desktop", "portable", "scsi-server", "demo"}) {
        SCOPED_TRACE(example);
        auto r = m.Tool({"hw", "load", nrvtest::ExamplePath(example).string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(m.Tool({"hw", "show"}).exitCode, 0);
    }
    EXPECT_EQ(m.Tool({"hw"}).exitCode, 2);
    EXPECT_EQ(m.Tool({"hw", "frob"}).exitCode, 2);
    auto help = m.Tool({"hw", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "fail CLASS/FUNCTION CODE"));
}

}  // namespace
