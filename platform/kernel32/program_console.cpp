#include "platform/kernel32/program_console.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <iostream>
#include <vector>

#include "platform/base/codepage.h"

namespace nrv {
namespace {

// The host's character set by its locale; the C locale's ASCII counts as UTF-8.
std::string HostCodeset() {
    locale_t host = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!host) return "UTF-8";
    std::string codeset = nl_langinfo_l(CODESET, host);
    freelocale(host);
    if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII") return "UTF-8";
    return codeset;
}

const std::string& Codeset() {
    static const std::string codeset = HostCodeset();
    return codeset;
}

bool IsUtf8Codeset(const std::string& codeset) {
    return codeset == "UTF-8" || codeset == "utf8";
}

// A terminal of the system's own code page shows its texts as they are.
bool IsSystemCodePage(const std::string& codeset) {
    return codeset == "CP1252" || codeset == "WINDOWS-1252";
}

// Through iconv for the other character sets; what one cannot show becomes '?'.
std::string ThroughIconv(const std::string& cp1252, const std::string& codeset) {
    iconv_t cd = iconv_open(codeset.c_str(), "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) return cp1252;
    std::string out;
    std::vector<char> buffer(cp1252.size() * 4 + 16);
    char* in = const_cast<char*>(cp1252.data());
    std::size_t inLeft = cp1252.size();
    while (inLeft > 0) {
        char* at = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(cd, &in, &inLeft, &at, &outLeft);
        out.append(buffer.data(), at);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

bool g_converting = false;

// The program's standard streams, each over its descriptor, converting what passes.
ssize_t WriteConverted(void* cookie, const char* data, std::size_t size) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
    const std::string text = HostConsoleText(std::string(data, size));
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

FILE* ConvertingStream(int fd, int buffering) {
    cookie_io_functions_t functions = {};
    functions.write = WriteConverted;
    FILE* stream =
        fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w", functions);
    if (stream) setvbuf(stream, nullptr, buffering, BUFSIZ);
    return stream;
}

}  // namespace

void ConvertProgramConsole() {
    // Called while the libraries start, perhaps before the C++ streams are made: make them now.
    static std::ios_base::Init streams;
    if (IsSystemCodePage(Codeset())) return;
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* out = ConvertingStream(STDOUT_FILENO, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF);
    FILE* err = ConvertingStream(STDERR_FILENO, _IONBF);
    if (!out || !err) return;
    stdout = out;
    stderr = err;
    // The C++ streams wrote to the C streams they were made with; now to these. The buffers are
    // never destroyed: the streams are flushed through them at exit, after static destruction.
    static auto* outBuffer = new __gnu_cxx::stdio_sync_filebuf<char>(out);
    static auto* errBuffer = new __gnu_cxx::stdio_sync_filebuf<char>(err);
    std::cout.rdbuf(outBuffer);
    std::cerr.rdbuf(errBuffer);
    std::clog.rdbuf(errBuffer);
    g_converting = true;
}

std::string HostConsoleText(const std::string& cp1252) {
    bool ascii = true;
    for (unsigned char c : cp1252) ascii = ascii && c < 0x80;
    if (ascii || IsSystemCodePage(Codeset())) return cp1252;
    if (IsUtf8Codeset(Codeset())) return Cp1252ToUtf8(cp1252);
    return ThroughIconv(cp1252, Codeset());
}

void WriteToStandardError(const std::string& cp1252) {
    const std::string text = g_converting ? cp1252 : HostConsoleText(cp1252);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace nrv
