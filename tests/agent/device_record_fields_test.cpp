// The device records' fields at their offsets, their texts, and the requests they make.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agent/devices/battery_info.h"
#include "agent/devices/ide_drive_info.h"
#include "agent/devices/memory_module_info.h"
#include "agent/devices/monitor_info.h"
#include "agent/devices/pc_card_info.h"
#include "agent/devices/processor_info.h"
#include "agent/devices/scsi_drive_info.h"
#include "tests/agent/fake_hardware_interface.h"

namespace {

using nrvtest::FakeHardwareInterface;
using nrvtest::FilledBuffer;

struct Request {
    DWORD requestClass, function, size;
};
constexpr Request kIde{0x05, 0x00, 118};
constexpr Request kScsiStatus{0x1F, 0x00, 81};
constexpr Request kScsiIdent{0x1E, 0x00, 121};
constexpr Request kMemory{0x06, 0x00, 232};
constexpr Request kMonitor{0x14, 0x00, 480};
constexpr Request kCpu{0x00, 0x00, 233};
constexpr Request kBattery{0x23, 0x00, 147};
constexpr Request kPcCard{0x2A, 0x00, 376};

// Item 0 as each record sends it; the readers query it, and with `thenFail` query item 1,
// which the fake does not answer, into the same record.
const std::vector<BYTE> kIndex0{0, 0, 0, 0};
const std::vector<BYTE> kByte0{0};

template <typename Record, typename Item, typename Read>
auto Reader(Read read) {
    return [read](bool thenFail) {
        Record r;
        r.Query(Item{0});
        if (thenFail) r.Query(Item{1});
        return read(r);
    };
}

// Every request of item 0 answers with a filled buffer; `request` with `buffer`.
void AnswerItemZero(FakeHardwareInterface& fake, const std::vector<BYTE>& input, Request request,
                    const std::vector<BYTE>& buffer) {
    for (Request r : {kIde, kScsiStatus, kScsiIdent, kMemory, kMonitor, kCpu, kBattery, kPcCard}) {
        fake.Answer(r.requestClass, r.function, std::vector<BYTE>(input.size(), 0), 0,
                    FilledBuffer(r.size));
    }
    fake.Answer(request.requestClass, request.function, input, 0, buffer);
}

struct TextField {
    const char* name;
    Request request;
    std::vector<BYTE> input;
    std::size_t offset, area;
    bool trimmed;
    std::function<std::string(bool)> read;
};

const std::vector<TextField>& TextFields() {
    static const std::vector<TextField> fields = {
        {"IDE serial", kIde, kIndex0, 36, 21, true,
         Reader<CIdeDriveInfo, DWORD>([](auto& r) { return r.GetSerialNumber(); })},
        {"IDE firmware", kIde, kIndex0, 57, 9, true,
         Reader<CIdeDriveInfo, DWORD>([](auto& r) { return r.GetFirmwareRevision(); })},
        {"IDE model", kIde, kIndex0, 66, 52, true,
         Reader<CIdeDriveInfo, DWORD>([](auto& r) { return r.GetModel(); })},
        {"SCSI model", kScsiIdent, kIndex0, 3, 41, true,
         Reader<CScsiDriveInfo, DWORD>([](auto& r) { return r.GetModel(); })},
        {"SCSI firmware", kScsiIdent, kIndex0, 44, 14, true,
         Reader<CScsiDriveInfo, DWORD>([](auto& r) { return r.GetFirmwareRevision(); })},
        {"SCSI serial", kScsiIdent, kIndex0, 58, 57, true,
         Reader<CScsiDriveInfo, DWORD>([](auto& r) { return r.GetSerialNumber(); })},
        {"memory serial", kMemory, kByte0, 111, 121, true,
         Reader<CMemoryModuleInfo, BYTE>([](auto& r) { return r.GetSerialNumber(); })},
        {"monitor model", kMonitor, kByte0, 260, 128, true,
         Reader<CMonitorInfo, BYTE>([](auto& r) { return r.GetModel(); })},
        {"monitor serial", kMonitor, kByte0, 388, 71, true,
         Reader<CMonitorInfo, BYTE>([](auto& r) { return r.GetSerialNumber(); })},
        {"monitor manufacturer", kMonitor, kByte0, 459, 21, true,
         Reader<CMonitorInfo, BYTE>([](auto& r) { return r.GetManufacturer(); })},
        {"CPU model", kCpu, kIndex0, 10, 223, false,
         Reader<CProcessorInfo, DWORD>([](auto& r) { return r.GetModel(); })},
        {"battery serial", kBattery, kIndex0, 47, 37, false,
         Reader<CBatteryInfo, DWORD>([](auto& r) { return r.GetSerialNumber(); })},
        {"PC Card manufacturer", kPcCard, kIndex0, 0, 80, false,
         Reader<CPcCardInfo, DWORD>([](auto& r) { return r.GetManufacturer(); })},
        {"PC Card product", kPcCard, kIndex0, 80, 296, false,
         Reader<CPcCardInfo, DWORD>([](auto& r) { return r.GetProductName(); })},
    };
    return fields;
}

TEST(DeviceRecordTexts, EachTextIsReadAtItsOffsetTrimmedWhereTheRecordSaysSo) {
    const std::string stored =
        " \xc7"
        "AB 12 \t\r\n";  // Windows-1252 letter, trailing white space
    for (const auto& f : TextFields()) {
        FakeHardwareInterface fake;
        auto buffer = FilledBuffer(f.request.size);
        nrvtest::PutText(buffer, f.offset, stored);
        AnswerItemZero(fake, f.input, f.request, buffer);
        EXPECT_EQ(f.read(false), f.trimmed ? std::string(" \xc7"
                                                         "AB 12")
                                           : stored)
            << f.name;
    }
}

TEST(DeviceRecordTexts, ATextWithoutTerminatingZeroEndsAtItsArea) {
    for (const auto& f : TextFields()) {
        FakeHardwareInterface fake;
        auto buffer = FilledBuffer(f.request.size);  // no zero anywhere
        std::string full(f.area, 'Q');
        nrvtest::PutBytes(buffer, f.offset, full);
        AnswerItemZero(fake, f.input, f.request, buffer);
        EXPECT_EQ(f.read(false), full) << f.name;
    }
}

TEST(DeviceRecordTexts, AnEmptyFieldAndAFailedQueryGiveEmptyTexts) {
    for (const auto& f : TextFields()) {
        FakeHardwareInterface fake;
        auto buffer = FilledBuffer(f.request.size);
        AnswerItemZero(fake, f.input, f.request, buffer);
        EXPECT_FALSE(f.read(false).empty()) << f.name;
        EXPECT_EQ(f.read(true), "") << f.name;  // the refill zeroed what the first query wrote
        buffer[f.offset] = 0;
        AnswerItemZero(fake, f.input, f.request, buffer);
        EXPECT_EQ(f.read(false), "") << f.name;
    }
}

struct NumberField {
    const char* name;
    Request request;
    std::vector<BYTE> input;
    std::size_t offset, width;
    std::function<ULONGLONG(bool)> read;
};

TEST(DeviceRecordNumbers, EachNumberIsReadLittleEndianAtItsOffset) {
    const std::vector<NumberField> fields = {
        {"IDE capacity", kIde, kIndex0, 17, 4,
         Reader<CIdeDriveInfo, DWORD>([](auto& r) -> ULONGLONG { return r.GetCapacityMB(); })},
        {"IDE failure code", kIde, kIndex0, 33, 1,
         Reader<CIdeDriveInfo, DWORD>([](auto& r) -> ULONGLONG { return r.GetFailureCode(); })},
        {"SCSI capacity", kScsiStatus, kIndex0, 1, 4,
         Reader<CScsiDriveInfo, DWORD>([](auto& r) -> ULONGLONG { return r.GetCapacityMB(); })},
        {"SCSI failure code", kScsiIdent, kIndex0, 115, 2,
         Reader<CScsiDriveInfo, DWORD>([](auto& r) -> ULONGLONG { return r.GetFailureCode(); })},
        {"memory size", kMemory, kByte0, 0, 1,
         Reader<CMemoryModuleInfo, BYTE>([](auto& r) -> ULONGLONG { return r.GetSizeMB(); })},
        {"memory speed", kMemory, kByte0, 2, 1,
         Reader<CMemoryModuleInfo, BYTE>([](auto& r) -> ULONGLONG { return r.GetSpeedNs(); })},
        {"CPU speed", kCpu, kIndex0, 0, 4,
         Reader<CProcessorInfo, DWORD>([](auto& r) -> ULONGLONG { return r.GetSpeedMHz(); })},
        {"CPU stepping", kCpu, kIndex0, 4, 1,
         Reader<CProcessorInfo, DWORD>([](auto& r) -> ULONGLONG { return r.GetStepping(); })},
        {"CPU info byte", kCpu, kIndex0, 5, 1,
         Reader<CProcessorInfo, DWORD>([](auto& r) -> ULONGLONG { return r.GetInfoByte(); })},
        {"CPU socket", kCpu, kIndex0, 6, 4,
         Reader<CProcessorInfo, DWORD>([](auto& r) -> ULONGLONG { return r.GetSocket(); })},
    };
    // Unsigned values with every byte distinct; 200 checks that a byte is not sign-extended.
    const ULONGLONG values[] = {0, 200, 0xBEEF, 0x89ABCDEF};
    for (const auto& f : fields) {
        FakeHardwareInterface fake;
        auto buffer = FilledBuffer(f.request.size);
        const ULONGLONG value = values[f.width == 4 ? 3 : f.width];
        for (std::size_t i = 0; i < f.width; ++i) {
            buffer[f.offset + i] = static_cast<BYTE>(value >> (8 * i));
        }
        AnswerItemZero(fake, f.input, f.request, buffer);
        EXPECT_EQ(f.read(false), value) << f.name;
        EXPECT_EQ(f.read(true), 0u) << f.name;
    }
}

TEST(DeviceRecordNumbers, DriveLettersComeFromTheDrivesMask) {
    struct Case {
        const char* name;
        Request request;
        std::size_t offset;
        std::function<std::string(bool)> read;
    } cases[] = {
        {"IDE", kIde, 21,
         Reader<CIdeDriveInfo, DWORD>([](auto& r) { return r.GetDriveLetters(); })},
        {"SCSI", kScsiStatus, 77,
         Reader<CScsiDriveInfo, DWORD>([](auto& r) { return r.GetDriveLetters(); })},
    };
    for (const auto& c : cases) {
        FakeHardwareInterface fake;
        auto buffer = FilledBuffer(c.request.size);
        nrvtest::PutDword(buffer, c.offset, 0xFC00000C);  // bits 26-31 are no letters
        AnswerItemZero(fake, kIndex0, c.request, buffer);
        EXPECT_EQ(c.read(false), "C:D:") << c.name;
        EXPECT_EQ(c.read(true), "") << c.name;
    }
}

struct QueryCase {
    const char* name;
    std::vector<BYTE> input;
    std::vector<Request> requests;
    std::function<bool()> query;  // true when the record reports success
};

TEST(DeviceRecordQueries, EachRecordAsksForItsItemIntoAZeroedBuffer) {
    const QueryCase cases[] = {
        {"IDE", {3, 0, 0, 0}, {kIde}, [] { return CIdeDriveInfo().Query(3); }},
        {"SCSI",
         {2, 1, 3, 4},
         {kScsiStatus, kScsiIdent},
         [] { return CScsiDriveInfo().Query(2 * 512 + 1 * 64 + 3 * 8 + 4); }},
        {"memory", {5}, {kMemory}, [] { return CMemoryModuleInfo().Query(5) == 0; }},
        {"monitor", {6}, {kMonitor}, [] { return CMonitorInfo().Query(6); }},
        {"CPU", {2, 0, 0, 0}, {kCpu}, [] { return CProcessorInfo().Query(2); }},
        {"battery", {1, 0, 0, 0}, {kBattery}, [] { return CBatteryInfo().Query(1); }},
        {"PC Card",
         {0x04, 0x03, 0x02, 0x01},
         {kPcCard},
         [] { return CPcCardInfo().Query(0x01020304) == 0; }},
    };
    for (const auto& c : cases) {
        FakeHardwareInterface fake;
        EXPECT_FALSE(c.query()) << c.name << ": another item is not answered";
        for (Request r : c.requests) {
            fake.Answer(r.requestClass, r.function, c.input, 0, FilledBuffer(r.size));
        }
        const std::size_t before = fake.Calls().size();
        EXPECT_TRUE(c.query()) << c.name;
        ASSERT_EQ(fake.Calls().size() - before, c.requests.size()) << c.name;
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            const auto& call = fake.Calls()[before + i];
            EXPECT_EQ(call.reserved, 0u) << c.name;
            EXPECT_EQ(call.requestClass, c.requests[i].requestClass) << c.name;
            EXPECT_EQ(call.function, c.requests[i].function) << c.name;
            EXPECT_EQ(call.outputSize, c.requests[i].size) << c.name;
            EXPECT_TRUE(call.hadInput) << c.name;
            EXPECT_TRUE(call.outputZeroed) << c.name;
        }
    }
}

