// The description NRVHCI.DLL answers from: the current machine's hardware.json, re-read when
// the file changes. Writers replace the file whole, so a change shows as a new identity (device,
// inode, size, times); while the file is younger than the file system's time stamps can tell
// apart, its content is compared too.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>

#include "peers/hwsim/model/description_compiler.h"

namespace nrv::hwsim {

class LiveDescription {
public:
    static LiveDescription& Instance();

    // The description as it is now; null when the machine has none or it is invalid.
    // Throws MachineError when no machine is selected.
    std::shared_ptr<const CompiledDescription> Current();

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        timespec changed{};
        bool operator==(const FileIdentity& o) const;
    };
    static FileIdentity IdentityOf(const struct stat& st);
    static bool IsRecent(const struct stat& st);
    void Load();
    void Forget();

    std::mutex lock_;
    std::string root_;  // the machine the path was made for
    std::string path_;
    bool loaded_ = false;
    FileIdentity identity_;  // of the file read last
    std::string text_;       // its content
    bool recent_ = false;    // its time stamps may not tell it from the next file
    std::shared_ptr<const CompiledDescription> compiled_;
};

}  // namespace nrv::hwsim
