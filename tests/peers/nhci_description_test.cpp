// What a description makes the library do beyond plain fields: injected results, raw record
// bytes, changes to the file, the timeline, and files that are not valid descriptions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/machine/machine_clock.h"
#include "tests/peers/nhci_client.h"
#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;
using nrvtest::Ask;
using nrvtest::Index32;

constexpr std::uint8_t kPreset = 0xCC;
constexpr DWORD kNoDescription = 6;

class NhciDescription : public ::testing::Test {
protected:
    static json Demo() { return json::parse(nrvtest::ExampleText("demo")); }
    void Write(const json& doc) { nrvtest::WriteDescription(machine_.Root(), doc.dump()); }
    void WriteText(const std::string& text) { nrvtest::WriteDescription(machine_.Root(), text); }
    nrvtest::TestMachine machine_;
};

TEST_F(NhciDescription, InjectedResultsReachTheCaller) {
    struct Case {
        const char* what;
        json results;
        DWORD cls, function, size;
        std::vector<std::uint8_t> input;
        DWORD result;
        bool written;
    };
    const std::vector<Case> cases = {
        {"one drive", json::parse(R"([{"request": "0x05/0x00", "index": 1, "result": 31}])"), 0x05,
         0x00, 118, Index32(1), 31, false},
        {"the other drive untouched",
         json::parse(R"([{"request": "0x05/0x00", "index": 1, "result": 31}])"), 0x05, 0x00, 118,
         Index32(0), 0, true},
        {"every drive", json::parse(R"([{"request": "0x05/0x00", "result": 9}])"), 0x05, 0x00, 118,
         Index32(0), 9, false},
        {"ECC item 0 fails",
         json::parse(R"([{"request": "0x06/0x04", "index": 0, "result": 7}])"),
         0x06,
         0x04,
         1,
         {0},
         7,
         false},
        {"ECC item 1 still answers",
         json::parse(R"([{"request": "6/4", "index": 0, "result": 7}])"),
         0x06,
         0x04,
         1,
         {1},
         0,
         true},
        {"one SCSI address",
         json::parse(R"([{"request": "0x1E/0x6F", "address": [0, 0, 3, 0], "result": 12}])"),
         0x1E,
         0x6F,
         4,
         {0, 0, 3, 0},
         12,
         false},
        {"another SCSI address",
         json::parse(R"([{"request": "0x1E/0x6F", "address": [0, 0, 3, 0], "result": 12}])"),
         0x1E,
         0x6F,
         4,
         {0, 0, 0, 0},
         0,
         true},
        {"thermal 10 still carries the status",
         json::parse(R"([{"request": "0x2A/0x175", "index": 0, "result": 10}])"), 0x2A, 0x175, 1,
         Index32(0), 10, true},
        {"record 10 carries no description",
         json::parse(R"([{"request": "0x2A/0x00", "index": 0, "result": 10}])"), 0x2A, 0x00, 376,
         Index32(0), 10, false},
        {"no sensor",
         json::parse(R"([{"request": "0x13/0x00", "result": 1}])"),
         0x13,
         0x00,
         4,
         {},
         1,
         false},
        {"the last matching entry wins",
         json::parse(
             R"([{"request": "0x13/0x00", "result": 5}, {"request": "0x13/0x00", "result": 8}])"),
         0x13,
         0x00,
         4,
         {},
         8,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = Demo();
        doc["results"] = c.results;
        Write(doc);
        auto a = Ask(c.cls, c.function, c.size, c.input, kPreset);
        EXPECT_EQ(a.result, c.result);
        EXPECT_EQ(a.out != std::vector<std::uint8_t>(c.size, kPreset), c.written);
    }
}

TEST_F(NhciDescription, VersionComesFromTheDescription) {
    const auto& lib = nrvtest::NhciLibrary::Get();
    struct Case {
        json version;
        json results;
        DWORD result, value;
    };
    for (const Case& c :
         {Case{"4.35", nullptr, 0, 0x40023}, Case{262180, nullptr, 0, 0x40024},
          Case{nullptr, json::parse(R"([{"request": "version", "result": 3}])"), 3, 99}}) {
        json doc = Demo();
        doc["version"] = c.version;
        doc["results"] = c.results;
        Write(doc);
        DWORD version = 99;
        EXPECT_EQ(lib.getVersion(&version), c.result);
        EXPECT_EQ(version, c.value);
    }
}

TEST_F(NhciDescription, RawBytesReplaceOrOverlayTheRecord) {
    auto withRaw = [&](json raw) {
        json doc = Demo();
        doc["ide"][0]["raw"] = raw;
        Write(doc);
        return Ask(0x05, 0x00, 118, Index32(0), kPreset);
    };
    // A short record: the rest stays as the caller left it.
    auto a = withRaw(json::parse(R"([{"request": "0x05/0x00", "bytes": "41 42 43 44 45"}])"));
    ASSERT_EQ(a.result, 0u);
    EXPECT_EQ(std::string(a.out.begin(), a.out.begin() + 5), "ABCDE");
    EXPECT_EQ(std::vector<std::uint8_t>(a.out.begin() + 5, a.out.end()),
              std::vector<std::uint8_t>(113, kPreset));
    // A long record is cut at the output size (the guard page catches one byte more).
    a = withRaw(json{{{"request", "0x05/0x00"}, {"bytes", std::string(400, '5')}}});
    EXPECT_EQ(a.out, std::vector<std::uint8_t>(118, 0x55));
    // An unterminated serial number over the encoded record; the fields around it stay.
    a = withRaw(json{{{"request", "0x05/0x00"}, {"offset", 36}, {"bytes", std::string(42, 'F')}},
                     {{"request", "0x05/0x00"}, {"offset", 117}, {"bytes", "07 08 09"}},
                     {{"request", "0x05/0x00"}, {"offset", 900}, {"bytes", "01"}}});
    EXPECT_EQ(nrvtest::U32At(a.out, 29), 2u);
    EXPECT_EQ(nrvtest::TextAt(a.out, 36, 21), std::string(21, '\xff'));
    EXPECT_EQ(nrvtest::TextAt(a.out, 57, 9), "A5.02");
    EXPECT_EQ(a.out[117], 7);

    // A status byte given raw.
    json doc = Demo();
    doc["cpus"][1]["raw"] = json::parse(R"([{"request": "0x00/0x8B", "bytes": "07"}])");
    Write(doc);
    EXPECT_EQ(Ask(0x00, 0x8B, 1, Index32(1)).out[0], 7);
    EXPECT_EQ(Ask(0x00, 0x00, 233, Index32(1)).out[0], 450 & 0xFF);
}

TEST_F(NhciDescription, LongestTextsKeepTheirTerminatorsAndNeighbours) {
    json doc = Demo();
    doc["ide"][0]["serialNumber"] = std::string(20, 'S');
    doc["ide"][0]["firmware"] = std::string(8, 'F');
    doc["ide"][0]["model"] = std::string(50, 'M');
    doc["monitors"][0]["manufacturer"] = "ABCDEFG";
    doc["monitors"][0]["conditions"]["HDF"] = "fault";
    Write(doc);
    auto ide = Ask(0x05, 0x00, 118, Index32(0), kPreset);
    EXPECT_EQ(nrvtest::TextAt(ide.out, 36, 21), std::string(20, 'S'));
    EXPECT_EQ(nrvtest::TextAt(ide.out, 57, 9), std::string(8, 'F'));
    EXPECT_EQ(nrvtest::TextAt(ide.out, 66, 52), std::string(50, 'M'));
    EXPECT_EQ(ide.out[117], 6);
    auto monitor = Ask(0x14, 0x00, 480, {0}, kPreset);
    EXPECT_EQ(nrvtest::TextAt(monitor.out, 459, 21), "ABCDEFG");
    EXPECT_EQ(monitor.out[467], 2);

    // One byte more does not fit and leaves the machine without a valid description.
    doc["ide"][0]["model"] = std::string(51, 'M');
    Write(doc);
    EXPECT_EQ(Ask(0x05, 0x00, 118, Index32(0)).result, kNoDescription);
}

TEST_F(NhciDescription, TheNextRequestSeesAChangedFile) {
    json doc = Demo();
    Write(doc);
    EXPECT_EQ(Ask(0x05, 0x00, 118, Index32(0)).out[29], 2);
    // Same size, written at once: only the content tells the files apart.
    for (int status : {3, 4, 2, 3}) {
        doc["ide"][0]["status"] = status;
        Write(doc);
        EXPECT_EQ(Ask(0x05, 0x00, 118, Index32(0)).out[29], status);
    }
    doc["batteries"][0] = nullptr;  // taken out
    Write(doc);
    EXPECT_EQ(Ask(0x23, 0x8F, 1, Index32(0)).result, 1u);
    EXPECT_EQ(Ask(0x23, 0x8F, 1, Index32(1)).result, 0u);
    // nrvmachine hw changes reach the next request too.
    ASSERT_EQ(machine_.Tool({"hw", "set", "ide/1/status", "crc-errors"}).exitCode, 0);
    EXPECT_EQ(Ask(0x05, 0x00, 118, Index32(1)).out[29], 4);
    ASSERT_EQ(machine_.Tool({"hw", "fail", "0x05/0x00", "44", "--index", "1"}).exitCode, 0);
    EXPECT_EQ(Ask(0x05, 0x00, 118, Index32(1)).result, 44u);
}

TEST_F(NhciDescription, TheTimelinePlaysOnMachineTime) {
    nrv::MakeMachineClockVirtual(946'684'800'000'000);  // boots now
    json doc = Demo();
    doc["timeline"] = json::parse(R"([
        {"at": 120, "set": "ide/0/status", "value": "normal"},
        {"at": 60, "set": "ide/0/status", "value": "failure-predicted"},
        {"at": 60, "set": "batteries/1", "value": null},
        {"at": 120, "set": "temperature", "value": {"status": "critical"}}
    ])");
    Write(doc);
    auto ide = [] { return Ask(0x05, 0x00, 118, Index32(0)).out[29]; };
    EXPECT_EQ(ide(), 2);
    nrv::AdvanceVirtualMicros(59'999'999);
    EXPECT_EQ(ide(), 2);
    EXPECT_EQ(Ask(0x23, 0x8F, 1, Index32(1)).result, 0u);
    nrv::AdvanceVirtualMicros(1);
    EXPECT_EQ(ide(), 3);
    EXPECT_EQ(Ask(0x23, 0x8F, 1, Index32(1)).result, 1u);
    EXPECT_EQ(nrvtest::U32At(Ask(0x13, 0x00, 4, {}).out, 0), 0u);
    nrv::AdvanceVirtualMicros(60'000'000);
    EXPECT_EQ(ide(), 2);
    EXPECT_EQ(nrvtest::U32At(Ask(0x13, 0x00, 4, {}).out, 0), 1u);
}

