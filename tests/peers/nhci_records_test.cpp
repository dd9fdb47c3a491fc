// Every request of the hardware interface against the example machines, read back at the
// record offsets the agent reads.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/peers/nhci_client.h"
#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::Ask;
using nrvtest::Index32;

constexpr std::uint8_t kPreset = 0xCC;

struct Field {
    std::size_t offset;
    int width;         // 1, 2 or 4 bytes; 0 for a text
    std::size_t room;  // a text's area
    std::uint32_t number;
    std::string text;
};
Field N8(std::size_t o, std::uint32_t v) {
    return {o, 1, 0, v, ""};
}
Field N16(std::size_t o, std::uint32_t v) {
    return {o, 2, 0, v, ""};
}
Field N32(std::size_t o, std::uint32_t v) {
    return {o, 4, 0, v, ""};
}
Field T(std::size_t o, std::size_t room, std::string v) {
    return {o, 0, room, 0, std::move(v)};
}

struct Case {
    const char* what;
    DWORD cls, function, size;
    std::vector<std::uint8_t> input;
    DWORD result;
    std::vector<Field> fields;  // none: the output must be as the caller preset it
};

std::vector<std::uint8_t> I8(std::uint8_t i) {
    return {i};
}
std::vector<std::uint8_t> Addr(std::uint8_t c, std::uint8_t b, std::uint8_t t, std::uint8_t l) {
    return {c, b, t, l};
}

void Check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = Ask(c.cls, c.function, c.size, c.input, kPreset);
        ASSERT_EQ(a.result, c.result);
        if (c.fields.empty()) {
            EXPECT_EQ(a.out, std::vector<std::uint8_t>(c.size, kPreset)) << "output written";
        }
        for (const auto& f : c.fields) {
            SCOPED_TRACE("offset " + std::to_string(f.offset));
            switch (f.width) {
                case 0:
                    EXPECT_EQ(nrvtest::TextAt(a.out, f.offset, f.room), f.text);
                    break;
                case 1:
                    EXPECT_EQ(a.out[f.offset], f.number);
                    break;
                case 2:
                    EXPECT_EQ(nrvtest::U16At(a.out, f.offset), f.number);
                    break;
                case 4:
                    EXPECT_EQ(nrvtest::U32At(a.out, f.offset), f.number);
                    break;
            }
        }
    }
}

class NhciExample : public ::testing::Test {
protected:
    void Use(const std::string& example) {
        nrvtest::WriteDescription(machine_.Root(), nrvtest::ExampleText(example));
    }
    nrvtest::TestMachine machine_;
};

TEST_F(NhciExample, HealthyDesktopAnswersEveryRequest) {
    Use("healthy-nt-desktop");
    const std::string model = "Norvel P450 Processador";
    Check({
        {"CPU record 0",
         0x00,
         0x00,
         233,
         Index32(0),
         0,
         {N32(0, 450), N8(4, 2), N8(5, 6), N32(6, 1), T(10, 223, model)}},
        {"CPU record 1", 0x00, 0x00, 233, Index32(1), 0, {N32(6, 2)}},
        {"CPU record 2", 0x00, 0x00, 233, Index32(2), 1, {}},
        {"CPU status 0", 0x00, 0x8B, 1, Index32(0), 0, {N8(0, 2)}},
        {"CPU status 1", 0x00, 0x8B, 1, Index32(1), 0, {N8(0, 2)}},
        {"CPU status 3", 0x00, 0x8B, 1, Index32(3), 1, {}},
        {"IDE 0",
         0x05,
         0x00,
         118,
         Index32(0),
         0,
         {N32(0, 1), N32(25, 1), N32(29, 2), N32(21, 0xC), N8(117, 6), N32(17, 8063), N8(33, 0),
          T(36, 21, "WT3F0921"), T(57, 9, "A5.02"), T(66, 52, "Veltra UD8400")}},
        {"IDE 1",
         0x05,
         0x00,
         118,
         Index32(1),
         0,
         {N32(0, 1), N32(21, 0x10), N8(117, 0), T(66, 52, "Omarin 4300AT")}},
        {"IDE 2", 0x05, 0x00, 118, Index32(2), 1, {}},
        {"IDE 8", 0x05, 0x00, 118, Index32(8), 1, {}},
        {"module 0",
         0x06,
         0x00,
         232,
         I8(0),
         0,
         {N8(0, 64), N8(1, 3), N8(2, 10), T(111, 121, "M0A1B2C3")}},
        {"module 2", 0x06, 0x00, 232, I8(2), 0, {N8(0, 128), N8(2, 8)}},
        {"module 3 empty", 0x06, 0x00, 232, I8(3), 0, {N8(0, 0), T(111, 121, "")}},
        {"module 4", 0x06, 0x00, 232, I8(4), 1, {}},
        {"ECC 0", 0x06, 0x04, 1, I8(0), 0, {N8(0, 2)}},
        {"ECC 3", 0x06, 0x04, 1, I8(3), 0, {N8(0, 1)}},
        {"ECC 4", 0x06, 0x04, 1, I8(4), 1, {}},
        {"system record", 0x0E, 0x00, 129, {}, 0, {N8(44, 1)}},
        {"system serial", 0x0E, 0x1B, 17, {}, 0, {T(0, 17, "NRV7H2K9")}},
        {"temperature", 0x13, 0x00, 4, {}, 0, {N32(0, 0)}},
        {"monitor 0",
         0x14,
         0x00,
         480,
         I8(0),
         0,
         {N32(128, 1), N8(467, 1), N8(468, 1), N8(469, 1), N8(470, 1), N8(471, 1), N8(472, 1),
          T(260, 128, "Norvel V70 Color"), T(388, 71, "6C81203417"), T(459, 21, "NRV")}},
        {"monitor 1", 0x14, 0x00, 480, I8(1), 1, {}},
        {"SCSI controller 0", 0x15, 0x72, 1, I8(0), 1, {}},
        {"SCSI device", 0x1E, 0x6F, 4, Addr(0, 0, 0, 0), 1, {}},
        {"cover",
         0x1B,
         0x00,
         7,
         {},
         0,
         {N16(0, 1999), N8(2, 3), N8(3, 5), N8(4, 9), N8(5, 30), N8(6, 0)}},
        {"battery record 0", 0x23, 0x00, 147, Index32(0), 1, {}},
        {"battery status 0", 0x23, 0x8F, 1, Index32(0), 1, {}},
        {"PC Card slot 0", 0x2A, 0x16E, 2, Index32(0), 1, {}},
        {"PC Card thermal 0", 0x2A, 0x175, 1, Index32(0), 1, {}},
        {"PC Card record 0", 0x2A, 0x00, 376, Index32(0), 1, {}},
    });
}