TEST(DeviceRecordQueries, ARefilledRecordStartsFromAZeroedBuffer) {
    FakeHardwareInterface fake;
    fake.Answer(kIde.requestClass, kIde.function, {}, 0, FilledBuffer(kIde.size));
    CIdeDriveInfo drive;
    ASSERT_TRUE(drive.Query(0));
    ASSERT_TRUE(drive.Query(1));
    ASSERT_EQ(fake.Calls().size(), 2u);
    EXPECT_TRUE(fake.Calls()[1].outputZeroed);
}

TEST(DeviceRecordQueries, ResultCodesPassThroughOnlyWhereTheRecordReturnsThem) {
    for (DWORD result : {0u, 1u, 10u, 7u}) {
        FakeHardwareInterface fake;
        for (Request r : {kIde, kMemory, kPcCard}) {
            fake.Answer(r.requestClass, r.function, {}, result, {});
        }
        EXPECT_EQ(CMemoryModuleInfo().Query(0), result);
        EXPECT_EQ(CPcCardInfo().Query(0), result);
        EXPECT_EQ(CIdeDriveInfo().Query(0), result == 0);
    }
}

TEST(DeviceRecordQueries, WithoutALibraryRecordsFindNoItem) {
    EXPECT_FALSE(CIdeDriveInfo().Query(0));
    EXPECT_EQ(CMemoryModuleInfo().Query(0), 1u);  // ends a socket enumeration
    EXPECT_EQ(CPcCardInfo().Query(0), 1u);
}

