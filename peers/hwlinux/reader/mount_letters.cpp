#include "peers/hwlinux/reader/mount_letters.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace nrv::hwlinux {
namespace {

constexpr std::size_t kMountTableLimit = 4 * 1024 * 1024;
constexpr int kFirstLetter = 2, kLastLetter = 25;  // C: .. Z:

bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Mount {
    std::string source;  // the block device name, without /dev/
    std::string point;
};

std::vector<Mount> DeviceMounts(const std::string& table) {
    std::vector<Mount> mounts;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, point;
        if (!(fields >> source >> point) || source.rfind("/dev/", 0) != 0) continue;
        mounts.push_back({source.substr(5), point});
    }
    // The root file system is the system drive, C:, wherever the table lists it.
    std::stable_partition(mounts.begin(), mounts.end(),
                          [](const Mount& m) { return m.point == "/"; });
    return mounts;
}

}  // namespace

std::string DiskOfDevice(const std::string& device, const std::vector<std::string>& disks) {
    for (const auto& disk : disks) {
        if (device == disk) return disk;
        if (device.compare(0, disk.size(), disk) != 0) continue;
        std::string rest = device.substr(disk.size());
        // A disk whose name ends in a digit numbers its partitions after a "p".
        const bool digitEnd = !disk.empty() && disk.back() >= '0' && disk.back() <= '9';
        if (digitEnd && rest.size() > 1 && rest[0] == 'p')
            rest.erase(0, 1);
        else if (digitEnd)
            continue;
        if (AllDigits(rest)) return disk;
    }
    return "";
}

std::map<std::string, std::uint32_t> DriveLetterMasks(const std::string& mountTable,
                                                      const std::vector<std::string>& disks) {
    std::map<std::string, std::uint32_t> masks;
    std::set<std::string> lettered;  // a file system mounted twice keeps its first letter
    int next = kFirstLetter;
    for (const auto& m : DeviceMounts(mountTable)) {
        if (next > kLastLetter) break;
        const std::string disk = DiskOfDevice(m.source, disks);
        if (disk.empty() || !lettered.insert(m.source).second) continue;
        masks[disk] |= 1u << next++;
    }
    return masks;
}

std::map<std::string, std::uint32_t> DriveLetterMasks(const SysTree& tree,
                                                      const std::vector<std::string>& disks) {
    return DriveLetterMasks(tree.Bytes("proc/mounts", kMountTableLimit).value_or(""), disks);
}

}  // namespace nrv::hwlinux
