#include "platform/include/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/machine_clock.h"
#include "platform/machine/registry_tree.h"
#include "tests/support/child_process.h"
#include "tests/support/database_check.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::StartChild;
using nrvtest::WaitForExit;

// An open key, closed when the test is done with it.
struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
};

LONG Create(HKEY root, const char* path, Key& key, REGSAM access = KEY_ALL_ACCESS,
            DWORD* disposition = nullptr) {
    return RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key.h,
                          disposition);
}

LONG Open(HKEY root, const char* path, Key& key, REGSAM access = KEY_READ) {
    return RegOpenKeyEx(root, path, 0, access, &key.h);
}

LONG SetBytes(HKEY key, const char* name, DWORD type, const std::string& bytes) {
    return RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
}

LONG SetDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

std::string ReadBytes(HKEY key, const char* name, DWORD* type = nullptr) {
    DWORD size = 0;
    if (RegQueryValueEx(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS)
        return "<missing>";
    std::string data(size, '\0');
    EXPECT_EQ(
        RegQueryValueEx(key, name, nullptr, type, reinterpret_cast<BYTE*>(data.data()), &size),
        ERROR_SUCCESS);
    data.resize(size);
    return data;
}

std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    char name[200];
    DWORD size = sizeof name;
    for (DWORD i = 0;
         RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, size = sizeof name)
        names.emplace_back(name, size);
    return names;
}

std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    char name[200];
    DWORD size = sizeof name;
    for (DWORD i = 0;
         RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, size = sizeof name)
        names.emplace_back(name, size);
    return names;
}

DWORD ValueCount(HKEY root, const char* path) {
    Key k;
    if (Open(root, path, k) != ERROR_SUCCESS) return 0;
    DWORD values = 0;
    RegQueryInfoKey(k.h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                    nullptr, nullptr, nullptr);
    return values;
}

TEST(Registry, CreateOpensWhatExistsAndMakesWhatIsMissing) {
    nrvtest::TestMachine m;
    Key a, b, c;
    DWORD disposition = 0;
    ASSERT_EQ(
        Create(HKEY_CURRENT_USER, "Software\\Norvel\\Alerter", a, KEY_ALL_ACCESS, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(
        Create(HKEY_CURRENT_USER, "SOFTWARE\\norvel\\ALERTER\\", b, KEY_ALL_ACCESS, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Names keep the case they were first written in; HKEY_CURRENT_USER is the user's hive.
    ASSERT_EQ(Open(HKEY_USERS, "operador\\Software\\Norvel", c), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(c.h), std::vector<std::string>{"Alerter"});

    // A handle opened on the root is a new handle to the same key; a predefined key closes as a
    // no-op.
    Key same;
    ASSERT_EQ(Open(a.h, "", same), ERROR_SUCCESS);
    EXPECT_NE(same.h, a.h);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

    Key missing, bad;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing.h, nullptr);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "\\SOFTWARE", bad), ERROR_BAD_PATHNAME);
    EXPECT_EQ(Create(HKEY_CURRENT_USER, "a\\\\b", bad), ERROR_BAD_PATHNAME);
    EXPECT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, "x", 0, nullptr, 1, KEY_READ, nullptr, &bad.h, nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Open(reinterpret_cast<HKEY>(0x1234), "x", bad), ERROR_INVALID_HANDLE);

    // HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
    Key cls, seen;
    ASSERT_EQ(Create(HKEY_CLASSES_ROOT, ".nrv", cls), ERROR_SUCCESS);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.NRV", seen), ERROR_SUCCESS);

    // A closed handle is no handle.
    HKEY closed = a.h;
    EXPECT_EQ(RegCloseKey(a.h), ERROR_SUCCESS);
    a.h = nullptr;
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetDword(closed, "x", 1), ERROR_INVALID_HANDLE);
}

