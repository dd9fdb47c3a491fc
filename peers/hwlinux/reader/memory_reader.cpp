#include "peers/hwlinux/reader/memory_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "peers/hwlinux/reader/edac_counts.h"
#include "peers/hwlinux/reader/record_text.h"
#include "peers/hwlinux/reader/smbios_memory.h"

namespace nrv::hwlinux {
namespace {

constexpr std::uint8_t kEccAbsent = 1, kEccNormal = 2, kEccExcessive = 3,
                       kEccExcessiveUnidentified = 4;
// The record's form-factor codes.
constexpr std::uint8_t kSimm = 0, kDimm = 3, kSodimm = 4, kRimm = 5, kSrimm = 6, kOther = 7;

std::uint8_t FormFactorCode(std::uint8_t smbios) {
    switch (smbios) {
        case 0x03:
            return kSimm;
        case 0x09:
            return kDimm;
        case 0x0B:
            return kRimm;
        case 0x0C:
            return kSrimm;
        case 0x0D:
            return kSodimm;
        case 0x0F:
            return kDimm;  // FB-DIMM
        default:
            return kOther;
    }
}

// The access time of one transfer, as the record counts speed.
std::uint8_t SpeedNs(std::uint16_t megaTransfers) {
    if (megaTransfers == 0) return 0;
    long ns = std::lround(1000.0 / megaTransfers);
    return static_cast<std::uint8_t>(std::clamp<long>(ns, 1, 255));
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The EDAC DIMM whose label names the module's locator; else the one at the module's place
// among the populated modules.
const EdacDimm* DimmFor(const std::vector<const EdacDimm*>& dimms, const SmbiosMemoryDevice& m,
                        std::size_t populatedIndex) {
    if (!m.deviceLocator.empty()) {
        const std::string locator = Lower(m.deviceLocator);
        for (const EdacDimm* d : dimms)
            if (Lower(d->label).find(locator) != std::string::npos) return d;
    }
    return populatedIndex < dimms.size() ? dimms[populatedIndex] : nullptr;
}

void SetEccStatus(const std::vector<SmbiosMemoryDevice>& devices,
                  std::vector<std::optional<hwsim::MemoryModule>>& modules,
                  const std::vector<EdacController>& controllers) {
    std::vector<const EdacDimm*> dimms;
    bool unattributed = false;
    for (const auto& c : controllers) {
        for (const auto& d : c.dimms) dimms.push_back(&d);
        unattributed = unattributed || c.unattributed >= kExcessiveCorrectableErrors;
    }
    std::size_t populated = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].sizeMB == 0) continue;
        const EdacDimm* d = DimmFor(dimms, devices[i], populated++);
        modules[i]->eccStatus =
            d && d->correctable >= kExcessiveCorrectableErrors ? kEccExcessive : kEccNormal;
    }
    // Errors that no module was named for: reported once, on the first module still normal.
    if (!unattributed) return;
    for (auto& m : modules) {
        if (m->eccStatus == kEccNormal) {
            m->eccStatus = kEccExcessiveUnidentified;
            return;
        }
    }
}

}  // namespace

std::vector<std::optional<hwsim::MemoryModule>> ReadMemory(const SysTree& tree) {
    auto devices = ReadSmbiosMemoryDevices(tree);
    std::vector<std::optional<hwsim::MemoryModule>> modules;
    for (const auto& d : devices) {
        hwsim::MemoryModule m;
        // The record counts megabytes in one byte: larger modules show its most.
        m.sizeMB = static_cast<std::uint8_t>(std::min<std::uint64_t>(d.sizeMB, 255));
        m.formFactor = FormFactorCode(d.formFactor);
        m.speedNs = SpeedNs(d.speedMTs);
        m.serialNumber = RecordText(d.serialNumber, hwsim::layout::memory::kSerialNumber);
        m.eccStatus = kEccAbsent;
        modules.push_back(std::move(m));
    }
    auto controllers = ReadEdacControllers(tree);
    if (!controllers.empty()) SetEccStatus(devices, modules, controllers);
    return modules;
}

}  // namespace nrv::hwlinux
