// Memory module records: the form factor, the comparison of two modules and the stored image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/devices/memory_module_info.h"
#include "tests/agent/fake_hardware_interface.h"

namespace {

struct Module {
    BYTE size = 32;
    BYTE formCode = 3;
    BYTE speed = 60;
    std::string serial = "AB12";
    BYTE unnamedByte = 0;  // a byte no accessor reads (offset 50)
};

std::vector<BYTE> ModuleBuffer(const Module& m) {
    std::vector<BYTE> buffer(232, 0);
    buffer[0] = m.size;
    buffer[1] = m.formCode;
    buffer[2] = m.speed;
    buffer[50] = m.unnamedByte;
    nrvtest::PutText(buffer, 111, m.serial);
    return buffer;
}

CMemoryModuleInfo Fill(BYTE socket, const Module& m) {
    nrvtest::FakeHardwareInterface fake;
    fake.Answer(0x06, 0x00, {socket}, 0, ModuleBuffer(m));
    CMemoryModuleInfo record;
    EXPECT_EQ(record.Query(socket), 0u);
    return record;
}

TEST(MemoryModuleInfo, FormFactorFollowsBitsZeroToTwoOfAFilledSocket) {
    const struct {
        BYTE size, formCode;
        const char* text;
    } cases[] = {
        {32, 0, "SIMM"},    {32, 1, "PCMCIA"}, {32, 2, "NORVEL"}, {32, 3, "DIMM"},
        {32, 4, "SODIMM"},  {32, 5, "RIMM"},   {32, 6, "SRIMM"},  {32, 7, ""},
        {32, 0xFB, "DIMM"},  // bits 3-7 are not part of the code
        {0, 3, " "},         // an empty socket has one blank whatever its code
        {0, 7, " "},
    };
    for (const auto& c : cases) {
        Module m;
        m.size = c.size;
        m.formCode = c.formCode;
        EXPECT_EQ(Fill(0, m).GetFormFactor(), c.text) << int(c.size) << "/" << int(c.formCode);
    }
}

TEST(MemoryModuleInfo, ModulesDifferBySerialSizeFormFactorOrSpeedOnly) {
    const Module base;
    const struct {
        const char* name;
        Module other;
        bool differs;
    } cases[] = {
        {"same", base, false},
        {"serial with trailing blanks", {32, 3, 60, "AB12  \t", 0}, false},
        {"other serial", {32, 3, 60, "AB13", 0}, true},
        {"serial with a leading blank", {32, 3, 60, " AB12", 0}, true},
        {"other size", {64, 3, 60, "AB12", 0}, true},
        {"other form factor", {32, 4, 60, "AB12", 0}, true},
        {"same form factor text, other high bits", {32, 0x0B, 60, "AB12", 0}, false},
        {"other speed", {32, 3, 70, "AB12", 0}, true},
        {"unnamed byte", {32, 3, 60, "AB12", 0x55}, false},
    };
    const CMemoryModuleInfo stored = Fill(0, base);
    for (const auto& c : cases) {
        const CMemoryModuleInfo current = Fill(0, c.other);
        EXPECT_EQ(current.DiffersFrom(stored), c.differs) << c.name;
        EXPECT_EQ(stored.DiffersFrom(current), c.differs) << c.name;
    }
    // Two empty sockets with different codes read the same form factor text.
    EXPECT_FALSE(Fill(0, {0, 3, 0, "", 0}).DiffersFrom(Fill(0, {0, 5, 0, "", 0})));
}

TEST(MemoryModuleInfo, StoredImageHoldsSocketAndBufferAtTheirBytes) {
    Module m;
    m.unnamedByte = 0x77;
    const auto buffer = ModuleBuffer(m);
    const auto image = Fill(9, m).ToStoredImage();
    ASSERT_EQ(image.size(), 240u);
    EXPECT_EQ(image[4], 9);
    EXPECT_EQ(std::vector<BYTE>(image.begin() + 5, image.begin() + 237), buffer);
    for (int i : {0, 1, 2, 3, 237, 238, 239}) EXPECT_EQ(image[i], 0) << i;
}

TEST(MemoryModuleInfo, ReadingAnImageIgnoresItsLeadingAndPaddingBytes) {
    Module m;
    m.unnamedByte = 0x77;
    const auto original = Fill(9, m);
    auto image = original.ToStoredImage();
    for (int i : {0, 1, 2, 3, 237, 238, 239}) image[i] = 0xA5;

    CMemoryModuleInfo restored = Fill(1, {8, 0, 90, "OTHER", 0});
    restored.FromStoredImage(image);
    EXPECT_EQ(restored.GetSocket(), 9);
    EXPECT_EQ(restored.ToStoredImage(), original.ToStoredImage());
    EXPECT_FALSE(restored.DiffersFrom(original));
    EXPECT_EQ(restored.GetSerialNumber(), "AB12");
}

TEST(MemoryModuleInfo, ACopyTakesTheSocketAndTheWholeBuffer) {
    Module m;
    m.unnamedByte = 0x33;
    const auto original = Fill(4, m);
    CMemoryModuleInfo copy = original;
    EXPECT_EQ(copy.GetSocket(), 4);
    EXPECT_EQ(copy.ToStoredImage(), original.ToStoredImage());
}

}  // namespace
