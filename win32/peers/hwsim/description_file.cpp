// The description file read with Windows' own calls: shared with writers and with a rename
// over it, as the platform build's reader is.
#include <windows.h>

#include <sys/stat.h>

#include <cstring>

#include "peers/hwsim/model/description_file.h"

namespace nrv::hwsim {
namespace {

std::string Why(const std::filesystem::path& path, const char* doing) {
    return std::string("cannot ") + doing + " " + path.string() + ": error " +
           std::to_string(GetLastError());
}

class File {
public:
    explicit File(HANDLE h) : h_(h) {}
    ~File() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    HANDLE Get() const { return h_; }

private:
    HANDLE h_;
};

}  // namespace

std::string ReadDescriptionText(const std::filesystem::path& path, struct stat* st) {
    File file(CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) throw DescriptionError(Why(path, "open"));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) throw DescriptionError(Why(path, "examine"));
    if (size.QuadPart > static_cast<LONGLONG>(kMaxDescriptionBytes))
        throw DescriptionError(path.string() + " is larger than " +
                               std::to_string(kMaxDescriptionBytes) + " bytes");
    if (st) {
        std::memset(st, 0, sizeof *st);
        st->st_size = static_cast<decltype(st->st_size)>(size.QuadPart);
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr))
            throw DescriptionError(Why(path, "read"));
        if (n == 0) break;
        text.append(buffer, n);
        if (text.size() > kMaxDescriptionBytes)
            throw DescriptionError(path.string() + " is larger than " +
                                   std::to_string(kMaxDescriptionBytes) + " bytes");
    }
    return text;
}

}  // namespace nrv::hwsim
