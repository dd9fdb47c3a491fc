#include "tests/agent/fake_hardware_interface.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "agent/monitor/hardware_interface.h"

namespace nrvtest {

namespace {
FakeHardwareInterface* g_current = nullptr;
}

FakeHardwareInterface::FakeHardwareInterface() {
    if (g_current != nullptr) throw std::logic_error("a fake hardware interface is installed");
    g_current = this;
    SetHardwareInterface(&GetVersion, &Request);
}

FakeHardwareInterface::~FakeHardwareInterface() {
    SetHardwareInterface(nullptr, nullptr);
    g_current = nullptr;
}

void FakeHardwareInterface::Answer(DWORD requestClass, DWORD function, std::vector<BYTE> input,
                                   DWORD result, std::vector<BYTE> output) {
    answers_.push_back({requestClass, function, std::move(input), result, std::move(output)});
}

void FakeHardwareInterface::AnswerVersion(DWORD result, DWORD version) {
    versionResult_ = result;
    version_ = version;
}

DWORD WINAPI FakeHardwareInterface::GetVersion(LPDWORD version) {
    *version = g_current->version_;
    return g_current->versionResult_;
}

DWORD WINAPI FakeHardwareInterface::Request(DWORD reserved, DWORD requestClass, DWORD function,
                                            DWORD outputSize, LPCVOID input, LPVOID output) {
    FakeHardwareInterface& self = *g_current;
    auto* out = static_cast<BYTE*>(output);
    bool zeroed = std::all_of(out, out + outputSize, [](BYTE b) { return b == 0; });
    self.calls_.push_back({reserved, requestClass, function, outputSize, input != nullptr, zeroed});
    for (auto it = self.answers_.rbegin(); it != self.answers_.rend(); ++it) {
        if (it->requestClass != requestClass || it->function != function) continue;
        if (!it->input.empty() &&
            (input == nullptr || std::memcmp(input, it->input.data(), it->input.size()) != 0)) {
            continue;
        }
        if (!it->output.empty())
            std::memcpy(out, it->output.data(),
                        std::min<std::size_t>(it->output.size(), outputSize));
        return it->result;
    }
    return kUnansweredResult;
}

std::vector<BYTE> FilledBuffer(std::size_t size) {
    std::vector<BYTE> buffer(size);
    for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<BYTE>('a' + i % 26);
    return buffer;
}

void PutDword(std::vector<BYTE>& buffer, std::size_t offset, DWORD value) {
    for (int i = 0; i < 4; ++i) buffer.at(offset + i) = static_cast<BYTE>(value >> (8 * i));
}

void PutWord(std::vector<BYTE>& buffer, std::size_t offset, WORD value) {
    buffer.at(offset) = static_cast<BYTE>(value);
    buffer.at(offset + 1) = static_cast<BYTE>(value >> 8);
}

void PutBytes(std::vector<BYTE>& buffer, std::size_t offset, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer.at(offset + i) = static_cast<BYTE>(text[i]);
}

void PutText(std::vector<BYTE>& buffer, std::size_t offset, const std::string& text) {
    PutBytes(buffer, offset, text);
    buffer.at(offset + text.size()) = 0;
}

}  // namespace nrvtest
