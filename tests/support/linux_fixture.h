// The fixture trees of real Linux machines' files (tests/fixtures/linux/NAME: their /sys, /proc
// and smartctl output), copied so a test may change them, and a machine whose hardware library
// reads the copy.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace nrvtest {

inline std::filesystem::path LinuxFixturePath(const std::string& name) {
    return std::filesystem::path(NRV_SOURCE_DIR) / "tests/fixtures/linux" / name;
}

// A file of the fixture as it is kept in the tree.
inline std::string ReadLinuxFixtureFile(const std::string& name, const std::string& relative) {
    std::ifstream in(LinuxFixturePath(name) / relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + relative);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A private copy of the fixture, removed with the object.
class LinuxFixtureCopy {
public:
    explicit LinuxFixtureCopy(const std::string& name) : dir_(MakeTempDir("nrv-linux")) {
        std::filesystem::copy(LinuxFixturePath(name), dir_,
                              std::filesystem::copy_options::recursive);
    }
    ~LinuxFixtureCopy() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    LinuxFixtureCopy(const LinuxFixtureCopy&) = delete;
    LinuxFixtureCopy& operator=(const LinuxFixtureCopy&) = delete;

    const std::filesystem::path& Root() const { return dir_; }
    // Replaces a file of the tree whole, as the kernel's attributes change: a fresh read sees it.
    void Write(const std::string& relative, const std::string& content) const {
        std::ofstream out(dir_ / relative, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush()) throw std::runtime_error("cannot write " + relative);
    }

private:
    std::filesystem::path dir_;
};

// A machine on the copy of a fixture, with its machine clock made virtual at 2001-01-01 00:00:00.
class LinuxFixtureMachine {
public:
    explicit LinuxFixtureMachine(const std::string& name,
                                 const std::vector<std::string>& moreInitArgs = {})
        : tree_(name), machine_(InitArgs(tree_, moreInitArgs)) {
        if (machine_.Tool({"clock", "virtual", "978307200"}).exitCode != 0)
            throw std::runtime_error("cannot make the machine clock virtual");
    }
    const LinuxFixtureCopy& Tree() const { return tree_; }
    const TestMachine& Machine() const { return machine_; }

private:
    static std::vector<std::string> InitArgs(const LinuxFixtureCopy& tree,
                                             const std::vector<std::string>& more) {
        std::vector<std::string> args = {"--hardware", "linux:" + tree.Root().string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    LinuxFixtureCopy tree_;
    TestMachine machine_;
};

}  // namespace nrvtest
