// The description NRVHCI.DLL answers from: the current machine's hardware.json, re-read when
// the file changes. The library watches the machine's directory (inotify; on Windows a change
// notification, live_description_watch.cpp of each build), so a request reads nothing from the
// disk until the file has been written, replaced or removed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "peers/hwsim/model/description_compiler.h"

namespace nrv::hwsim {

inline constexpr const char* kDescriptionFileName = "hardware.json";

class LiveDescription {
public:
    static LiveDescription& Instance();

    // The description as it is now; null when the machine has none or it is invalid.
    // Throws MachineError when no machine is selected.
    std::shared_ptr<const CompiledDescription> Current();
    // Closes the watch and forgets the description, as a library just loaded has neither.
    void Release();

private:
    void Watch();
    void Unwatch();
    bool FileChanged();
    void Load();
    void Forget();

    std::mutex lock_;
    std::string root_;  // the machine the path was made for
    std::string path_;
    // The watch on the machine's directory: an inotify descriptor, or on Windows a change
    // notification handle; -1: none, read each time.
    std::intptr_t watch_ = -1;
    bool stale_ = true;  // the file may have changed since it was read last
    std::string text_;   // the content compiled last
    std::shared_ptr<const CompiledDescription> compiled_;
};

}  // namespace nrv::hwsim