TEST_F(NhciDescription, AnInvalidFileMakesEveryRequestFailWithoutACrash) {
    json tooLong = Demo();
    tooLong["cpus"][0]["model"] = std::string(223, 'x');
    json longTimeline = Demo();
    for (int i = 0; i < 1001; ++i)
        longTimeline["timeline"].push_back({{"at", i}, {"set", "ide/0/status"}, {"value", 2}});
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not JSON", "hardware"},
        {"cut short", nrvtest::ExampleText("demo").substr(0, 300)},
        {"binary", std::string("\x00\xff\xfe{\x01\"", 6)},
        {"a list", "[]"},
        {"nested too deep", std::string(100000, '[') + std::string(100000, ']')},
        {"a list that is an object", R"({"ide": {"status": "normal"}})"},
        {"unknown status", R"({"ide": [{"status": "broken"}]})"},
        {"unknown field", R"({"ide": [{"stauts": "normal"}]})"},
        {"negative number", R"({"cpus": [{"speedMHz": -1}]})"},
        {"number too big", R"({"memory": [{"sizeMB": 256}]})"},
        {"text too long", tooLong.dump()},
        {"text Windows-1252 cannot hold", R"({"system": {"serialNumber": "日本"}})"},
        {"bad raw bytes", R"({"ide": [{"raw": [{"request": "0x05/0x00", "bytes": "4G"}]}]})"},
        {"raw for another class",
         R"({"ide": [{"raw": [{"request": "0x13/0x00", "bytes": "01"}]}]})"},
        {"SCSI target 16", R"({"scsi": [{"buses": [{"devices": [{"target": 16}]}]}]})"},
        {"two devices at one address",
         R"({"scsi": [{"buses": [{"devices": [{"target": 1}, {"target": 1}]}]}]})"},
        {"result for no request", R"({"results": [{"request": "0x05/0x07", "result": 3}]})"},
        {"timeline to a bad value",
         R"({"ide": [{}], "timeline": [{"at": 5, "set": "ide/0/status", "value": "x"}]})"},
        {"timeline past the end",
         R"({"ide": [{}], "timeline": [{"at": 5, "set": "ide/3/status", "value": 2}]})"},
        {"timeline too long", longTimeline.dump()},
        {"file too large", "{\"comment\": \"" + std::string(1024 * 1024, 'x') + "\"}"},
        {"timeline at a negative time",
         R"({"ide": [{}], "timeline": [{"at": -5, "set": "ide/0/status", "value": 2}]})"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        WriteText(text);
        for (auto [cls, function, size, input] :
             {std::tuple{0x05u, 0x00u, 118u, Index32(0)},
              std::tuple{0x13u, 0x00u, 4u, std::vector<std::uint8_t>{}}}) {
            auto a = Ask(cls, function, size, input, kPreset);
            EXPECT_EQ(a.result, kNoDescription);
            EXPECT_EQ(a.out, std::vector<std::uint8_t>(size, kPreset));
        }
    }
}

TEST_F(NhciDescription, AnEmptyDescriptionHasNoHardware) {
    WriteText("{}");
    for (auto [cls, function, size] :
         {std::tuple{0x05u, 0x00u, 118u}, std::tuple{0x13u, 0x00u, 4u},
          std::tuple{0x0Eu, 0x00u, 129u}, std::tuple{0x1Bu, 0x00u, 7u}}) {
        EXPECT_EQ(Ask(cls, function, size, Index32(0)).result, 1u);
    }
    DWORD version = 0;
    EXPECT_EQ(nrvtest::NhciLibrary::Get().getVersion(&version), 0u);
    EXPECT_EQ(version, 0x40024u);
}

}  // namespace
