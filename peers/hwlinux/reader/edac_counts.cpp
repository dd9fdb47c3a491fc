#include "peers/hwlinux/reader/edac_counts.h"

namespace nrv::hwlinux {
namespace {

void DimmsOf(const SysTree& tree, const std::string& mc, EdacController& c) {
    for (const char* kind : {"dimm", "rank"}) {
        for (const auto& name : tree.List(mc, kind)) {
            if (!TrailingNumber(name)) continue;
            const std::string dir = Join(mc, name);
            EdacDimm d;
            d.label = tree.Text(Join(dir, "dimm_label")).value_or("");
            d.correctable = tree.Number(Join(dir, "dimm_ce_count")).value_or(0);
            c.dimms.push_back(std::move(d));
        }
        if (!c.dimms.empty()) return;
    }
    for (const auto& row : tree.List(mc, "csrow")) {
        const std::string dir = Join(mc, row);
        for (const auto& name : tree.List(dir, "ch")) {
            auto stem = StemOf(name, "_ce_count");
            if (!stem) continue;
            EdacDimm d;
            d.label = tree.Text(Join(dir, *stem + "_dimm_label")).value_or("");
            d.correctable = tree.Number(Join(dir, name)).value_or(0);
            c.dimms.push_back(std::move(d));
        }
    }
}

}  // namespace

std::vector<EdacController> ReadEdacControllers(const SysTree& tree) {
    std::vector<EdacController> controllers;
    const std::string edac = "sys/devices/system/edac/mc";
    for (const auto& name : tree.List(edac, "mc")) {
        if (!TrailingNumber(name)) continue;
        const std::string mc = Join(edac, name);
        EdacController c;
        c.unattributed = tree.Number(Join(mc, "ce_noinfo_count")).value_or(0);
        DimmsOf(tree, mc, c);
        controllers.push_back(std::move(c));
    }
    return controllers;
}

}  // namespace nrv::hwlinux
