// What the tests' fake DMI management libraries make of a command block: its command, its answer
// buffer, and the answer to a registration.
#pragma once

#include <cstdint>
#include <cstring>

namespace nrvtest {

constexpr std::uint32_t kDmiRegisterCommand = 0x100;

inline void PutDmiWord(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, 4);
}

inline std::uint32_t DmiCommandOf(const void* commandBlock) {
    std::uint32_t command;
    std::memcpy(&command, static_cast<const std::uint8_t*>(commandBlock) + 4, 4);
    return command;
}

inline std::uint8_t* DmiAnswerOf(const void* commandBlock) {
    std::uint8_t* answer;
    std::memcpy(&answer, static_cast<const std::uint8_t*>(commandBlock) + 32, sizeof answer);
    return answer;
}

using DmiCallback = void (*)(void*);

// Answers a registration: version and description "SL", management handle 7. Gives the
// manager's response callback, which the block carries.
inline DmiCallback AnswerDmiRegistration(void* commandBlock) {
    std::uint8_t* answer = DmiAnswerOf(commandBlock);
    PutDmiWord(answer + 0, 12);
    PutDmiWord(answer + 4, 12);
    PutDmiWord(answer + 8, 7);
    PutDmiWord(answer + 12, 2);
    std::memcpy(answer + 16, "SL", 2);
    DmiCallback callback;
    std::memcpy(&callback, static_cast<std::uint8_t*>(commandBlock) + 64, sizeof callback);
    return callback;
}

}  // namespace nrvtest
