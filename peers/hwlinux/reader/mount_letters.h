// Drive letters for Linux disks, from the mount table: each mounted file system on a disk (the
// disk itself or one of its partitions) gets the next letter from C:, in mount order with the
// root file system first, as a person installing the machine's drives would name them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "peers/hwlinux/reader/sys_tree.h"

namespace nrv::hwlinux {

// The disk a block device name lies on ("sda2" -> "sda", "nvme0n1p1" -> "nvme0n1"), or "" when
// it is none of `disks`.
std::string DiskOfDevice(const std::string& device, const std::vector<std::string>& disks);

// The letter mask of each disk of `disks` that has mounted file systems (bit 2 is C:), from the
// mount table text of proc/mounts.
std::map<std::string, std::uint32_t> DriveLetterMasks(const std::string& mountTable,
                                                      const std::vector<std::string>& disks);

// The same from the tree's proc/mounts.
std::map<std::string, std::uint32_t> DriveLetterMasks(const SysTree& tree,
                                                      const std::vector<std::string>& disks);

}  // namespace nrv::hwlinux
