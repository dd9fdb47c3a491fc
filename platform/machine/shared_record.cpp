#include "platform/machine/shared_record.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace nrv {

void* MapSharedRecord(const Machine& machine, const std::string& name, std::size_t size,
                      const std::function<void(void*)>& initialise) {
    auto path = (machine.StateDir() / name).string();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw MachineError("cannot open the machine's " + path);
    // Whoever takes the lock first initialises the record; the others find it made.
    lockf(fd, F_LOCK, 0);
    bool fresh = lseek(fd, 0, SEEK_END) < static_cast<off_t>(size);
    if (fresh && ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        throw MachineError("cannot size the machine's " + path);
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        throw MachineError("cannot map the machine's " + path);
    }
    initialise(p);
    lockf(fd, F_ULOCK, 0);
    close(fd);
    return p;
}

}  // namespace nrv
