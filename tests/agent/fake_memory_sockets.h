// Memory modules for the fake hardware interface: module buffers and a machine's sockets.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/agent/fake_hardware_interface.h"

namespace nrvtest {

struct FakeModule {
    BYTE sizeMB = 0;  // 0: empty socket
    BYTE formCode = 0;
    BYTE speedNs = 0;
    std::string serial;
};

inline std::vector<BYTE> ModuleBuffer(const FakeModule& module) {
    std::vector<BYTE> buffer(232, 0);
    buffer[0] = module.sizeMB;
    buffer[1] = module.formCode;
    buffer[2] = module.speedNs;
    PutText(buffer, 111, module.serial);
    return buffer;
}

// The 240-byte image of a module as the settings keep it: the socket at byte 4, the buffer from
// byte 5, bytes 0-3 `leading` (the rest 0).
inline std::vector<BYTE> StoredModuleImage(BYTE socket, const FakeModule& module,
                                           BYTE leading = 0) {
    std::vector<BYTE> image(240, 0);
    image[0] = image[1] = image[2] = image[3] = leading;
    image[4] = socket;
    const std::vector<BYTE> buffer = ModuleBuffer(module);
    std::copy(buffer.begin(), buffer.end(), image.begin() + 5);
    return image;
}

// Sockets 0..n-1 hold `modules`; socket n answers "no such socket". Replaces earlier answers.
inline void AnswerMemorySockets(FakeHardwareInterface& fake,
                                const std::vector<FakeModule>& modules) {
    fake.Answer(0x06, 0x00, {}, 1);
    for (std::size_t socket = 0; socket < modules.size(); ++socket)
        fake.Answer(0x06, 0x00, {static_cast<BYTE>(socket)}, 0, ModuleBuffer(modules[socket]));
}

}  // namespace nrvtest
