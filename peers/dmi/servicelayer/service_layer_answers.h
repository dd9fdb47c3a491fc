// What the machine's DMI service layer answers: management interface commands (register, list
// first and next component) and the DMI 2.0 client calls, from its description and the state of
// its run. Kept apart from the program so that the answers can be checked byte by byte.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "peers/dmi/model/dmi_description.h"

namespace nrvpeer::dmi {

// Offsets and values of the management interface blocks (little-endian 32-bit words).
constexpr std::uint32_t kDmiLevelCheck = 0x444D4931;
constexpr std::uint32_t kDmiRegisterCommand = 0x100;
constexpr std::uint32_t kDmiListFirstCommand = 0x201;
constexpr std::uint32_t kDmiListNextCommand = 0x202;
constexpr std::size_t kRegisterBlockLength = 72;
constexpr std::size_t kListBlockLength = 80;
constexpr std::size_t kBlockCommand = 4, kBlockLength = 8, kBlockHandle = 12,
                      kBlockAnswerLength = 28, kBlockAnswerAddress = 32, kBlockCallback = 64,
                      kBlockComponentCount = 40, kBlockMoreFollow = 44, kBlockComponentId = 64;
constexpr std::size_t kComponentEntryLength = 28;

struct ServiceLayerState {
    std::uint32_t nextHandle = 0x5100;
    std::set<std::uint32_t> managementHandles;
    std::set<std::uint32_t> clientHandles;
    std::uint32_t registerFailuresLeft = 0;
};

struct CommandAnswer {
    std::uint32_t status = 0;  // what DmiInvoke returns
    // Words of the caller's block that the answer sets (offset, value).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blockWords;
    std::vector<std::uint8_t> answer;  // the answer buffer's content, from its first byte
};

ServiceLayerState StartingState(const DmiDescription& description);

// The answer to one command block as the caller handed it (72 or 80 bytes).
CommandAnswer AnswerCommand(const DmiDescription& description, ServiceLayerState& state,
                            const std::vector<std::uint8_t>& block);

// DMI 2.0 client calls: the status, and the handle or the texts in `body`.
std::uint32_t RegisterClient(ServiceLayerState& state, std::vector<std::uint8_t>& body);
std::uint32_t ClientVersion(const DmiDescription& description, const ServiceLayerState& state,
                            std::uint32_t handle, std::vector<std::uint8_t>& body);
std::uint32_t UnregisterClient(ServiceLayerState& state, std::uint32_t handle);

}  // namespace nrvpeer::dmi
