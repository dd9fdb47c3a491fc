// WCDMI.DLL: the DMI 2.0 client library. Its calls go to the machine's service layer, one
// request each, and answer at once; a service layer that is not running fails them.
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "peers/dmi/model/dmi_wire.h"
#include "platform/include/nrv/machine_dll.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/include/wintypes.h"

NRV_VERSION_RESOURCE(R"({"Translation": [[1033, 1252]],
  "StringFileInfo": {"040904E4": {
    "CompanyName": "Desktop Management Task Force", "FileDescription": "DMI 2.0 client library",
    "FileVersion": "2.00", "InternalName": "WCDMI", "OriginalFilename": "WCDMI.DLL",
    "ProductName": "Win32 DMI Service Layer", "ProductVersion": "2.00"}}})");

using namespace nrvpeer::dmi;

NRV_DLL_STATELESS_ENTRY()

// A DMI 2.0 string: its size and its characters (not terminated).
struct DmiString {
    ULONG size;
    char* body;
};

// The list of file types a service layer reads; this one knows the MIF form only.
struct DmiFileTypeList {
    ULONG count;
    DmiString* types;
};

namespace {

constexpr int kAnswerTimeoutMs = 5000;

// One request and its answer; the status, or kDmiNoServiceLayer when nobody answered in time.
std::uint32_t Ask(DmiOp op, const std::vector<std::uint8_t>& request,
                  std::vector<std::uint8_t>& answer) {
    int fd = ConnectToServiceLayer();
    if (fd < 0) return kDmiNoServiceLayer;
    std::uint32_t status = kDmiNoServiceLayer;
    pollfd p = {fd, POLLIN, 0};
    if (!WriteFrame(fd, static_cast<std::uint32_t>(op), request) ||
        poll(&p, 1, kAnswerTimeoutMs) != 1 || !ReadFrame(fd, status, answer)) {
        status = kDmiNoServiceLayer;
    }
    close(fd);
    return status;
}

DmiString* NewDmiString(const std::string& text) {
    auto* s = static_cast<DmiString*>(std::malloc(sizeof(DmiString)));
    if (!s) return nullptr;
    s->size = static_cast<ULONG>(text.size());
    s->body = static_cast<char*>(std::malloc(text.size() + 1));
    if (!s->body) {
        std::free(s);
        return nullptr;
    }
    std::memcpy(s->body, text.data(), text.size());
    s->body[text.size()] = '\0';
    return s;
}

// The DMI string at `at` of an answer, or false when it does not fit.
bool ReadDmiString(const std::vector<std::uint8_t>& answer, std::size_t& at, std::string& text) {
    if (answer.size() < at + 4) return false;
    std::uint32_t size = WordAt(answer.data(), at);
    if (answer.size() - at - 4 < size) return false;
    text.assign(reinterpret_cast<const char*>(answer.data()) + at + 4, size);
    at += 4 + size;
    return true;
}

}  // namespace

NRV_DLL_EXPORT ULONG DmiFreeString(DmiString* text, ULONG flags);

// The node a management application talks to: only the local one here.
NRV_DLL_EXPORT void* DmiNewNodeAddress(const char* transport, const char* node, const char* address,
                                       ULONG flags, ULONG* status) {
    const bool local = node && (std::strcmp(node, "local") == 0 || node[0] == '\0');
    if (status) *status = local ? 0 : kDmiBadCommand;
    if (!local) return nullptr;
    // The library's memory is the C library's, as a C library's is, whatever the caller's
    // operator new does.
    return strdup(node);
}

NRV_DLL_EXPORT ULONG DmiFreeNodeAddress(void* node, ULONG flags) {
    std::free(node);
    return 0;
}

NRV_DLL_EXPORT ULONG WINAPI DmiSetDefaultNode(void* node, ULONG flags) {
    return node ? 0 : kDmiBadCommand;
}

NRV_DLL_EXPORT ULONG WINAPI DmiRegister(ULONG* handle) {
    if (!handle) return kDmiBadCommand;
    std::vector<std::uint8_t> answer;
    std::uint32_t status = Ask(DmiOp::ClientRegister, {}, answer);
    if (status != kDmiOk) return status;
    if (answer.size() < 4) return kDmiNoServiceLayer;
    *handle = WordAt(answer.data(), 0);
    return kDmiOk;
}

NRV_DLL_EXPORT ULONG WINAPI DmiGetVersion(ULONG handle, DmiString** specLevel,
                                          DmiString** description, DmiFileTypeList** fileTypes) {
    if (!specLevel || !description || !fileTypes) return kDmiBadCommand;
    std::vector<std::uint8_t> request, answer;
    AppendWord(request, handle);
    std::uint32_t status = Ask(DmiOp::ClientVersion, request, answer);
    if (status != kDmiOk) return status;
    std::string level, text;
    std::size_t at = 0;
    if (!ReadDmiString(answer, at, level) || !ReadDmiString(answer, at, text))
        return kDmiNoServiceLayer;
    *specLevel = NewDmiString(level);
    *description = NewDmiString(text);
    auto* list = static_cast<DmiFileTypeList*>(std::malloc(sizeof(DmiFileTypeList)));
    if (list) {
        list->count = 0;
        list->types = nullptr;
    }
    if (!*specLevel || !*description || !list) {
        DmiFreeString(*specLevel, 0);
        DmiFreeString(*description, 0);
        std::free(list);
        *specLevel = *description = nullptr;
        *fileTypes = nullptr;
        return kDmiRefused;
    }
    *fileTypes = list;
    return kDmiOk;
}

NRV_DLL_EXPORT ULONG DmiFreeString(DmiString* text, ULONG flags) {
    if (text) std::free(text->body);
    std::free(text);
    return 0;
}

NRV_DLL_EXPORT ULONG DmiFreeFileTypeList(DmiFileTypeList* list, ULONG flags) {
    std::free(list);
    return 0;
}

NRV_DLL_EXPORT ULONG WINAPI DmiUnregister(ULONG handle) {
    std::vector<std::uint8_t> request, answer;
    AppendWord(request, handle);
    return Ask(DmiOp::ClientUnregister, request, answer);
}
