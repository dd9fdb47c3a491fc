// A machine DLL of the build's payload folder opened straight with dlopen, for the tests of the
// peers themselves (the agent reaches them through LoadLibrary on a machine).
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace nrvtest {

class PayloadLibrary {
public:
    explicit PayloadLibrary(const std::string& dllName)
        : handle_(dlopen((std::string(NRV_PAYLOAD_DIR) + "/" + dllName).c_str(),
                         RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) throw std::runtime_error("cannot open " + dllName + ": " + dlerror());
    }
    ~PayloadLibrary() { dlclose(handle_); }
    PayloadLibrary(const PayloadLibrary&) = delete;
    PayloadLibrary& operator=(const PayloadLibrary&) = delete;

    // The export NAME as a function of type Fn; throws when it is missing.
    template <class Fn>
    Fn Export(const char* name) const {
        void* symbol = dlsym(handle_, name);
        if (!symbol) throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<Fn>(symbol);
    }

    // A data symbol such as the version resource text.
    const char* Data(const char* name) const {
        return static_cast<const char*>(dlsym(handle_, name));
    }

private:
    void* handle_;
};

}  // namespace nrvtest
