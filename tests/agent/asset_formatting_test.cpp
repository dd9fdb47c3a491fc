// The asset lines of the local alert windows, against texts written out in full (Windows-1252).
#include "agent/alertui/asset_formatting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/agent/fake_hardware_interface.h"
#include "tests/agent/fake_memory_sockets.h"

namespace {

using nrvtest::FakeHardwareInterface;
using nrvtest::PutDword;
using nrvtest::PutText;
using nrvtest::PutWord;

const std::string kSystemSerialLine = "N\xFAmero de S\xE9rie do Sistema: NRV-0042";

// A machine with a system serial number; each case adds the record it formats.
struct Hardware {
    Hardware() {
        std::vector<BYTE> serial(17, 0);
        PutText(serial, 0, "NRV-0042");
        fake.Answer(0x0E, 0x1B, {}, 0, serial);
    }
    FakeHardwareInterface fake;
};

std::vector<BYTE> IdeBuffer(DWORD capacityMB, BYTE failureCode) {
    std::vector<BYTE> buffer(118, 0);
    PutDword(buffer, 17, capacityMB);
    buffer[33] = failureCode;
    PutText(buffer, 36, "3CK0ABCD  ");
    PutText(buffer, 57, "3.09 ");
    PutText(buffer, 66, "ST34321A ");
    return buffer;
}

std::string IdeText(DWORD index, DWORD capacityMB, BYTE failureCode) {
    Hardware hw;
    hw.fake.Answer(0x05, 0x00, {}, 0, IdeBuffer(capacityMB, failureCode));
    CIdeDriveInfo drive;
    drive.Query(index);
    return FormatIdeDriveInfo(drive);
}

std::string ScsiText() {
    Hardware hw;
    std::vector<BYTE> status(81, 0), ident(121, 0);
    PutDword(status, 1, 9100);
    PutText(ident, 3, "ST39102LW");
    PutText(ident, 44, "0004");
    PutText(ident, 58, "LJ8 12345");
    PutWord(ident, 115, 7);
    hw.fake.Answer(0x1F, 0x00, {0, 1, 3, 0}, 0, status);
    hw.fake.Answer(0x1E, 0x00, {0, 1, 3, 0}, 0, ident);
    CScsiDriveInfo drive;
    drive.Query((1 << 6) | (3 << 3));  // controller 0, bus 1, target 3, LUN 0
    return FormatScsiDriveInfo(drive);
}

std::string MemoryModuleText(WORD socket) {
    Hardware hw;
    nrvtest::AnswerMemorySockets(hw.fake, {{32, 3, 60, "AB12"}});
    CMemoryModuleInfo module;
    if (socket != 0xFFFF) module.Query(static_cast<BYTE>(socket));
    return FormatMemoryModuleInfo(module, socket);
}

std::string MemoryModuleTextOfAFilledRecord(WORD socket) {
    Hardware hw;
    nrvtest::AnswerMemorySockets(hw.fake, {{32, 3, 60, "AB12"}});
    CMemoryModuleInfo module;
    module.Query(0);  // filled, but the socket word says it is unknown
    return FormatMemoryModuleInfo(module, socket);
}

std::string MonitorText(DWORD conditionBits) {
    Hardware hw;
    std::vector<BYTE> buffer(480, 0);
    PutText(buffer, 260, "NV-17 Color ");
    PutText(buffer, 388, "MN 5521");
    PutText(buffer, 459, "Norvel");
    hw.fake.Answer(0x14, 0x00, {}, 0, buffer);
    CMonitorInfo monitor;
    monitor.Query(0);
    return FormatMonitorInfo(monitor, conditionBits);
}

std::string ProcessorText(BYTE stepping) {
    Hardware hw;
    std::vector<BYTE> buffer(233, 0);
    PutDword(buffer, 0, 450);
    buffer[4] = stepping;
    PutDword(buffer, 6, 1);
    PutText(buffer, 10, "Pentium II ");
    hw.fake.Answer(0x00, 0x00, {}, 0, buffer);
    CProcessorInfo processor;
    processor.Query(0);
    return FormatProcessorInfo(processor);
}

std::string BatteryText(DWORD index, bool withLostCapacity) {
    Hardware hw;
    std::vector<BYTE> buffer(147, 0);
    PutText(buffer, 47, "BAT-9 ");
    PutDword(buffer, 84, 1000);
    PutDword(buffer, 102, 800);
    hw.fake.Answer(0x23, 0x00, {}, 0, buffer);
    CBatteryInfo battery;
    battery.Query(index);
    return FormatBatteryInfo(battery, withLostCapacity);
}

std::string PcCardText(DWORD slot, DWORD result) {
    Hardware hw;
    std::vector<BYTE> buffer(376, 0);
    if (result == 0) {
        PutText(buffer, 0, "ACME ");
        PutText(buffer, 80, "Modem 56K");
    }
    hw.fake.Answer(0x2A, 0x00, {}, result, buffer);
    CPcCardInfo card;
    card.Query(slot);
    return FormatPcCardInfo(card);
}

struct Case {
    const char* what;
    std::function<std::string()> format;
    std::string expected;
};

TEST(AssetFormatting, EveryFormatterGivesItsLines) {
    // clang-format off
    const Case cases[] = {
        {"IDE drive 3, failure 5, 4110 MB", [] { return IdeText(3, 4110, 5); },
         "N\xFAmero do Erro: 1736-5\n"
         "Controlador de Disco 1, Unidade de Disco R\xEDgido 1\n"
         "Modelo: ST34321A\n"
         "Capacidade: 4110 MB\n"
         "N\xFAmero de S\xE9rie: 3CK0ABCD\n"
         "Revis\xE3o de Firmware: 3.09\n" + kSystemSerialLine},
        {"IDE drive 0, failure 200", [] { return IdeText(0, 0, 200); },
         "N\xFAmero do Erro: 1736-200\n"
         "Controlador de Disco 0, Unidade de Disco R\xEDgido 0\n"
         "Modelo: ST34321A\n"
         "Capacidade: 0 MB\n"
         "N\xFAmero de S\xE9rie: 3CK0ABCD\n"
         "Revis\xE3o de Firmware: 3.09\n" + kSystemSerialLine},
        {"SCSI drive on bus 1, target 3, failure 7", ScsiText,
         "N\xFAmero do Erro: 6636-7\n"
         "Bus 1, Dispositivo 3\n"
         "Modelo: ST39102LW\n"
         "Capacidade: 9100 MB\n"
         "N\xFAmero de S\xE9rie: LJ8 12345\n"
         "Revis\xE3o de Firmware: 0004\n" + kSystemSerialLine},
        {"memory socket word 0", [] { return MemoryModuleText(0); },
         "N\xFAmero do Soquete: 1\n"
         "N\xFAmero de S\xE9rie: AB12\n"
         "Tipo de Mem\xF3ria: DIMM\n"
         "Tamanho da Mem\xF3ria: 32 MB"},
        {"memory socket word 0xFFFF", [] { return MemoryModuleText(0xFFFF); },
         "N\xFAmero do Soquete: \n"
         "N\xFAmero de S\xE9rie: \n"
         "Tipo de Mem\xF3ria: \n"
         "Tamanho da Mem\xF3ria: 0 MB"},
        {"memory socket word 0xFFFF with a filled record",
         [] { return MemoryModuleTextOfAFilledRecord(0xFFFF); },
         "N\xFAmero do Soquete: \n"
         "N\xFAmero de S\xE9rie: \n"
         "Tipo de Mem\xF3ria: \n"
         "Tamanho da Mem\xF3ria: 0 MB"},
        {"memory socket word 0xFFFE", [] { return MemoryModuleTextOfAFilledRecord(0xFFFE); },
         "N\xFAmero do Soquete: 65535\n"
         "N\xFAmero de S\xE9rie: AB12\n"
         "Tipo de Mem\xF3ria: DIMM\n"
         "Tamanho da Mem\xF3ria: 32 MB"},
        {"monitor with VTG and HDF", [] { return MonitorText(10); },
         "C\xF3" "digo de Erro: VTG, HDF\n"
         "N\xFAmero de S\xE9rie: MN 5521\n"
         "Modelo: NV-17 Color\n"
         "Fabricante: Norvel"},
        {"monitor without conditions", [] { return MonitorText(0); },
         "C\xF3" "digo de Erro: \n"
         "N\xFAmero de S\xE9rie: MN 5521\n"
         "Modelo: NV-17 Color\n"
         "Fabricante: Norvel"},
        {"monitor temperature", [] { return MonitorText(1); },
         "C\xF3" "digo de Erro: TMP\n"
         "N\xFAmero de S\xE9rie: MN 5521\n"
         "Modelo: NV-17 Color\n"
         "Fabricante: Norvel"},
        {"monitor with every condition and an unknown bit", [] { return MonitorText(0xFF); },
         "C\xF3" "digo de Erro: TMP, VTG, CRN, HDF, VDF, IOC\n"
         "N\xFAmero de S\xE9rie: MN 5521\n"
         "Modelo: NV-17 Color\n"
         "Fabricante: Norvel"},
        {"CPU stepping 3", [] { return ProcessorText(3); },
         "Modelo: Pentium II \n"
         "Velocidade: 450 MHz\n"
         "ID Passo a Passo: 0x 3\n"
         "N\xFAmero do Soquete: 1\n" + kSystemSerialLine},
        {"CPU stepping 31", [] { return ProcessorText(31); },
         "Modelo: Pentium II \n"
         "Velocidade: 450 MHz\n"
         "ID Passo a Passo: 0x1F\n"
         "N\xFAmero do Soquete: 1\n" + kSystemSerialLine},
        {"battery 0 degraded", [] { return BatteryText(0, true); },
         "N\xFAmero da Bateria: 1\n"
         "Capacidade Perdida: 20\n"
         "N\xFAmero de S\xE9rie: BAT-9 \n" + kSystemSerialLine},
        {"battery 2 failed", [] { return BatteryText(2, false); },
         "N\xFAmero da Bateria: 3\n"
         "N\xFAmero de S\xE9rie: BAT-9 \n" + kSystemSerialLine},
        {"PC Card in slot 2", [] { return PcCardText(2, 0); },
         "Nome do Fabricante: ACME \n"
         "Nome do Produto: Modem 56K\n"
         "N\xFAmero do Slot: 2"},
        {"PC Card accepted without a description", [] { return PcCardText(1, 10); },
         "Nome do Fabricante: \n"
         "Nome do Produto: \n"
         "N\xFAmero do Slot: 1"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(c.format(), c.expected) << c.what;
}

TEST(AssetFormatting, CapacityPrintsAtMostSixSignificantDigits) {
    const struct {
        DWORD capacityMB;
        const char* printed;
    } cases[] = {
        {0, "0"},           {4110, "4110"},           {999999, "999999"},
        {1000000, "1e+06"}, {1234567, "1.23457e+06"}, {0xFFFFFFFF, "4.29497e+09"},
    };
    for (const auto& c : cases) {
        const std::string text = IdeText(0, c.capacityMB, 0);
        EXPECT_NE(text.find(std::string("\nCapacidade: ") + c.printed + " MB\n"), std::string::npos)
            << c.capacityMB << ": " << text;
    }
}

TEST(AssetFormatting, ASystemSerialNumberThatCannotBeReadIsEmpty) {
    FakeHardwareInterface fake;  // answers nothing
    CBatteryInfo battery;
    battery.Query(0);
    EXPECT_EQ(FormatBatteryInfo(battery, false),
              "N\xFAmero da Bateria: 1\n"
              "N\xFAmero de S\xE9rie: \n"
              "N\xFAmero de S\xE9rie do Sistema: ");
}

}  // namespace
