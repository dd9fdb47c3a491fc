// The alert catalogue: codes and channels, local windows and their mask bits, the default mask
// and the locator forms.
#include <gtest/gtest.h>

#include <string>

#include "agent/alerts/alert_catalogue.h"
#include "agent/alerts/alert_detail.h"
#include "agent/alerts/alert_locator.h"

namespace {

TEST(AlertCatalogue, EveryCodeHasItsChannels) {
    const struct {
        DWORD code;
        bool raised;
        DWORD ideChannels, scsiChannels;
    } cases[] = {
        {0, true, 15, 11},  {1, true, 15, 11},  {2, true, 15, 15},  {3, true, 15, 15},
        {4, false, 0, 0},   {5, true, 12, 12},  {6, true, 12, 12},  {7, true, 15, 15},
        {8, true, 15, 15},  {9, true, 15, 15},  {10, true, 15, 15}, {11, true, 15, 15},
        {12, true, 15, 15}, {13, false, 0, 0},  {14, true, 15, 15}, {15, true, 15, 15},
        {16, true, 15, 15}, {17, true, 15, 15}, {18, true, 15, 15}, {19, true, 15, 15},
        {20, true, 15, 15}, {21, true, 15, 15}, {22, true, 15, 15}, {23, true, 15, 15},
    };
    for (const auto& c : cases) {
        const AlertCodeInfo* info = FindAlertCode(c.code);
        ASSERT_NE(info, nullptr) << c.code;
        EXPECT_EQ(info->code, c.code);
        EXPECT_EQ(info->raised, c.raised) << c.code;
        EXPECT_EQ(info->channels, c.ideChannels) << c.code;
        EXPECT_EQ(info->scsiDriveChannels, c.scsiChannels) << c.code;
    }
    EXPECT_EQ(FindAlertCode(24), nullptr);
    EXPECT_EQ(FindAlertCode(0xFFFFFFFF), nullptr);
}

TEST(AlertCatalogue, AddressesTravelOnlyWithTheCoverAndMemoryChangeAlerts) {
    for (DWORD code = 0; code < 24; ++code) {
        const AlertCodeInfo* info = FindAlertCode(code);
        EXPECT_EQ(info->locator == LocatorForm::kTimeReference, code == 5) << code;
        EXPECT_EQ(info->snmpValue == SnmpValueForm::kChangeSummaryAddress, code == 12) << code;
    }
}

struct LocalCase {
    DWORD code, subKind, maskBit;
    const char* customText;
    UINT title, firstStep, lastStep;
};

// In the order the alert settings page lists them.
const LocalCase kLocalCases[] = {
    {3, 0, 0x0002, "CPUThermalAlertMsg", 5100, 3002, 3009},
    {1, 1, 0x0004, "IDEDriveAlertMsg", 5101, 3102, 3105},
    {1, 2, 0x0008, "SCSIDriveAlertMsg", 5102, 3102, 3105},
    {8, 0, 0x0010, "ECCMemoryAlertMsg", 5103, 3202, 3207},
    {10, 0, 0x0020, "MonitorThermalAlertMsg", 5104, 3302, 3306},
    {11, 0, 0x0040, "MonitorMiscAlertMsg", 5105, 3402, 3405},
    {12, 0, 0x0080, "MemoryConfigChgMsg", 5106, 3502, 3504},
    {15, 0, 0x0100, "CPUCRCAlertMsg", 5107, 3602, 3604},
    {16, 1, 0x0200, "ULTRACRCAlertMsg", 5108, 3702, 3705},
    {18, 0, 0x0400, "BatteryCapacityAlertMsg", 5109, 3802, 3805},
    {19, 0, 0x0800, "BatteryChargeAlertMsg", 5110, 3902, 3906},
    {20, 0, 0x1000, "BatteryFailedAlertMsg", 5111, 4002, 4004},
    {21, 0, 0x4000, "PcCardSafeAlertMsg", 5112, 8002, 8008},  // crossed with 22
    {22, 0, 0x2000, "PcCardWarningAlertMsg", 5113, 8012, 8015},
    {23, 0, 0x8000, "PcCardCriticalAlertMsg", 5114, 8022, 8025},
};

TEST(AlertCatalogue, EachLocalWindowHasItsBitTextTitleAndSteps) {
    const auto catalogue = LocalAlertCatalogue();
    ASSERT_EQ(catalogue.size(), std::size(kLocalCases));
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const LocalCase& c = kLocalCases[i];
        const LocalAlertInfo* found = FindLocalAlert(c.code, c.subKind);
        ASSERT_NE(found, nullptr) << c.title;
        EXPECT_EQ(found, &catalogue[i]) << c.title;
        EXPECT_EQ(FindLocalAlertByTitle(c.title), found);
        EXPECT_EQ(found->code, c.code);
        EXPECT_EQ(found->maskBit, c.maskBit) << c.title;
        EXPECT_EQ(std::string(found->customTextValue), c.customText);
        EXPECT_EQ(found->titleId, c.title);
        EXPECT_EQ(found->firstStepId, c.firstStep) << c.title;
        EXPECT_EQ(found->lastStepId, c.lastStep) << c.title;
    }
    EXPECT_EQ(FindLocalAlertByTitle(5115), nullptr);
}

