// An in-process hardware interface library for agent tests: answers requests from a table that
// the test fills, records every request, and installs itself for the process while it lives.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

namespace nrvtest {

class FakeHardwareInterface {
public:
    struct Call {
        DWORD reserved;
        DWORD requestClass;
        DWORD function;
        DWORD outputSize;
        bool hadInput;
        bool outputZeroed;  // every output byte was 0 when the request came in
    };

    // Requests that match no answer get this result and leave the output alone.
    static constexpr DWORD kUnansweredResult = 2;

    FakeHardwareInterface();
    ~FakeHardwareInterface();
    FakeHardwareInterface(const FakeHardwareInterface&) = delete;
    FakeHardwareInterface& operator=(const FakeHardwareInterface&) = delete;

    // Answers class/function when the request's input starts with `input` (empty: no input is
    // compared): copies `output` (at most the request's output size) and returns `result`.
    // Later answers take precedence.
    void Answer(DWORD requestClass, DWORD function, std::vector<BYTE> input, DWORD result,
                std::vector<BYTE> output = {});
    void AnswerVersion(DWORD result, DWORD version);

    const std::vector<Call>& Calls() const { return calls_; }

private:
    struct Entry {
        DWORD requestClass;
        DWORD function;
        std::vector<BYTE> input;
        DWORD result;
        std::vector<BYTE> output;
    };
    static DWORD WINAPI GetVersion(LPDWORD version);
    static DWORD WINAPI Request(DWORD reserved, DWORD requestClass, DWORD function,
                                DWORD outputSize, LPCVOID input, LPVOID output);

    std::vector<Entry> answers_;
    std::vector<Call> calls_;
    DWORD versionResult_ = 0;
    DWORD version_ = 0x40024;
};

// Builders for crafted buffers. A filled buffer holds no zero byte ('a' to 'z' over and over),
// so a text field that is not given a terminating zero runs to the end of its area.
std::vector<BYTE> FilledBuffer(std::size_t size);
void PutDword(std::vector<BYTE>& buffer, std::size_t offset, DWORD value);
void PutWord(std::vector<BYTE>& buffer, std::size_t offset, WORD value);
// Copies the bytes of `text` without a terminating zero.
void PutBytes(std::vector<BYTE>& buffer, std::size_t offset, const std::string& text);
// Copies `text` and a terminating zero.
void PutText(std::vector<BYTE>& buffer, std::size_t offset, const std::string& text);

}  // namespace nrvtest
