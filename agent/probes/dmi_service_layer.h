// CDmiServiceLayer: whether a DMI service layer runs on the machine, its version and description,
// and whether the maker's DMI instrumentation is among its components - asked through the
// management interface library "DMIAPI32.DLL" and the DMI 2.0 client library "WCDMI.DLL".
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/include/wintypes.h"

// 0 not active, 1 active without the maker's extensions, 2 active with them.
using ExtensionStatus = int;

// The walk of the component list asks at most this many times: a service layer that keeps
// saying more components follow, without moving on, does not hold the caller for ever.
inline constexpr int kMaxComponentRequests = 256;
// And the whole detection, from the object's making to the end of the walk, takes at most this
// much real time, however late the service layer answers each request.
inline constexpr std::chrono::milliseconds kDetectionBudget{3000};

class CDmiServiceLayer {
public:
    CDmiServiceLayer();  // runs the detection
    ~CDmiServiceLayer();
    CDmiServiceLayer(const CDmiServiceLayer&) = delete;
    CDmiServiceLayer& operator=(const CDmiServiceLayer&) = delete;

    // Walks the component list; the status as an 8-bit value.
    std::uint8_t CheckForNorvelComponent();
    const std::string& VersionText() const { return m_versionText; }
    const std::string& DescriptionText() const { return m_descriptionText; }
    ExtensionStatus Status() const { return m_status; }
    bool ServiceLayerPresent() const { return m_serviceLayerPresent; }

private:
    struct Buffer;  // a command block or answer buffer handed to the service layer

    void DetectServiceLayer();
    void RegisterWithServiceLayer();
    // Calls DmiInvoke with BLOCK and waits for the answer; false when the wait gave up.
    bool InvokeAndWait(Buffer& block);
    // Keeps the memory of a command whose answer may still come: the service layer may write
    // into it until the library is freed.
    void Abandon(std::unique_ptr<Buffer> buffer);

    bool OutOfTime() const { return std::chrono::steady_clock::now() >= m_deadline; }

    const std::chrono::steady_clock::time_point m_deadline =
        std::chrono::steady_clock::now() + kDetectionBudget;
    std::unique_ptr<Buffer> m_registrationBlock;
    std::unique_ptr<Buffer> m_listBlock;
    std::uint32_t m_managementHandle = 0;
    ExtensionStatus m_status = 0;
    DWORD m_lastResult = 0;
    HMODULE m_managementLibrary = nullptr;
    DWORD(WINAPI* m_dmiInvoke)(void* block) = nullptr;
    std::uint32_t m_lastComponentId = 0;
    bool m_timedOut = false;
    int m_waitCount = 0;
    std::string m_versionText;
    std::string m_descriptionText;
    bool m_serviceLayerPresent = false;
    std::vector<std::unique_ptr<Buffer>> m_abandoned;
};

// The version text of the DMI 2.0 client library; false (and TEXT empty) when it gave none.
bool QueryDmiVersionText(std::string& text);