TEST(AlertCatalogue, OnlyTheListedCodesOpenALocalWindow) {
    for (DWORD code : {0u, 2u, 4u, 5u, 6u, 7u, 9u, 13u, 14u, 17u, 24u, 0xFFFFFFFFu}) {
        for (DWORD subKind : {0u, 1u, 2u, 5u}) {
            EXPECT_EQ(FindLocalAlert(code, subKind), nullptr) << code;
            EXPECT_FALSE(IsLocalAlertEnabled(0xFFFF, code, subKind)) << code;
        }
    }
    EXPECT_EQ(FindLocalAlert(1, 0), nullptr);  // a drive that is neither IDE nor SCSI
    EXPECT_EQ(FindLocalAlert(1, 5), nullptr);
}

TEST(LocalAlertMask, AWindowNeedsTheMasterSwitchAndItsOwnBit) {
    const struct {
        DWORD mask, code, subKind;
        bool opens;
    } cases[] = {
        {0x0009, 1, 2, true},   {0x0008, 1, 2, false},  {0x0005, 1, 2, false},
        {0x0005, 1, 1, true},   {0x0009, 1, 1, false},  {0xFFFF, 1, 3, false},
        {0x0201, 16, 1, true},  {0x0401, 16, 1, false}, {0x0201, 16, 0, true},
        {0x4001, 21, 0, true},  {0x4001, 22, 0, false}, {0x2001, 22, 0, true},
        {0x2001, 21, 0, false}, {0x8001, 23, 0, true},  {0xFFFE, 3, 0, false},
        {0x0003, 3, 0, true},   {0x0081, 12, 0, true},  {0x10001, 3, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLocalAlertEnabled(c.mask, c.code, c.subKind), c.opens)
            << std::hex << c.mask << " code " << std::dec << c.code << " sub-kind " << c.subKind;
    }
    for (const LocalCase& c : kLocalCases) {
        EXPECT_FALSE(IsLocalAlertEnabled(0xFFFE, c.code, c.subKind)) << c.code;
        EXPECT_TRUE(IsLocalAlertEnabled(0x0001 | c.maskBit, c.code, c.subKind)) << c.code;
    }
}

TEST(LocalAlertMask, TheDefaultFollowsTheHardwareFound) {
    const struct {
        const char* name;
        bool DetectedHardware::*found;
        DWORD addedBits;
    } cases[] = {
        {"temperature", &DetectedHardware::temperatureSensor, 0x0002},
        {"IDE", &DetectedHardware::ideDrives, 0x0004},
        {"SCSI", &DetectedHardware::scsiDrives, 0x0008},
        {"ECC", &DetectedHardware::eccMemory, 0x0010},
        {"monitor", &DetectedHardware::monitors, 0x0060},
        {"CPU", &DetectedHardware::cpuStatus, 0x0100},
        {"Ultra ATA", &DetectedHardware::ultraAtaDrives, 0x0200},
        {"battery", &DetectedHardware::batteries, 0x1800},
    };
    EXPECT_EQ(DefaultLocalAlertMask({}), 0x0081u);
    DetectedHardware all;
    for (const auto& c : cases) {
        DetectedHardware one;
        one.*c.found = true;
        all.*c.found = true;
        EXPECT_EQ(DefaultLocalAlertMask(one), 0x0081u | c.addedBits) << c.name;
    }
    EXPECT_EQ(DefaultLocalAlertMask(all), 0x1BFFu);  // never bits 10 and 13-15
}

TEST(AlertLocator, DrivesAndMonitorsPackAndReadBack) {
    const DWORD ide = MakeIdeDriveLocator(3, 0xFC00000C);
    EXPECT_EQ(ide, 0x0C00000Cu);
    EXPECT_EQ(DriveIndexOf(ide), 3u);
    EXPECT_EQ(DriveLetterMaskOf(ide), 12u);
    EXPECT_EQ(DriveIndexOf(MakeIdeDriveLocator(7, 0)), 7u);

    const DWORD scsi = MakeScsiDriveLocator(3, 5, 1u << 25);
    EXPECT_EQ(scsi, (((5u * 8) | 3u) << 26) | (1u << 25));
    EXPECT_EQ(ScsiTargetOf(scsi), 3u);
    EXPECT_EQ(ScsiLunOf(scsi), 5u);

    // Controller 2 and bus 1 travel in extra 0x0A; controller 1, bus 2 in 0x11.
    EXPECT_EQ(MakeScsiDriveExtra(1, 2), 0x0Au);
    EXPECT_EQ(PackedScsiAddressOf({MakeScsiDriveLocator(3, 0, 0), 2, 0x0A}), 2u * 512 + 64 + 24);
    EXPECT_EQ(PackedScsiAddressOf({MakeScsiDriveLocator(3, 0, 0), 8, 0x11}), 0x298u);
    EXPECT_EQ(MakeScsiStatusSnmpValue(3, 2, 1, 8), 0x03020108u);

    EXPECT_EQ(MakeMonitorLocator(2, 32), 0x20020u);
}

TEST(AlertLocator, BitRulesReadTheLowWordOfAnAddressSizedLocator) {
    DWORD removalTime = 912345678;
    AlertDetail detail{reinterpret_cast<DWORD_PTR>(&removalTime), 0, 0};
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(detail.locator), 912345678u);
    if constexpr (sizeof(DWORD_PTR) > sizeof(DWORD)) {
        const DWORD_PTR wide = (static_cast<DWORD_PTR>(0xABCD) << 32) | 0x0C00000Cu;
        EXPECT_EQ(LocatorBits(wide), 0x0C00000Cu);
        EXPECT_EQ(DriveIndexOf(wide), 3u);
        EXPECT_EQ(ScsiLunOf(wide), 0u);
    }
}

}  // namespace
