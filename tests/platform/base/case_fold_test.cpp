#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/registry.h"
#include "platform/include/user_windows.h"
#include "platform/machine/paths.h"
#include "tests/support/test_machine.h"

namespace {

// Names in Windows-1252 that Windows takes for the same name, and some it does not.
struct NamePair {
    const char* a;
    const char* b;
    bool same;
} const kPairs[] = {
    {"Alerta", "ALERTA", true},
    {"configura\xE7\xE3o", "CONFIGURA\xC7\xC3O", true},  // ç ã / Ç Ã
    {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},      // š œ ž ÿ / Š Œ Ž Ÿ
    {"\xE0\xFE", "\xC0\xDE", true},                      // à þ / À Þ
    {"a\xF7", "A\xD7", false},                           // ÷ and × are no letters
    {"\xDF", "SS", false},                               // ß stays itself
    {"Alerta", "Alerto", false},
    {"name_", "NAME", false},
};

TEST(CaseFold, FoldsWindows1252LettersToUpperCase) {
    for (const auto& p : kPairs)
        EXPECT_EQ(nrv::NamesEqualNoCase(p.a, p.b), p.same) << p.a << " / " << p.b;
    EXPECT_EQ(nrv::FoldCase("Configura\xE7\xE3o_x"), "CONFIGURA\xC7\xC3O_X");
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<unsigned char>(c);
        EXPECT_EQ(nrv::FoldCaseByte(nrv::FoldCaseByte(b)), nrv::FoldCaseByte(b)) << c;
    }
}

// Registry names fold over UTF-16: the Latin, Greek and Cyrillic letters as NT's table has them.
TEST(CaseFold, FoldsUnicodeLettersAsNtDoes) {
    struct Pair {
        const char* a;  // UTF-8
        const char* b;
        bool same;
    } const pairs[] = {
        {"ωμέγα ς", "ΩΜΈΓΑ Σ", true},
        {"жёлтый її", "ЖЁЛТЫЙ ЇЇ", true},
        {"ő ā ğ ł ž", "Ő Ā Ğ Ł Ž", true},
        {"ǆ ǎ ș ḁ ỹ", "Ǆ Ǎ Ș Ḁ Ỹ", true},
        {"ѣ ґ ӂ ӏ", "Ѣ Ґ Ӂ Ӏ", true},
        {"ÿ š œ ƒ", "Ÿ Š Œ Ƒ", true},
        {"😀", "😀", true},
        {"ı", "I", false},
        {"ſ", "S", false},
        {"µ", "Μ", false},
        {"ß", "SS", false},
        {"ω", "O", false},
    };
    auto folded = [](const char* utf8) { return nrv::FoldCase(nrv::Utf8ToUtf16(utf8)); };
    for (const auto& p : pairs)
        EXPECT_EQ(folded(p.a) == folded(p.b), p.same) << p.a << " / " << p.b;
    // Folding twice is folding once; and a Windows-1252 name folds as its bytes do (but ƒ,
    // whose capital the page lacks), so names of the older registry keep their folded form.
    for (unsigned u = 0; u < 0x10000; ++u) {
        const auto unit = static_cast<char16_t>(u);
        ASSERT_EQ(nrv::FoldCaseUnit(nrv::FoldCaseUnit(unit)), nrv::FoldCaseUnit(unit)) << u;
    }
    for (int c = 0; c < 256; ++c) {
        const std::string byte(1, static_cast<char>(c));
        if (c == 0x83) continue;  // ƒ
        EXPECT_EQ(nrv::FoldCase(nrv::Cp1252ToUtf16(byte)),
                  nrv::Cp1252ToUtf16(std::string(1, static_cast<char>(nrv::FoldCaseByte(c)))))
            << c;
    }
}

// Files, registry keys and window classes are found by the same names.
TEST(CaseFold, FilesRegistryAndWindowClassesAgree) {
    nrvtest::TestMachine m;
    WNDCLASS cls{};
    cls.lpfnWndProc = DefWindowProc;
    for (const auto& p : kPairs) {
        SCOPED_TRACE(std::string(p.a) + " / " + p.b);
        std::string file = std::string("C:\\") + p.a + ".txt";
        std::filesystem::path host;
        ASSERT_EQ(nrv::ResolveWindowsPath(file, host), static_cast<DWORD>(ERROR_SUCCESS));
        std::ofstream(host) << "x";
        std::string other = std::string("C:\\") + p.b + ".txt";
        HANDLE opened = CreateFile(other.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(opened != INVALID_HANDLE_VALUE, p.same);
        if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
        std::filesystem::remove(host);

        std::string key = std::string("SOFTWARE\\Fold\\") + p.a;
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(h);
        std::string otherKey = std::string("SOFTWARE\\Fold\\") + p.b;
        LONG found = RegOpenKeyEx(HKEY_CURRENT_USER, otherKey.c_str(), 0, KEY_READ, &h);
        EXPECT_EQ(found == ERROR_SUCCESS, p.same);
        if (found == ERROR_SUCCESS) RegCloseKey(h);
        RegDeleteKey(HKEY_CURRENT_USER, key.c_str());

        cls.lpszClassName = p.a;
        ASSERT_NE(RegisterClass(&cls), 0);
        WNDCLASS info{};
        EXPECT_EQ(GetClassInfo(nullptr, p.b, &info) != FALSE, p.same);
        UnregisterClass(p.a, nullptr);
    }
}

}  // namespace
