// nrvrc: the Win32 resource scripts of the agent and the machine's modules, from the sources the
// platform build compiles.
//
//   nrvrc program RESOURCES.json OUT.rc [--strings]   dialogs, menus, accelerators, pictures
//   nrvrc module SOURCE.cpp OUT.rc [--program]        version resource and message table
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "win32/host/module_resources.h"
#include "win32/host/resource_script.h"

namespace {

constexpr const char* kUsage =
    "usage: nrvrc program RESOURCES.json OUT.rc [--strings]\n"
    "       nrvrc module SOURCE.cpp OUT.rc [--program]\n";

// Writes TEXT to FILE only when it differs, so the resource compiler runs only for a change.
void WriteIfChanged(const std::filesystem::path& file, const std::string& text) {
    std::ifstream old(file, std::ios::binary);
    std::string current((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (old && current == text) return;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 4 || argc > 5) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1], flag = argc == 5 ? argv[4] : "";
    const std::filesystem::path source = argv[2], out = argv[3];
    try {
        if (command == "program" && (flag.empty() || flag == "--strings")) {
            WriteIfChanged(out,
                           nrvrc::ProgramResourceScript(source, out.parent_path(), !flag.empty()));
        } else if (command == "module" && (flag.empty() || flag == "--program")) {
            auto binary = out;
            binary.replace_extension(".bin");
            WriteIfChanged(out, nrvrc::ModuleResourceScript(source, binary, !flag.empty()));
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nrvrc: %s\n", e.what());
        return 1;
    }
    return 0;
}
