#include "platform/user32/controls/system_classes.h"

#include <mutex>
#include <vector>

namespace nrv {
namespace {

struct Providers {
    std::mutex lock;
    std::vector<SystemClassProvider> list;
    bool ran = false;
};
Providers& All() {
    static auto* providers = new Providers;  // outlives every thread's clean-up
    return *providers;
}

}  // namespace

bool AddSystemClassProvider(SystemClassProvider provider) {
    Providers& p = All();
    std::lock_guard lock(p.lock);
    p.list.push_back(provider);
    return true;
}

void EnsureSystemClasses() {
    std::vector<SystemClassProvider> run;
    {
        Providers& p = All();
        std::lock_guard lock(p.lock);
        if (p.ran) return;
        p.ran = true;
        run = p.list;
    }
    for (SystemClassProvider provider : run) provider();
}

}  // namespace nrv
