#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/elf_symbol.h"
#include "platform/include/handles.h"
#include "platform/include/version_info.h"
#include "platform/version/version_block.h"
#include "tests/support/test_machine.h"

namespace {

class VersionInfo : public ::testing::Test {
protected:
    std::filesystem::path System() const { return m.Root() / "drive_c" / "WINNT" / "System32"; }
    nrvtest::TestMachine m;
};

TEST_F(VersionInfo, FileVersionOfTheFirstTranslationThroughAllThreeCalls) {
    DWORD handle = 99;
    const DWORD size = GetFileVersionInfoSize("C:\\WINNT\\System32\\testver.dll", &handle);
    ASSERT_GT(size, 0u) << GetLastError();
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfo("C:\\WINNT\\System32\\testver.dll", 0, size, block.data()));

    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 8u);
    const auto* translations = static_cast<const DWORD*>(value);
    EXPECT_EQ(LOWORD(translations[0]), 1046);
    EXPECT_EQ(HIWORD(translations[0]), 1252);
    EXPECT_EQ(LOWORD(translations[1]), 1033);

    char query[64];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\FileVersion",
                  LOWORD(translations[0]), HIWORD(translations[0]));
    ASSERT_TRUE(VerQueryValue(block.data(), query, &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "4.36");
    EXPECT_EQ(length, 5u);

    struct Case {
        const char* path;
        const char* text;  // null: not there
    } cases[] = {
        {"\\stringfileinfo\\041604e4\\companyname", "Norvel Ind\xfastria"},  // Windows-1252
        {"\\StringFileInfo\\040904B0\\FileVersion", "4.36 en"},
        {"\\StringFileInfo\\041604E4\\ProductName", nullptr},
        {"\\StringFileInfo\\041604E4", nullptr},
        {"\\", nullptr},
    };
    for (const auto& c : cases) {
        length = 77;
        EXPECT_EQ(VerQueryValue(block.data(), c.path, &value, &length), c.text != nullptr)
            << c.path;
        if (c.text) {
            EXPECT_STREQ(static_cast<const char*>(value), c.text) << c.path;
        } else {
            EXPECT_EQ(length, 0u) << c.path;
        }
    }

    // The module was read, not run.
    const auto file = std::filesystem::canonical(System() / "TESTVER.DLL");
    EXPECT_EQ(dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(VersionInfo, FilesWithoutAResourceAndBadNames) {
    std::filesystem::copy_file(std::filesystem::path(NRV_BUILD_DIR) / "lib" / "libnrvplatform.so",
                               System() / "NOVER.DLL");
    std::ofstream(System() / "TEXT.DLL") << "no library";
    struct Case {
        const char* name;
        DWORD error;
    } cases[] = {
        {"C:\\WINNT\\System32\\NOVER.DLL", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"C:\\WINNT\\System32\\TEXT.DLL", ERROR_BAD_FORMAT},
        {"C:\\WINNT\\System32\\absent.dll", ERROR_FILE_NOT_FOUND},
        {"C:\\WINNT\\System32", ERROR_FILE_NOT_FOUND},
        {"C:\\..\\..\\etc\\passwd", ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSize(c.name, nullptr), 0u) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        BYTE block[64];
        EXPECT_FALSE(GetFileVersionInfo(c.name, 0, sizeof block, block)) << c.name;
    }
    // A bare name is searched like a module; too small a buffer is refused, not cut.
    const DWORD size = GetFileVersionInfoSize("TESTVER.DLL", nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    SetLastError(0);
    EXPECT_FALSE(GetFileVersionInfo("TESTVER.DLL", 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// The symbol's text as read from the file at `path`.
nrv::ElfSymbolResult SymbolTextOf(const std::filesystem::path& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const auto result = nrv::ReadElfSymbolText(fd, "nrv_version_resource", text);
    if (fd >= 0) close(fd);
    return result;
}

TEST_F(VersionInfo, DamagedModulesAreNeverTakenForResources) {
    const auto intact = System() / "TESTVER.DLL";
    std::ifstream in(intact, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    ASSERT_EQ(SymbolTextOf(intact, text), nrv::ElfSymbolResult::Found);
    const auto cut = System() / "CUT.DLL";
    for (std::size_t size :
         {std::size_t{0}, std::size_t{3}, std::size_t{40}, std::size_t{64}, bytes.size() / 4,
          bytes.size() / 2, bytes.size() - 64, bytes.size() - 1}) {
        std::ofstream(cut, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(size));
        std::string got;
        EXPECT_NE(SymbolTextOf(cut, got), nrv::ElfSymbolResult::Found) << size;
    }
}

TEST(VersionBlock, OnlyResourcesOfTheRightShapeMakeABlock) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {R"({"Translation": [[1046, 1252]], "StringFileInfo": {"041604E4": {"FileVersion": "4.36"}}})",
         true},
        {R"({})", true},
        {R"(not json)", false},
        {R"([])", false},
        {R"({"Translation": [[1046]]})", false},
        {R"({"Translation": [[1046, 65536]]})", false},
        {R"({"Translation": [[-1, 1252]]})", false},
        {R"({"Translation": {"a": 1}})", false},
        {R"({"StringFileInfo": {"041604E4": {"FileVersion": 4.36}}})", false},
        {R"({"StringFileInfo": {"041604E4": "4.36"}})", false},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> block;
        EXPECT_EQ(nrv::BuildVersionBlock(c.text, block), c.valid) << c.text;
    }
}

}  // namespace