TEST_F(NhciExample, PortableHasBatteriesAndPcCards) {
    Use("portable");
    Check({
        {"system record", 0x0E, 0x00, 129, {}, 0, {N8(44, 2)}},
        {"system serial", 0x0E, 0x1B, 17, {}, 0, {T(0, 17, "NRVP88310")}},
        {"no cover sensor", 0x1B, 0x00, 7, {}, 1, {}},
        {"battery record 0",
         0x23,
         0x00,
         147,
         Index32(0),
         0,
         {T(47, 37, "BT-4410-A"), N32(84, 4400), N32(102, 4310)}},
        {"battery record 1", 0x23, 0x00, 147, Index32(1), 0, {N32(84, 2200), N32(102, 2200)}},
        {"battery status 1", 0x23, 0x8F, 1, Index32(1), 0, {N8(0, 2)}},
        {"battery status 2", 0x23, 0x8F, 1, Index32(2), 1, {}},
        {"slot 0 exists", 0x2A, 0x16E, 2, Index32(0), 0, {N16(0, 1)}},
        {"slot 1 exists", 0x2A, 0x16E, 2, Index32(1), 0, {N16(0, 1)}},
        {"slot 2", 0x2A, 0x16E, 2, Index32(2), 1, {}},
        {"thermal with a card", 0x2A, 0x175, 1, Index32(0), 0, {N8(0, 2)}},
        {"thermal without a card", 0x2A, 0x175, 1, Index32(1), 10, {N8(0, 2)}},
        {"card record, Windows-1252 text",
         0x2A,
         0x00,
         376,
         Index32(0),
         0,
         {T(0, 80,
            "Kestin Comunica\xe7\xf5"
            "es"),
          T(80, 296, "Modem PC Card 56K")}},
        {"slot without a card description", 0x2A, 0x00, 376, Index32(1), 10, {}},
        {"panel reports no condition",
         0x14,
         0x00,
         480,
         I8(0),
         0,
         {N32(128, 1), N8(467, 0), N8(468, 0), N8(469, 0), N8(470, 0), N8(471, 0), N8(472, 0)}},
        {"module 0 SODIMM", 0x06, 0x00, 232, I8(0), 0, {N8(0, 32), N8(1, 4)}},
        {"ECC absent", 0x06, 0x04, 1, I8(0), 0, {N8(0, 1)}},
        {"ECC end", 0x06, 0x04, 1, I8(2), 1, {}},
        {"IDE 0 Ultra ATA", 0x05, 0x00, 118, Index32(0), 0, {N32(0, 1), N32(25, 1), N8(117, 6)}},
    });
}

