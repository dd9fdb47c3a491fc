#include "agent/probes/dmi_service_layer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "agent/probes/platform_checks.h"
#include "agent/probes/process_lookup.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"

namespace {

constexpr std::uint32_t kLevelCheck = 0x444D4931;
constexpr std::uint32_t kRegisterCommand = 0x100;
constexpr std::uint32_t kListFirst = 0x201;
constexpr std::uint32_t kListNext = 0x202;
constexpr std::size_t kRegistrationBlockLength = 72;
constexpr std::size_t kListBlockLength = 80;
constexpr std::size_t kRegistrationAnswerLength = 4000;
constexpr std::size_t kListAnswerLength = 8000;
constexpr std::size_t kEntryLength = 28;
constexpr int kMaxWaits = 100;  // of 10 ms: about one second per command

// Set by the response callback, cleared before each command. The callback may run on a thread
// of the service layer's own, so both are atomic; an answer to a command given up on earlier
// names another block and leaves the flag alone.
std::atomic<int> g_responseFlag{0};
std::atomic<void*> g_awaitedBlock{nullptr};

void WINAPI DmiResponseCallback(void* commandBlock) {
    if (commandBlock == g_awaitedBlock.load()) g_responseFlag.store(1);
}

std::uint32_t WordOf(const std::uint8_t* bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

void SetWord(std::uint8_t* bytes, std::size_t offset, std::uint32_t value) {
    std::memcpy(bytes + offset, &value, 4);
}

// Addresses in a block are pointer-sized, as every address of the machine is.
void SetAddress(std::uint8_t* bytes, std::size_t offset, const void* address) {
    std::memcpy(bytes + offset, &address, sizeof address);
}

// The DMI string at OFFSET of an answer buffer of SIZE bytes: its characters up to its length or
// a zero byte, whichever comes first. False when the string does not lie inside the buffer.
bool DmiStringAt(const std::uint8_t* buffer, std::size_t size, std::uint32_t offset,
                 std::string& text) {
    if (offset > size || size - offset < 4) return false;
    std::uint32_t length = WordOf(buffer, offset);
    if (length > size - offset - 4) return false;
    const char* chars = reinterpret_cast<const char*>(buffer + offset + 4);
    text.assign(chars, std::find(chars, chars + length, '\0'));
    return true;
}

std::string Capitals(std::string text) {
    for (char& c : text) {
        auto u = static_cast<unsigned char>(c);
        // Windows-1252: ASCII letters, and the accented ones of 0xE0..0xFE but 0xF7.
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = static_cast<char>(u - 0x20);
    }
    return text;
}

}  // namespace

struct CDmiServiceLayer::Buffer {
    explicit Buffer(std::size_t size)
        : bytes(new (std::nothrow) std::uint8_t[size]()), size(size) {}
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;
    std::uint8_t* data() { return bytes.get(); }
};

CDmiServiceLayer::CDmiServiceLayer() {
    DetectServiceLayer();
}

CDmiServiceLayer::~CDmiServiceLayer() {
    // Freeing the library ends every answer it still awaits; only then may the memory it would
    // have written go (the members and the abandoned buffers, after this body).
    if (m_managementLibrary) FreeLibrary(m_managementLibrary);
}

void CDmiServiceLayer::DetectServiceLayer() {
    m_versionText.clear();
    m_descriptionText.clear();
    m_status = 0;
    m_managementHandle = 0;
    m_serviceLayerPresent = false;
    m_managementLibrary = LoadLibrary("DMIAPI32.DLL");
    if (!m_managementLibrary) return;
    m_dmiInvoke =
        reinterpret_cast<DWORD(WINAPI*)(void*)>(GetProcAddress(m_managementLibrary, "DmiInvoke"));
    if (!m_dmiInvoke) {
        FreeLibrary(m_managementLibrary);
        m_managementLibrary = nullptr;
        return;
    }
    switch (GetPlatformId()) {
        case 1:
            m_serviceLayerPresent =
                IsProcessRunning("WIN32SL.EXE") || IsProcessRunning("DMISP.EXE");
            break;
        case 2:
            // A service layer running as DMISP.EXE counts too: its process instance is "DMISP".
            m_serviceLayerPresent = IsServiceRunning("WIN32SL") || IsProcessRunningNT("DMISP");
            break;
        default:
            break;
    }
    if (m_serviceLayerPresent) RegisterWithServiceLayer();
}

bool CDmiServiceLayer::InvokeAndWait(Buffer& block) {
    g_awaitedBlock.store(block.data());
    g_responseFlag.store(0);
    m_waitCount = 0;
    m_timedOut = false;
    m_lastResult = m_dmiInvoke(block.data());
    while (g_responseFlag.load() == 0) {
        if (m_timedOut) break;
        Sleep(10);
        if (++m_waitCount > kMaxWaits || OutOfTime()) m_timedOut = true;
    }
    g_awaitedBlock.store(nullptr);
    return !m_timedOut;
}

void CDmiServiceLayer::Abandon(std::unique_ptr<Buffer> buffer) {
    if (buffer) m_abandoned.push_back(std::move(buffer));
}

void CDmiServiceLayer::RegisterWithServiceLayer() {
    auto answer = std::make_unique<Buffer>(kRegistrationAnswerLength);
    m_registrationBlock = std::make_unique<Buffer>(kRegistrationBlockLength);
    if (!answer->bytes || !m_registrationBlock->bytes) return;
    std::uint8_t* b = m_registrationBlock->data();
    SetWord(b, 0, kLevelCheck);
    SetWord(b, 4, kRegisterCommand);
    SetWord(b, 8, kRegistrationBlockLength);
    SetWord(b, 16, 1);
    SetWord(b, 28, kRegistrationAnswerLength);
    SetAddress(b, 32, answer->data());
    void (*callback)(void*) = DmiResponseCallback;
    std::memcpy(b + 64, &callback, sizeof callback);
    if (!InvokeAndWait(*m_registrationBlock)) {
        Abandon(std::move(answer));  // the block itself stays with the object
        return;
    }
    if (m_lastResult != 0) return;
    const std::uint8_t* a = answer->data();
    std::string version, description;
    // Offsets that lead outside the answer make it no answer at all.
    if (!DmiStringAt(a, answer->size, WordOf(a, 0), version) ||
        !DmiStringAt(a, answer->size, WordOf(a, 4), description))
        return;
    m_status = 1;
    m_managementHandle = WordOf(a, 8);
    if (!QueryDmiVersionText(m_versionText)) m_versionText = version;
    m_descriptionText = description;
    m_serviceLayerPresent = true;
}

std::uint8_t CDmiServiceLayer::CheckForNorvelComponent() {
    if (m_status == 0) return 0;
    auto block = std::make_unique<Buffer>(kListBlockLength);
    auto answer = std::make_unique<Buffer>(kListAnswerLength);
    if (!block->bytes || !answer->bytes) return static_cast<std::uint8_t>(m_status);
    std::uint8_t* b = block->data();
    SetWord(b, 0, kLevelCheck);
    SetWord(b, 4, kListFirst);
    SetWord(b, 8, kListBlockLength);
    SetWord(b, 12, m_managementHandle);
    SetWord(b, 16, 1);
    SetWord(b, 28, kListAnswerLength);
    SetAddress(b, 32, answer->data());
    SetWord(b, 64, 1);
    bool answered = InvokeAndWait(*block);
    for (int requests = 1; answered; ++requests) {
        if (m_lastResult != 0) break;
        const std::uint32_t more = WordOf(b, 44);
        if (more != 0 && more != 1) break;
        const std::uint32_t count = WordOf(b, 40);
        if (count > kListAnswerLength / kEntryLength) break;  // entries past the buffer
        const std::uint8_t* a = answer->data();
        for (std::uint32_t i = 0; i < count && m_status != 2; ++i) {
            m_lastComponentId = WordOf(b, 64);
            std::string name;
            if (!DmiStringAt(a, answer->size, WordOf(a, i * kEntryLength + 8), name)) continue;
            if (Capitals(name).find("NORVEL") != std::string::npos) m_status = 2;
        }
        if (m_status == 2 || more != 1 || requests >= kMaxComponentRequests || OutOfTime()) break;
        std::memset(b + 40, 0, 8);
        SetWord(b, 4, kListNext);
        SetWord(b, 64, m_lastComponentId);
        answered = InvokeAndWait(*block);
    }
    if (!answered) {
        Abandon(std::move(answer));
        Abandon(std::move(block));
    }
    return static_cast<std::uint8_t>(m_status);
}

bool QueryDmiVersionText(std::string& text) {
    text.clear();
    HMODULE library = LoadLibrary("WCDMI.DLL");
    if (!library) return false;
    struct DmiString {
        ULONG size;
        char* body;
    };
    using NewNodeFn = void* (*)(const char*, const char*, const char*, ULONG, ULONG*);
    using FreeNodeFn = ULONG (*)(void*, ULONG);
    using SetDefaultNodeFn = ULONG(WINAPI*)(void*, ULONG);
    using RegisterFn = ULONG(WINAPI*)(ULONG*);
    using GetVersionFn = ULONG(WINAPI*)(ULONG, DmiString**, DmiString**, void**);
    using FreeStringFn = ULONG (*)(DmiString*, ULONG);
    using FreeListFn = ULONG (*)(void*, ULONG);
    using UnregisterFn = ULONG(WINAPI*)(ULONG);
    auto newNode = reinterpret_cast<NewNodeFn>(GetProcAddress(library, "DmiNewNodeAddress"));
    auto freeNode = reinterpret_cast<FreeNodeFn>(GetProcAddress(library, "DmiFreeNodeAddress"));
    auto setDefault =
        reinterpret_cast<SetDefaultNodeFn>(GetProcAddress(library, "DmiSetDefaultNode"));
    if (newNode && freeNode && setDefault) {
        ULONG status = 0;
        void* node = newNode("", "local", "", 0, &status);
        if (status == 0 && node) {
            setDefault(node, 0);
            freeNode(node, 0);
        }
    }
    auto registerClient = reinterpret_cast<RegisterFn>(GetProcAddress(library, "DmiRegister"));
    if (!registerClient) {
        FreeLibrary(library);
        return false;
    }
    ULONG handle = 0;
    bool registered = false;
    for (int attempt = 0; attempt < 10 && !registered; ++attempt) {
        registered = registerClient(&handle) == 0;
        if (!registered) Sleep(100);
    }
    if (!registered) {
        FreeLibrary(library);
        return false;
    }
    bool gotVersion = false;
    if (auto getVersion =
            reinterpret_cast<GetVersionFn>(GetProcAddress(library, "DmiGetVersion"))) {
        DmiString* level = nullptr;
        DmiString* description = nullptr;
        void* fileTypes = nullptr;
        if (getVersion(handle, &level, &description, &fileTypes) == 0) {
            if (level && level->body) text.assign(level->body, level->size);
            if (auto freeString =
                    reinterpret_cast<FreeStringFn>(GetProcAddress(library, "DmiFreeString"))) {
                freeString(level, 0);
                freeString(description, 0);
            }
            if (auto freeList =
                    reinterpret_cast<FreeListFn>(GetProcAddress(library, "DmiFreeFileTypeList")))
                freeList(fileTypes, 0);
            gotVersion = true;
        }
    }
    if (auto unregister = reinterpret_cast<UnregisterFn>(GetProcAddress(library, "DmiUnregister")))
        unregister(handle);
    FreeLibrary(library);
    return gotVersion;
}
