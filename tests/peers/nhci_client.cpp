#include "tests/peers/nhci_client.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace nrvtest {
namespace {

std::size_t PageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

NhciLibrary Load(const std::string& payloadPath) {
    NhciLibrary l;
    std::string path = std::string(NRV_PAYLOAD_DIR) + "/" + payloadPath;
    l.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!l.handle) throw std::runtime_error("cannot load " + payloadPath + ": " + dlerror());
    l.request = reinterpret_cast<NhciRequestProc>(dlsym(l.handle, "NHCIRequest"));
    l.getVersion = reinterpret_cast<NhciGetVersionProc>(dlsym(l.handle, "NHCIGetVersion"));
    return l;
}

}  // namespace

const NhciLibrary& NhciLibrary::Get() {
    static const NhciLibrary library = Load("NRVHCI.DLL");
    return library;
}

const NhciLibrary& NhciLibrary::Linux() {
    static const NhciLibrary library = Load("linux/NRVHCI.DLL");
    return library;
}

GuardedBytes::GuardedBytes(std::size_t size, std::uint8_t preset) : size_(size) {
    std::size_t page = PageSize();
    std::size_t dataPages = (size + page - 1) / page + 1;
    mapSize_ = (dataPages + 1) * page;
    map_ = mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map_ == MAP_FAILED) throw std::runtime_error("mmap failed");
    auto* base = static_cast<std::uint8_t*>(map_);
    mprotect(base + dataPages * page, page, PROT_NONE);
    data_ = base + dataPages * page - size;
    for (std::size_t i = 0; i < size; ++i) data_[i] = preset;
}

GuardedBytes::~GuardedBytes() {
    munmap(map_, mapSize_);
}

void* GuardedBytes::Forbidden() {
    static void* page = [] {
        void* p = mmap(nullptr, PageSize(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
        return p;
    }();
    return page;
}

Answer Ask(DWORD requestClass, DWORD function, DWORD outputSize,
           const std::vector<std::uint8_t>& input, std::uint8_t preset,
           const NhciLibrary& library) {
    GuardedBytes in(input.size() ? input.size() : 1, 0);
    for (std::size_t i = 0; i < input.size(); ++i) in.data()[i] = input[i];
    GuardedBytes out(outputSize ? outputSize : 1, preset);
    void* inputPointer = input.empty() ? GuardedBytes::Forbidden() : in.data();
    Answer a;
    a.result = library.request(0, requestClass, function, outputSize, inputPointer, out.data());
    a.out = out.Bytes();
    a.out.resize(outputSize);
    return a;
}

std::vector<std::uint8_t> Index32(std::uint32_t index) {
    return {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8),
            static_cast<std::uint8_t>(index >> 16), static_cast<std::uint8_t>(index >> 24)};
}

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t offset) {
    return b.at(offset) | b.at(offset + 1) << 8 | b.at(offset + 2) << 16 |
           static_cast<std::uint32_t>(b.at(offset + 3)) << 24;
}

std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t offset) {
    return static_cast<std::uint16_t>(b.at(offset) | b.at(offset + 1) << 8);
}

std::string TextAt(const std::vector<std::uint8_t>& b, std::size_t offset, std::size_t room) {
    std::string text;
    for (std::size_t i = offset; i < offset + room && i < b.size() && b[i]; ++i)
        text += static_cast<char>(b[i]);
    return text;
}

}  // namespace nrvtest