TEST(IdeDriveInfo, ControllerAndUnitComeFromTheIndex) {
    const struct {
        DWORD index;
        BYTE controller, unit;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}, {6, 3, 0}, {7, 3, 1}};
    for (const auto& c : cases) {
        CIdeDriveInfo drive;
        drive.Query(c.index);  // no library: the index is kept all the same
        EXPECT_EQ(drive.GetController(), c.controller) << c.index;
        EXPECT_EQ(drive.GetUnit(), c.unit) << c.index;
    }
}

TEST(ScsiDriveInfo, BusAndTargetComeFromThePackedAddress) {
    const struct {
        DWORD packed;
        BYTE bus, target;
    } cases[] = {
        {0, 0, 0}, {2 * 512 + 1 * 64 + 3 * 8 + 4, 1, 3}, {0xFFF, 7, 7}, {0xF000 | 64, 1, 0}};
    for (const auto& c : cases) {
        CScsiDriveInfo drive;
        drive.Query(c.packed);
        EXPECT_EQ(drive.GetBus(), c.bus) << c.packed;
        EXPECT_EQ(drive.GetTarget(), c.target) << c.packed;
    }
}

TEST(ScsiDriveInfo, IdentificationIsAskedOnlyAfterTheStatusAnswered) {
    FakeHardwareInterface fake;
    auto ident = FilledBuffer(kScsiIdent.size);
    nrvtest::PutText(ident, 3, "MODEL");
    fake.Answer(kScsiIdent.requestClass, kScsiIdent.function, {}, 0, ident);
    auto status = FilledBuffer(kScsiStatus.size);
    nrvtest::PutDword(status, 1, 9100);

    CScsiDriveInfo drive;
    EXPECT_FALSE(drive.Query(0));  // status unanswered
    ASSERT_EQ(fake.Calls().size(), 1u);
    EXPECT_EQ(fake.Calls()[0].requestClass, kScsiStatus.requestClass);
    EXPECT_EQ(drive.GetModel(), "");

    fake.Answer(kScsiStatus.requestClass, kScsiStatus.function, {}, 0, status);
    EXPECT_TRUE(drive.Query(0));
    EXPECT_EQ(drive.GetModel(), "MODEL");

    fake.Answer(kScsiIdent.requestClass, kScsiIdent.function, {}, 3, {});
    EXPECT_FALSE(drive.Query(0));  // identification failed: the status still reads
    EXPECT_EQ(drive.GetCapacityMB(), 9100u);
    EXPECT_EQ(drive.GetModel(), "");
}

TEST(PcCardInfo, AnAcceptedSlotWithoutDescriptionHasEmptyNames) {
    FakeHardwareInterface fake;
    fake.Answer(kPcCard.requestClass, kPcCard.function, {}, 10, {});
    CPcCardInfo card;
    EXPECT_EQ(card.Query(2), 10u);
    EXPECT_EQ(card.GetSlot(), 2u);
    EXPECT_EQ(card.GetManufacturer(), "");
    EXPECT_EQ(card.GetProductName(), "");
}

}  // namespace
