// Drive letters of Linux disks from the mount table: the root file system is C:, the other
// file systems on disks follow in mount order, one letter each.
#include <gtest/gtest.h>

#include "peers/hwlinux/reader/mount_letters.h"

namespace {

using nrv::hwlinux::DiskOfDevice;
using nrv::hwlinux::DriveLetterMasks;

constexpr std::uint32_t C = 1u << 2, D = 1u << 3, E = 1u << 4, F = 1u << 5;

TEST(MountLetters, PartitionsBelongToTheirDisk) {
    const std::vector<std::string> disks = {"sda", "sdaa", "nvme0n1", "mmcblk0", "vda"};
    const struct {
        const char* device;
        const char* disk;
    } cases[] = {
        {"sda", "sda"},         {"sda1", "sda"},
        {"sdaa12", "sdaa"},     {"nvme0n1p3", "nvme0n1"},
        {"nvme0n11", ""},       {"mmcblk0p1", "mmcblk0"},
        {"mmcblk0boot0", ""},   {"vda15", "vda"},
        {"sdb1", ""},           {"dm-0", ""},
        {"nvme0n1", "nvme0n1"},
    };
    for (const auto& c : cases) EXPECT_EQ(DiskOfDevice(c.device, disks), c.disk) << c.device;
}

TEST(MountLetters, RootFirstThenMountOrder) {
    const std::string table =
        "proc /proc proc rw 0 0\n"
        "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
        "/dev/sdb1 /data ext4 rw 0 0\n"
        "/dev/nvme0n1p2 / ext4 rw 0 0\n"
        "/dev/nvme0n1p2 /var/lib/docker ext4 rw 0 0\n"  // the same file system again
        "/dev/mapper/vg-home /home ext4 rw 0 0\n"       // no disk of its own
        "/dev/loop3 /snap/x squashfs ro 0 0\n"
        "/dev/sdb2 /backup ext4 rw 0 0\n";
    const auto masks = DriveLetterMasks(table, {"nvme0n1", "sdb"});
    const std::map<std::string, std::uint32_t> expected = {{"nvme0n1", C | D}, {"sdb", E | F}};
    EXPECT_EQ(masks, expected);
}

TEST(MountLetters, LettersEndAtZ) {
    std::string table;
    for (int i = 1; i <= 30; ++i)
        table += "/dev/sda" + std::to_string(i) + " /m" + std::to_string(i) + " ext4 rw 0 0\n";
    const auto masks = DriveLetterMasks(table, {"sda"});
    EXPECT_EQ(masks.at("sda"), 0x03FFFFFCu) << "C: to Z:, no more";
    EXPECT_TRUE(DriveLetterMasks("", {"sda"}).empty());
}

}  // namespace