TEST(Registry, QueryValueReportsSizeTypeAndShortBuffers) {
    nrvtest::TestMachine m;
    Key k;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Sizes", k), ERROR_SUCCESS);
    struct Case {
        const char* name;
        DWORD type;
        std::string written;
        long buffer;  // bytes offered, or -1 for no buffer
        LONG result;
    };
    const Case cases[] = {
        {"sz", REG_SZ, std::string("abc\0", 4), -1, ERROR_SUCCESS},
        {"sz", REG_SZ, std::string("abc\0", 4), 4, ERROR_SUCCESS},
        {"sz", REG_SZ, std::string("abc\0", 4), 3, ERROR_MORE_DATA},
        {"unterminated", REG_SZ, "abc", 10, ERROR_SUCCESS},
        {"expand", REG_EXPAND_SZ, std::string("%SystemRoot%\\x\0", 15), 15, ERROR_SUCCESS},
        {"multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6), 5, ERROR_MORE_DATA},
        {"dword", REG_DWORD, std::string("\x2a\0\0\0", 4), 4, ERROR_SUCCESS},
        {"dword", REG_DWORD, std::string("\x2a\0\0\0", 4), 2, ERROR_MORE_DATA},
        {"short dword", REG_DWORD, "\x01\x02", 4, ERROR_SUCCESS},
        {"binary", REG_BINARY, std::string("\0\xff\x10", 3), 3, ERROR_SUCCESS},
        {"empty", REG_BINARY, "", 0, ERROR_SUCCESS},
        {"none", REG_NONE, "", -1, ERROR_SUCCESS},
        {"", REG_SZ, std::string("default\0", 8), 8, ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with buffer " + std::to_string(c.buffer));
        ASSERT_EQ(SetBytes(k.h, c.name, c.type, c.written), ERROR_SUCCESS);
        std::string buffer(c.buffer < 0 ? 0 : c.buffer, '#');
        DWORD type = 99, size = static_cast<DWORD>(buffer.size());
        LONG r =
            RegQueryValueEx(k.h, c.name, nullptr, &type,
                            c.buffer < 0 ? nullptr : reinterpret_cast<BYTE*>(buffer.data()), &size);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.written.size());  // the size written, also when the buffer was short
        if (r == ERROR_SUCCESS && c.buffer >= 0) {
            EXPECT_EQ(buffer.substr(0, size), c.written);
        }
        if (r == ERROR_MORE_DATA) {
            EXPECT_EQ(buffer, std::string(buffer.size(), '#'));  // nothing half-copied
        }
    }
    // A null name is the default value; a missing value, or a default never set, is not found.
    EXPECT_EQ(ReadBytes(k.h, nullptr), std::string("default\0", 8));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(k.h, "absent", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    Key other;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\NoDefault", other), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(other.h, "", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Bad arguments.
    BYTE data[4];
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueEx(k.h, "sz", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(k.h, "sz", &reserved, nullptr, nullptr, &size),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(k.h, "x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    // Names compare without regard to case; an overwrite changes type and data.
    ASSERT_EQ(SetDword(k.h, "SZ", 7), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(ReadBytes(k.h, "Sz", &type), std::string("\x07\0\0\0", 4));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(RegDeleteValue(k.h, "sZ"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(k.h, "sz"), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, EnumerationOrders) {
    nrvtest::TestMachine m;
    Key k;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Order", k), ERROR_SUCCESS);
    // Subkeys sort by their upper-case characters: "_" after the letters, and Windows-1252
    // letters by their character, not their byte ("\x9a" is s caron, after E acute).
    for (const char* name : {"b", "_x", "A", "\xe9t\xe9",
                             "\x9a"
                             "a",
                             "C"}) {
        Key sub;
        ASSERT_EQ(Create(k.h, name, sub), ERROR_SUCCESS);
    }
    EXPECT_EQ(SubkeyNames(k.h), (std::vector<std::string>{"A", "b", "C", "_x", "\xe9t\xe9",
                                                          "\x9a"
                                                          "a"}));
    Key accented;
    EXPECT_EQ(Open(k.h, "\xc9T\xc9", accented), ERROR_SUCCESS);  // E acute in upper case

    // Values keep the order of their first write; a deleted one written again goes last.
    for (const char* name : {"z", "a", "M", ""}) ASSERT_EQ(SetDword(k.h, name, 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(k.h, "A", 2), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(k.h), (std::vector<std::string>{"z", "a", "M", ""}));
    ASSERT_EQ(RegDeleteValue(k.h, "z"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(k.h, "Z", 3), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(k.h), (std::vector<std::string>{"a", "M", "", "Z"}));

    // Short buffers: ERROR_MORE_DATA for the name, and for the data with the size needed.
    char name[2];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(k.h, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    std::string longData(300, 'x');
    ASSERT_EQ(SetBytes(k.h, "long", REG_SZ, longData), ERROR_SUCCESS);
    char valueName[200];
    BYTE data[200];
    DWORD valueNameSize = sizeof valueName, dataSize = sizeof data, type = 0;
    EXPECT_EQ(RegEnumValue(k.h, 4, valueName, &valueNameSize, nullptr, &type, data, &dataSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 300u);
    valueNameSize = sizeof valueName;
    dataSize = sizeof data;
    EXPECT_EQ(RegEnumValue(k.h, 0, valueName, &valueNameSize, nullptr, &type, data, &dataSize),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(valueName, valueNameSize), "a");
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(dataSize, 4u);
    valueNameSize = sizeof valueName;
    EXPECT_EQ(RegEnumValue(k.h, 5, valueName, &valueNameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    nameSize = sizeof valueName;
    EXPECT_EQ(RegEnumKeyEx(k.h, 6, valueName, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST(Registry, QueryInfoKeyCountsAndLongestNames) {
    nrvtest::TestMachine m;
    nrv::MakeMachineClockVirtual(1'000'000'000'000'000);  // 2001-09-09
    Key k, sub1, sub2;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Info", k), ERROR_SUCCESS);
    char cls[] = "Kind";
    ASSERT_EQ(RegCreateKeyEx(k.h, "Longest", 0, cls, 0, KEY_READ, nullptr, &sub1.h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(Create(k.h, "ab", sub2), ERROR_SUCCESS);
    nrv::AdvanceVirtualMicros(5'000'000);
    ASSERT_EQ(SetBytes(k.h, "name", REG_BINARY, std::string(33, '\1')), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(k.h, "longer name", 1), ERROR_SUCCESS);
    DWORD subkeys = 0, maxSubkey = 0, maxClass = 0, values = 0, maxValueName = 0, maxValue = 0;
    FILETIME written{};
    ASSERT_EQ(RegQueryInfoKey(k.h, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, &maxClass,
                              &values, &maxValueName, &maxValue, nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 2u);
    EXPECT_EQ(maxSubkey, 7u);
    EXPECT_EQ(maxClass, 4u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxValueName, 11u);
    EXPECT_EQ(maxValue, 33u);
    // 100-ns units since 1601 of the virtual clock when the values were written.
    std::uint64_t t = (std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
    EXPECT_EQ(t, (1'000'000'000'000'000ULL + 5'000'000) * 10 + 116444736000000000ULL);

    char className[8];
    DWORD classSize = sizeof className;
    ASSERT_EQ(RegQueryInfoKey(sub1.h, className, &classSize, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(className, classSize), "Kind");
    char subName[16], subClass[2];
    DWORD subNameSize = sizeof subName, subClassSize = sizeof subClass;
    EXPECT_EQ(
        RegEnumKeyEx(k.h, 1, subName, &subNameSize, nullptr, subClass, &subClassSize, nullptr),
        ERROR_MORE_DATA);
}

// Windows' limits on names and depth, and the value size this registry keeps: every one fails
// with ERROR_INVALID_PARAMETER and writes nothing. A size of 2^31 or more is refused before the
// data is read.
TEST(Registry, NamesSizesAndDepthAreHeldToTheRegistrysLimits) {
    nrvtest::TestMachine m;
    Key k;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Limits", k), ERROR_SUCCESS);
    const BYTE small[4] = {1, 2, 3, 4};
    for (DWORD huge : {0x80000000u, 0xFFFFFFFFu, 1024u * 1024 + 1}) {
        SCOPED_TRACE(huge);
        EXPECT_EQ(RegSetValueEx(k.h, "big", 0, REG_BINARY, small, huge), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(ReadBytes(k.h, "big"), "<missing>");
    }
    const std::string mebibyte(1024 * 1024, 'x');
    EXPECT_EQ(SetBytes(k.h, "big", REG_BINARY, mebibyte), ERROR_SUCCESS);
    EXPECT_EQ(ReadBytes(k.h, "big"), mebibyte);

    const std::string longestValueName(16383, 'v');
    EXPECT_EQ(SetDword(k.h, longestValueName.c_str(), 1), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(k.h, (longestValueName + "v").c_str(), 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, "Software\\Limits"), 2u);

    const std::string longestKeyName(255, 'k');
    Key made;
    EXPECT_EQ(Create(k.h, longestKeyName.c_str(), made), ERROR_SUCCESS);
    for (const std::string& path : {longestKeyName + "k", "new\\" + longestKeyName + "k"}) {
        Key refused;
        EXPECT_EQ(Create(k.h, path.c_str(), refused), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(refused.h, nullptr);
    }
    Key opened, notMade;
    EXPECT_EQ(Open(k.h, longestKeyName.c_str(), opened), ERROR_SUCCESS);
    EXPECT_EQ(Open(k.h, "new", notMade), ERROR_FILE_NOT_FOUND);

    // At most 32 keys made by one call, and 512 below the root.
    std::string levels;
    for (int i = 0; i < 33; ++i) {
        if (i) levels += '\\';
        levels += 'd';
    }
    Key deep;
    EXPECT_EQ(Create(k.h, levels.c_str(), deep), ERROR_INVALID_PARAMETER);
    levels.resize(levels.size() - 2);  // 32 levels
    Key at;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE", at), ERROR_SUCCESS);
    std::size_t depth = 1;
    while (depth + 32 <= 512) {
        Key next;
        ASSERT_EQ(Create(at.h, levels.c_str(), next), ERROR_SUCCESS) << depth;
        std::swap(at.h, next.h);
        depth += 32;
    }
    Key last;
    ASSERT_EQ(Create(at.h, std::string(levels, 0, 2 * (512 - depth) - 1).c_str(), last),
              ERROR_SUCCESS);  // the 512th level
    Key past;
    EXPECT_EQ(Create(last.h, "d", past), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SubkeyNames(last.h), std::vector<std::string>{});
}

TEST(Registry, DeleteKeyRefusesKeysWithSubkeysAndOldHandlesSeeTheDeletion) {
    nrvtest::TestMachine m;
    Key parent, child, again;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Tree\\Leaf", child), ERROR_SUCCESS);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Tree", parent, KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(child.h, "v", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Tree"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(parent.h, "leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(parent.h, "leaf"), ERROR_FILE_NOT_FOUND);

    // The old handle names the deleted key, also after a key of the same name is made again.
    ASSERT_EQ(Create(parent.h, "Leaf", again), ERROR_SUCCESS);
    DWORD size = 0;
    char name[16];
    DWORD nameSize = sizeof name;
    Key sub;
    EXPECT_EQ(RegQueryValueEx(child.h, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(child.h, "v", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyEx(child.h, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(Create(child.h, "sub", sub), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueEx(again.h, "v", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);

    // The roots, the hives and what the predefined keys stand for stay.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_USERS, ".DEFAULT\\Software"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_USERS, ".DEFAULT"), ERROR_ACCESS_DENIED);
}

// The hives and HKEY_CLASSES_ROOT's key are the system's: not even an administrator deletes them,
// by any call, and what lies below them stays.
TEST(Registry, HivesAndTheClassesKeyAreNotDeletedEvenByAnAdministrator) {
    nrvtest::TestMachine m;
    Key txt, hardware, software;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.txt", txt), ERROR_SUCCESS);
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "HARDWARE", hardware), ERROR_SUCCESS);
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", software, KEY_ALL_ACCESS), ERROR_SUCCESS);
    struct Refused {
        const char* what;
        std::function<LONG()> call;
    };
    const Refused refused[] = {
        {"tree SOFTWARE", [] { return RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE"); }},
        {"tree system", [] { return RegDeleteTree(HKEY_LOCAL_MACHINE, "system"); }},
        {"key HARDWARE", [] { return RegDeleteKey(HKEY_LOCAL_MACHINE, "HARDWARE"); }},
        {"tree Classes", [] { return RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"); }},
        {"tree Classes below SOFTWARE", [&] { return RegDeleteTree(software.h, "CLASSES"); }},
        {"tree under HKU", [] { return RegDeleteTree(HKEY_USERS, ".DEFAULT"); }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.call(), ERROR_ACCESS_DENIED);
    }
    for (const char* kept :
         {"SOFTWARE\\Classes\\.txt", "SYSTEM\\CurrentControlSet\\Services", "HARDWARE"}) {
        Key still;
        EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, kept, still), ERROR_SUCCESS) << kept;
    }
    // Below them, keys go as before.
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, ".txt"), ERROR_SUCCESS);
}

std::vector<std::string> EnumeratedValues(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[32];
        DWORD size = sizeof name;
        if (RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        names.push_back(name);
    }
}

// An enumeration goes on from where the last call on the same key stood, but never past what
// changed meanwhile: a value or subkey made or deleted, in this handle, another or another
// process, shows in the indexes that follow; two handles enumerate side by side.
TEST(Registry, EnumerationFollowsChangesMadeWhileItGoesOn) {
    nrvtest::TestMachine m;
    Key key, other;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Enum", key), ERROR_SUCCESS);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Enum", other, KEY_ALL_ACCESS), ERROR_SUCCESS);
    for (const char* v : {"a", "b", "c", "d"}) ASSERT_EQ(SetDword(key.h, v, 1), ERROR_SUCCESS);
    char name[32];
    DWORD size = sizeof name;
    auto at = [&](HKEY h, DWORD i) {
        size = sizeof name;
        return RegEnumValue(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS
                   ? std::string(name)
                   : std::string("(none)");
    };
    EXPECT_EQ(at(key.h, 0), "a");
    EXPECT_EQ(at(key.h, 1), "b");
    EXPECT_EQ(at(other.h, 0), "a");  // another handle's enumeration beside it
    EXPECT_EQ(at(key.h, 1), "b");    // the same index again
    ASSERT_EQ(RegDeleteValue(other.h, "a"), ERROR_SUCCESS);
    EXPECT_EQ(at(key.h, 2), "d") << "index 2 of b, c, d";
    EXPECT_EQ(m.Tool({"reg", "add", "HKCU\\Software\\Enum", "/v", "e", "/d", "x"}).exitCode, 0);
    EXPECT_EQ(at(key.h, 3), "e");
    EXPECT_EQ(at(key.h, 4), "(none)");
    EXPECT_EQ(EnumeratedValues(key.h), (std::vector<std::string>{"b", "c", "d", "e"}));

    for (const char* k : {"K1", "K3"}) {
        Key sub;
        ASSERT_EQ(Create(key.h, k, sub), ERROR_SUCCESS);
    }
    auto subkeyAt = [&](DWORD i) {
        size = sizeof name;
        return RegEnumKeyEx(key.h, i, name, &size, nullptr, nullptr, nullptr, nullptr) ==
                       ERROR_SUCCESS
                   ? std::string(name)
                   : std::string("(none)");
    };
    EXPECT_EQ(subkeyAt(0), "K1");
    Key k2;
    ASSERT_EQ(Create(key.h, "K2", k2), ERROR_SUCCESS);
    EXPECT_EQ(subkeyAt(1), "K2");
    EXPECT_EQ(subkeyAt(2), "K3");
    EXPECT_EQ(subkeyAt(3), "(none)");
}

TEST(Registry, OrdinaryUserReadsMachineKeysAndWritesOnlyHisOwn) {
    nrvtest::TestMachine m({"--no-admin", "--user", "ana"});
    struct Denied {
        const char* what;
        std::function<LONG()> call;
    };
    Key held;
    const Denied denied[] = {
        {"open for all access",
         [&] { return Open(HKEY_LOCAL_MACHINE, "SOFTWARE", held, KEY_ALL_ACCESS); }},
        {"open for writing", [&] { return Open(HKEY_LOCAL_MACHINE, "SOFTWARE", held, KEY_WRITE); }},
        {"open to set values",
         [&] { return Open(HKEY_LOCAL_MACHINE, "SOFTWARE", held, KEY_SET_VALUE); }},
        {"create", [&] { return Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", held, KEY_READ); }},
        {"create existing for writing",
         [&] { return Create(HKEY_LOCAL_MACHINE, "SOFTWARE", held); }},
        {"set value", [&] { return SetDword(HKEY_LOCAL_MACHINE, "x", 1); }},
        {"delete value", [&] { return RegDeleteValue(HKEY_LOCAL_MACHINE, "x"); }},
        {"delete key", [&] { return RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"); }},
        {"create in the default hive",
         [&] { return Create(HKEY_USERS, ".DEFAULT\\Software\\x", held); }},
    };
    for (const auto& d : denied) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(d.call(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(held.h, nullptr);
    }
    Key software;
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE", software, KEY_READ, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_FALSE(SubkeyNames(software.h).empty());
    EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
              2u);

    // The user's own hive, by either name.
    Key mine, viaUsers;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Mine", mine), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(mine.h, "x", 1), ERROR_SUCCESS);
    ASSERT_EQ(Create(HKEY_USERS, "ANA\\Software\\Mine", viaUsers), ERROR_SUCCESS);
    EXPECT_EQ(ReadBytes(viaUsers.h, "x"), std::string("\1\0\0\0", 4));
    EXPECT_EQ(RegDeleteValue(viaUsers.h, "x"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Mine"), ERROR_SUCCESS);

    // A handle has the rights it was opened with, whoever holds it.
    Key readOnly, queryOnly;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\ReadOnly", readOnly, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(readOnly.h, "x", 1), ERROR_ACCESS_DENIED);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software", queryOnly, KEY_QUERY_VALUE), ERROR_SUCCESS);
    char name[16];
    DWORD size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(queryOnly.h, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    Key below;
    EXPECT_EQ(Create(queryOnly.h, "New", below), ERROR_ACCESS_DENIED);

    // A service runs as LocalSystem: it writes the machine's keys, and its HKEY_CURRENT_USER is
    // the default hive.
    setenv(nrv::kIdentityEnv, "LocalSystem", 1);
    Key service, defaultHive;
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ByService", service), ERROR_SUCCESS);
    EXPECT_EQ(Create(HKEY_CURRENT_USER, "Software\\Service", defaultHive), ERROR_SUCCESS);
    unsetenv(nrv::kIdentityEnv);
    Key seen;
    EXPECT_EQ(Open(HKEY_USERS, ".DEFAULT\\Software\\Service", seen), ERROR_SUCCESS);
}

TEST(Registry, OnWindows95And98EveryUserChangesTheWholeRegistry) {
    for (const char* platform : {"win95", "win98"}) {
        SCOPED_TRACE(platform);
        nrvtest::TestMachine m({"--platform", platform, "--no-admin", "--user", "ana"});
        Key all, created, other;
        ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", all, KEY_ALL_ACCESS), ERROR_SUCCESS);
        EXPECT_EQ(SetDword(all.h, "x", 1), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValue(all.h, "x"), ERROR_SUCCESS);
        ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\New\\Below", created), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\New\\Below"), ERROR_SUCCESS);
        EXPECT_EQ(Create(HKEY_USERS, ".DEFAULT\\Software\\x", other), ERROR_SUCCESS);
        nrv::RegistryChanges changes;
        changes.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Batch", {"b", REG_DWORD, {1, 0, 0, 0}});
        EXPECT_EQ(
            nrv::ApplyRegistryChanges(changes, nrv::Machine::Current().CurrentIdentity(), nullptr),
            ERROR_SUCCESS);
    }
}

TEST(Registry, FreshInstallationHasTheKeysOfItsKind) {
    struct Case {
        const char* platform;
        const char* path;
        const char* name;  // a value to read, or null for the key alone
        std::string data;  // the value's text, or "" when the key must be missing
    };
    const Case cases[] = {
        {"nt4", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion", "4.0"},
        {"nt351", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion", "3.51"},
        {"win2000", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot", "C:\\WINNT"},
        {"nt4", "SYSTEM\\CurrentControlSet\\Services\\EventLog\\System", nullptr, "key"},
        {"nt4", "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application", nullptr, "key"},
        {"nt4", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", nullptr, "key"},
        {"win95", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "VersionNumber", "4.00.950"},
        {"win98", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "SystemRoot", "C:\\WINDOWS"},
        {"win95", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", nullptr, ""},
        {"win95", "SYSTEM\\CurrentControlSet\\Services\\EventLog", nullptr, ""},
        {"win98", "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName", "ComputerName",
         "NRVPC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.path);
        nrvtest::TestMachine m({"--platform", c.platform});
        Key k;
        LONG r = Open(HKEY_LOCAL_MACHINE, c.path, k);
        if (c.data.empty()) {
            EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
            continue;
        }
        ASSERT_EQ(r, ERROR_SUCCESS);
        if (c.name) {
            EXPECT_EQ(ReadBytes(k.h, c.name), c.data + '\0');
        } else {
            EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, c.path), 0u);
        }
        Key software;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software", software), ERROR_SUCCESS);
    }
}

// The value writer `writer` makes for its `index`th write: "w1-7".
std::string WriterValueName(int writer, int index) {
    std::string name = "w";
    name += std::to_string(writer);
    name += '-';
    name += std::to_string(index);
    return name;
}

TEST(Registry, ConcurrentWritersFromSeveralProcessesLoseNothing) {
    nrvtest::TestMachine m;
    constexpr int kWriters = 4, kValues = 150;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        children.push_back(StartChild([w] {
            for (int i = 0; i < kValues; ++i) {
                Key k;
                if (Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", k) != ERROR_SUCCESS)
                    return false;
                const std::string name = WriterValueName(w, i);
                if (SetDword(k.h, name.c_str(), static_cast<DWORD>(w * 1000 + i)) != ERROR_SUCCESS)
                    return false;
                // Each also rewrites one value all of them share.
                if (SetDword(k.h, "last", static_cast<DWORD>(w)) != ERROR_SUCCESS) return false;
            }
            return true;
        }));
    }
    for (pid_t pid : children) EXPECT_EQ(WaitForExit(pid), 0);
    Key k;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", k), ERROR_SUCCESS);
    EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared"), kWriters * kValues + 1u);
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValues; ++i) {
            const std::string name = WriterValueName(w, i);
            DWORD v = static_cast<DWORD>(w * 1000 + i);
            ASSERT_EQ(ReadBytes(k.h, name.c_str()), std::string(reinterpret_cast<char*>(&v), 4))
                << name;
        }
    }
}

TEST(Registry, WriterKilledMidWriteLeavesTheRegistryWhole) {
    nrvtest::TestMachine m;
    // Each round writes the same value into two keys in one transaction, with a large blob, so
    // the kill lands inside a write: afterwards both keys hold exactly the same rounds.
    pid_t writer = StartChild([] {
        for (int i = 0;; ++i) {
            nrv::RegistryChanges changes;
            std::string round = std::to_string(i);
            std::vector<BYTE> blob(16384, static_cast<BYTE>(i));
            changes.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\First", {round, REG_BINARY, blob});
            changes.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Second", {round, REG_BINARY, blob});
            if (nrv::ApplyRegistryChanges(changes, nrv::Machine::Current().CurrentIdentity()) !=
                ERROR_SUCCESS)
                return false;
        }
    });
    ASSERT_TRUE(
        nrvtest::WaitUntil([] { return ValueCount(HKEY_LOCAL_MACHINE, "SOFTWARE\\Second") >= 40; },
                           std::chrono::minutes(1)));
    kill(writer, SIGKILL);
    EXPECT_EQ(WaitForExit(writer), 128 + SIGKILL);

    EXPECT_EQ(nrvtest::IntegrityCheck(m.Root() / "registry.db"), "ok");

    Key first, second;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\First", first), ERROR_SUCCESS);
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Second", second), ERROR_SUCCESS);
    std::vector<std::string> rounds = ValueNames(first.h);
    EXPECT_EQ(ValueNames(second.h), rounds);
    ASSERT_GE(rounds.size(), 40u);
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        ASSERT_EQ(rounds[i], std::to_string(i));
        ASSERT_EQ(ReadBytes(first.h, rounds[i].c_str()), std::string(16384, static_cast<char>(i)));
    }
    // And it takes writes again.
    Key writable;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\First", writable, KEY_ALL_ACCESS), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(writable.h, "after", 1), ERROR_SUCCESS);
}

TEST(Registry, DamagedDatabaseIsReportedAndKept) {
    nrvtest::TestMachine m;
    auto path = m.Root() / "registry.db";
    std::filesystem::remove(m.Root() / "registry.db-wal");
    std::filesystem::remove(m.Root() / "registry.db-shm");
    std::string garbage(8192, 'x');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << garbage;
    Key k;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", k), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "x", 1), ERROR_REGISTRY_CORRUPT);
    std::vector<nrv::RegistryKeyContents> tree;
    EXPECT_EQ(nrv::ReadRegistryTree(HKEY_LOCAL_MACHINE, "", true, tree), ERROR_REGISTRY_CORRUPT);
    std::ifstream in(path, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, garbage);
}

TEST(RegistryTree, ChangesApplyWholeOrNotAtAll) {
    nrvtest::TestMachine m({"--no-admin"});
    nrv::Identity user = nrv::Machine::Current().CurrentIdentity();
    nrv::RegistryChanges changes;
    changes.SetValue(HKEY_CURRENT_USER, "Software\\Batch", {"a", REG_SZ, {'x', 0}});
    changes.CreateKey(HKEY_CURRENT_USER, "Software\\Batch\\Sub");
    changes.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Batch", {"b", REG_DWORD, {1, 0, 0, 0}});
    std::size_t failed = 99;
    EXPECT_EQ(nrv::ApplyRegistryChanges(changes, user, &failed), ERROR_ACCESS_DENIED);
    EXPECT_EQ(failed, 2u);
    Key k;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Batch", k), ERROR_FILE_NOT_FOUND);

    nrv::RegistryChanges mine;
    mine.SetValue(HKEY_CURRENT_USER, "Software\\Batch", {"a", REG_SZ, {'x', 0}});
    mine.SetValue(HKEY_CURRENT_USER, "Software\\Batch\\Sub", {"", REG_BINARY, {}});
    mine.DeleteValue(HKEY_CURRENT_USER, "Software\\Batch", "missing", false);
    ASSERT_EQ(nrv::ApplyRegistryChanges(mine, user), ERROR_SUCCESS);
    std::vector<nrv::RegistryKeyContents> tree;
    ASSERT_EQ(nrv::ReadRegistryTree(HKEY_CURRENT_USER, "SOFTWARE\\batch", true, tree),
              ERROR_SUCCESS);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].path, "Software\\Batch");
    EXPECT_EQ(tree[0].subkeys, std::vector<std::string>{"Sub"});
    ASSERT_EQ(tree[0].values.size(), 1u);
    EXPECT_EQ(tree[0].values[0].data, (std::vector<BYTE>{'x', 0}));
    EXPECT_EQ(tree[1].path, "Software\\Batch\\Sub");

    nrv::RegistryChanges removal;
    removal.DeleteTree(HKEY_CURRENT_USER, "Software\\Batch", true);
    removal.DeleteTree(HKEY_CURRENT_USER, "Software\\Batch", true);
    EXPECT_EQ(nrv::ApplyRegistryChanges(removal, user, &failed), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Batch\\Sub", k), ERROR_SUCCESS);
}

}  // namespace