TEST_F(NhciExample, ScsiServerAnswersEveryAddress) {
    Use("scsi-server");
    Check({
        {"controller 0", 0x15, 0x72, 1, I8(0), 0, {N8(0, 2)}},
        {"controller 1", 0x15, 0x72, 1, I8(1), 0, {N8(0, 1)}},
        {"controller 2", 0x15, 0x72, 1, I8(2), 1, {}},
        {"device 0/0/0/0", 0x1E, 0x6F, 4, Addr(0, 0, 0, 0), 0, {N32(0, 1)}},
        {"nothing at 0/0/2/0", 0x1E, 0x6F, 4, Addr(0, 0, 2, 0), 0, {N32(0, 0)}},
        {"nothing at 0/0/15/7", 0x1E, 0x6F, 4, Addr(0, 0, 15, 7), 0, {N32(0, 0)}},
        {"LUN 1 at 0/1/2/1", 0x1E, 0x6F, 4, Addr(0, 1, 2, 1), 0, {N32(0, 1)}},
        {"device 1/0/3/0", 0x1E, 0x6F, 4, Addr(1, 0, 3, 0), 0, {N32(0, 1)}},
        {"no bus 2", 0x1E, 0x6F, 4, Addr(0, 2, 0, 0), 1, {}},
        {"no controller 2", 0x1E, 0x6F, 4, Addr(2, 0, 0, 0), 1, {}},
        {"status 0/0/4/0",
         0x1F,
         0x00,
         81,
         Addr(0, 0, 4, 0),
         0,
         {N8(0, 2), N32(1, 18200), N32(77, 0x30)}},
        {"status 1/0/2/0", 0x1F, 0x00, 81, Addr(1, 0, 2, 0), 0, {N32(1, 4550), N32(77, 1 << 8)}},
        {"no status where no device", 0x1F, 0x00, 81, Addr(0, 0, 2, 0), 1, {}},
        {"the tape keeps no status", 0x1F, 0x00, 81, Addr(0, 1, 6, 0), 1, {}},
        {"identification 0/1/2/1",
         0x1E,
         0x00,
         121,
         Addr(0, 1, 2, 1),
         0,
         {T(3, 41, "Quillon RAID Array"), T(44, 14, "R2.1"), T(58, 57, "QA000173-1"), N16(115, 0)}},
        {"identification of the tape",
         0x1E,
         0x00,
         121,
         Addr(0, 1, 6, 0),
         0,
         {T(3, 41, "Quillon DLT 4000")}},
        {"IDE CD-ROM not monitored",
         0x05,
         0x00,
         118,
         Index32(0),
         0,
         {N32(0, 1), N32(25, 0), N32(21, 1u << 25)}},
        {"CPU status 3", 0x00, 0x8B, 1, Index32(3), 0, {N8(0, 2)}},
    });
}

// Walks that end with result 1, as the probes and the memory check walk them.
TEST_F(NhciExample, EnumerationsEndWithResultOne) {
    struct Walk {
        const char* example;
        int modules, eccItems, controllers;
    };
    for (const Walk& w : {Walk{"healthy-nt-desktop", 4, 4, 0}, Walk{"portable", 2, 2, 0},
                          Walk{"scsi-server", 4, 4, 2}, Walk{"demo", 3, 3, 1}}) {
        SCOPED_TRACE(w.example);
        Use(w.example);
        auto count = [](DWORD cls, DWORD function, DWORD size) {
            int n = 0;
            while (n < 300 &&
                   Ask(cls, function, size, I8(static_cast<std::uint8_t>(n))).result == 0)
                ++n;
            EXPECT_EQ(Ask(cls, function, size, I8(static_cast<std::uint8_t>(n))).result, 1u);
            return n;
        };
        EXPECT_EQ(count(0x06, 0x00, 232), w.modules);
        EXPECT_EQ(count(0x06, 0x04, 1), w.eccItems);
        EXPECT_EQ(count(0x15, 0x72, 1), w.controllers);
    }
}

TEST_F(NhciExample, VersionAndVersionResource) {
    Use("healthy-nt-desktop");
    const auto& lib = nrvtest::NhciLibrary::Get();
    ASSERT_NE(lib.request, nullptr);
    ASSERT_NE(lib.getVersion, nullptr);
    DWORD version = 0;
    EXPECT_EQ(lib.getVersion(&version), 0u);
    EXPECT_EQ(version, 0x40024u);

    auto* resource = static_cast<const char*>(dlsym(lib.handle, "nrv_version_resource"));
    ASSERT_NE(resource, nullptr);
    auto j = nlohmann::json::parse(resource);
    auto translation = j.at("Translation").at(0);
    char key[16];
    std::snprintf(key, sizeof key, "%04X%04X", translation.at(0).get<unsigned>(),
                  translation.at(1).get<unsigned>());
    EXPECT_STREQ(key, "041604E4");
    EXPECT_EQ(j.at("StringFileInfo").at(key).at("FileVersion"), "4.36");
}

}  // namespace
