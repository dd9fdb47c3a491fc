#include "peers/dmi/servicelayer/service_layer_answers.h"

#include <algorithm>
#include <string>

#include "peers/dmi/model/dmi_wire.h"

namespace nrvpeer::dmi {
namespace {

// A DMI string: a 32-bit length, then the characters.
std::uint32_t AppendDmiString(std::vector<std::uint8_t>& buffer, const std::string& text) {
    auto at = static_cast<std::uint32_t>(buffer.size());
    AppendWord(buffer, static_cast<std::uint32_t>(text.size()));
    buffer.insert(buffer.end(), text.begin(), text.end());
    return at;
}

CommandAnswer Refused(std::uint32_t status) {
    CommandAnswer a;
    a.status = status;
    return a;
}

CommandAnswer AnswerRegister(const DmiDescription& d, ServiceLayerState& state,
                             std::uint32_t answerLength) {
    CommandAnswer a;
    a.answer.assign(12, 0);
    std::uint32_t version = AppendDmiString(a.answer, d.version);
    std::uint32_t description = AppendDmiString(a.answer, d.description);
    if (d.badOffsets) {
        version = answerLength + 16;
        description = 0xFFFFFFF0u;
    }
    std::uint32_t handle = state.nextHandle++;
    state.managementHandles.insert(handle);
    PutWord(a.answer, 0, version);
    PutWord(a.answer, 4, description);
    PutWord(a.answer, 8, handle);
    return a;
}

CommandAnswer AnswerList(const DmiDescription& d, std::uint32_t command, std::uint32_t requestedId,
                         std::uint32_t answerLength) {
    CommandAnswer a;
    const auto total = static_cast<std::uint32_t>(d.components.size());
    std::uint32_t first = command == kDmiListFirstCommand ? 1 : requestedId;
    if (first == 0) first = 1;
    std::uint32_t count = first > total ? 0 : std::min(d.componentsPerAnswer, total - first + 1);
    a.answer.assign(static_cast<std::size_t>(count) * kComponentEntryLength, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t id = first + i;
        std::uint32_t name = AppendDmiString(a.answer, d.components[id - 1]);
        if (d.badOffsets) name = answerLength + 8 * (i + 1);
        std::size_t entry = static_cast<std::size_t>(i) * kComponentEntryLength;
        PutWord(a.answer, entry + 0, id);
        PutWord(a.answer, entry + 8, name);
    }
    std::uint32_t next = first + count;
    bool more = next <= total;
    if (d.endlessWalk) {
        more = true;
        next = first;  // the walk never moves on
    }
    std::uint32_t claimed = d.badOffsets ? answerLength : count;  // more entries than fit
    a.blockWords = {{kBlockComponentCount, claimed},
                    {kBlockMoreFollow, more ? 1u : 0u},
                    {kBlockComponentId, next}};
    return a;
}

}  // namespace

ServiceLayerState StartingState(const DmiDescription& description) {
    ServiceLayerState state;
    state.registerFailuresLeft = description.registerFailures;
    return state;
}

CommandAnswer AnswerCommand(const DmiDescription& d, ServiceLayerState& state,
                            const std::vector<std::uint8_t>& block) {
    if (block.size() < kRegisterBlockLength) return Refused(kDmiBadCommand);
    const std::uint8_t* b = block.data();
    if (WordAt(b, 0) != kDmiLevelCheck || WordAt(b, kBlockLength) != block.size())
        return Refused(kDmiBadCommand);
    const std::uint32_t command = WordAt(b, kBlockCommand);
    const std::uint32_t answerLength = WordAt(b, kBlockAnswerLength);
    if (command == kDmiRegisterCommand) {
        if (block.size() != kRegisterBlockLength) return Refused(kDmiBadCommand);
        return AnswerRegister(d, state, answerLength);
    }
    if (command == kDmiListFirstCommand || command == kDmiListNextCommand) {
        if (block.size() != kListBlockLength) return Refused(kDmiBadCommand);
        if (state.managementHandles.count(WordAt(b, kBlockHandle)) == 0)
            return Refused(kDmiBadHandle);
        return AnswerList(d, command, WordAt(b, kBlockComponentId), answerLength);
    }
    return Refused(kDmiBadCommand);
}

std::uint32_t RegisterClient(ServiceLayerState& state, std::vector<std::uint8_t>& body) {
    body.clear();
    if (state.registerFailuresLeft > 0) {
        --state.registerFailuresLeft;
        return kDmiRefused;
    }
    std::uint32_t handle = state.nextHandle++;
    state.clientHandles.insert(handle);
    AppendWord(body, handle);
    return kDmiOk;
}

std::uint32_t ClientVersion(const DmiDescription& d, const ServiceLayerState& state,
                            std::uint32_t handle, std::vector<std::uint8_t>& body) {
    body.clear();
    if (state.clientHandles.count(handle) == 0) return kDmiBadHandle;
    if (d.clientVersion.empty()) return kDmiRefused;
    AppendDmiString(body, d.clientVersion);
    AppendDmiString(body, d.description);
    return kDmiOk;
}

std::uint32_t UnregisterClient(ServiceLayerState& state, std::uint32_t handle) {
    return state.clientHandles.erase(handle) > 0 ? kDmiOk : kDmiBadHandle;
}

}  // namespace nrvpeer::dmi
