/*
 * Gives the process its one drawing back-end, loading it from a shared library that sits beside
 * this code's own. The first call to Drawing() finds the folder, loads the library and asks it for
 * its object; later calls return the same one. If that fails, a substitute whose calls all fail
 * with ERROR_MOD_NOT_FOUND takes its place, so callers always get an object.
 */
#include "platform/drivers/drawing_backend.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

#include "platform/include/threads.h"

namespace nrv::draw {
namespace {

constexpr const char* kBackEndLibrary = "libnrvdraw.so";

// What a process without its drawing libraries draws with: nothing, each call failing.
class MissingBackEnd final : public DrawingBackEnd {
public:
    bool DrawOutline(const Pixels&, const RECT&, const Outline&, std::optional<COLORREF>,
                     std::optional<Stroke>) override {
        return Fail();
    }
    bool DrawScaled(const Pixels&, const Pixels&, const Placement&) override { return Fail(); }
    bool WritePng(const Pixels&, const std::filesystem::path&) override { return Fail(); }
    bool ReadPng(const std::string&, int&, int&, std::vector<std::uint32_t>&) override {
        return Fail();
    }
    bool RasterFace(const std::string&, LONG, bool, const std::array<char32_t, 256>&,
                    FaceRaster&) override {
        return Fail();
    }
    std::unique_ptr<PrintedDocument> StartDocument(int, int, int) override {
        // Called only to set the last error; the null document is the failure result.
        Fail();
        return nullptr;
    }

private:
    static bool Fail() {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
};

// The folder this library was loaded from.
std::filesystem::path OwnFolder() {
    Dl_info info{};
    // The address of a function in this library tells the dynamic linker which file it came from.
    // With an empty result the joined path is the bare library name, which dlopen looks up in the
    // system's search path.
    if (dladdr(reinterpret_cast<const void*>(&Drawing), &info) == 0 || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace

DrawingBackEnd& MissingDrawingBackEnd() {
    static auto* missing = new MissingBackEnd;  // outlives every thread's clean-up
    return *missing;
}

DrawingBackEnd* LoadDrawingBackEnd(const std::filesystem::path& library, std::string& why) {
    // Never unloaded: the surfaces, fonts and documents it made live as long as the process.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Reading the message also clears it, so it is fetched once and kept.
        const char* error = dlerror();
        why = error ? error : "cannot be loaded";
        return nullptr;
    }
    auto entry = reinterpret_cast<BackEndEntry>(dlsym(handle, kBackEndEntry));
    DrawingBackEnd* backEnd = entry ? entry() : nullptr;
    if (!backEnd) {
        why = library.string() + " has no drawing back-end";
        // No object came out of this library, so nothing depends on it staying loaded.
        dlclose(handle);
    }
    return backEnd;
}

DrawingBackEnd& Drawing() {
    // Runs once even if several threads draw first at the same time. The substitute is remembered
    // as well, so a failed load is neither retried nor reported twice.
    static DrawingBackEnd* backEnd = [] {
        std::string why;
        const std::filesystem::path library = OwnFolder() / kBackEndLibrary;
        if (DrawingBackEnd* loaded = LoadDrawingBackEnd(library, why)) return loaded;
        std::fprintf(stderr, "drawing: %s: %s; nothing can be drawn\n", library.c_str(),
                     why.c_str());
        return &MissingDrawingBackEnd();
    }();
    return *backEnd;
}

}  // namespace nrv::draw
