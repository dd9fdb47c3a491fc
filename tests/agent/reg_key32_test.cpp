// The registry key wrapper: writes only of absent values, enumeration, deleting a key tree.
#include "agent/config/reg_key32.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/agent/registry_values.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::MachineKeyExists;
using nrvtest::ReadMachineValue;
using nrvtest::StoredValue;
using nrvtest::WriteMachineValue;

constexpr const char* kBase = "SOFTWARE\\WrapperTest";

std::vector<BYTE> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(RegKey32, SetIfAbsentKeepsAnyExistingValueAndWritesMissingOrEmptyOnes) {
    nrvtest::TestMachine m;
    CRegKey32 key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kBase, 0), ERROR_SUCCESS);
    struct Case {
        const char* what;
        std::optional<StoredValue> before;
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty binary", StoredValue{REG_BINARY, {}}},
        {"dword", nrvtest::DwordValue(7)},
        {"string", StoredValue{REG_SZ, Bytes(std::string("abc", 4))}},
        {"one byte of binary", StoredValue{REG_BINARY, {9}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dwordName = "d" + std::to_string(n);
        const std::string textName = "s" + std::to_string(n++);
        if (c.before) {
            WriteMachineValue(kBase, dwordName, c.before->type, c.before->data);
            WriteMachineValue(kBase, textName, c.before->type, c.before->data);
        }
        const bool kept = c.before && !c.before->data.empty();
        EXPECT_TRUE(CRegKey32::SetDwordIfAbsent(key.GetHandle(), dwordName.c_str(), 0x01020304));
        EXPECT_EQ(ReadMachineValue(kBase, dwordName),
                  kept ? c.before : nrvtest::DwordValue(0x01020304));
        EXPECT_TRUE(CRegKey32::SetStringIfAbsent(key.GetHandle(), textName.c_str(), 2, "%x%", 4));
        EXPECT_EQ(ReadMachineValue(kBase, textName),
                  (kept ? c.before : StoredValue{REG_EXPAND_SZ, Bytes(std::string("%x%", 4))}));
    }
    EXPECT_TRUE(CRegKey32::SetStringIfAbsent(key.GetHandle(), "plain", 1, "ab", 3));
    EXPECT_EQ(ReadMachineValue(kBase, "plain"), (StoredValue{REG_SZ, Bytes(std::string("ab", 3))}));
}

TEST(RegKey32, WritesThatTheRegistryRefusesReportFalse) {
    nrvtest::TestMachine m;
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    EXPECT_FALSE(CRegKey32::SetDwordIfAbsent(readOnly, "x", 1));
    EXPECT_FALSE(CRegKey32::SetStringIfAbsent(readOnly, "y", 1, "a", 2));
    RegCloseKey(readOnly);
}

TEST(RegKey32, OpenCreatesTheKeyAndCloseWithoutAKeyReturnsZero) {
    nrvtest::TestMachine m;
    CRegKey32 key;
    EXPECT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_EQ(key.GetHandle(), nullptr);
    EXPECT_FALSE(CRegKey32::KeyExists(HKEY_LOCAL_MACHINE, kBase));
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kBase, 0), ERROR_SUCCESS);
    EXPECT_EQ(key.GetName(), kBase);
    EXPECT_TRUE(CRegKey32::KeyExists(HKEY_LOCAL_MACHINE, kBase));
    // Opening again closes the first handle; options other than 0 are the registry's to refuse.
    EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", 0x55), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key.GetHandle(), nullptr);
    EXPECT_EQ(key.GetName(), "SOFTWARE\\Other");
    EXPECT_EQ(key.Close(), ERROR_SUCCESS);
    EXPECT_EQ(key.Close(), ERROR_SUCCESS);
}

TEST(RegKey32, ReadsDwordsAndWritesStrings) {
    nrvtest::TestMachine m;
    CRegKey32 key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kBase, 0), ERROR_SUCCESS);
    WriteMachineValue(kBase, "four", REG_DWORD, {0x78, 0x56, 0x34, 0x12});
    WriteMachineValue(kBase, "eight", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8});
    DWORD value = 99;
    EXPECT_EQ(key.ReadDword("four", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0x12345678u);
    value = 99;
    EXPECT_EQ(key.ReadDword("eight", &value), ERROR_MORE_DATA);
    EXPECT_EQ(key.ReadDword("missing", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 99u);

    EXPECT_EQ(key.WriteString("text", "Ol\xE1"), ERROR_SUCCESS);
    EXPECT_EQ(ReadMachineValue(kBase, "text"),
              (StoredValue{REG_SZ, Bytes(std::string("Ol\xE1", 4))}));
}

TEST(RegKey32, EnumeratesSubkeysAndValuesAsTexts) {
    nrvtest::TestMachine m;
    WriteMachineValue(std::string(kBase) + "\\alpha", "", REG_SZ, Bytes(std::string("", 1)));
    WriteMachineValue(std::string(kBase) + "\\beta", "", REG_SZ, Bytes(std::string("", 1)));
    WriteMachineValue(kBase, "1", REG_SZ, Bytes(std::string("public", 7)));
    WriteMachineValue(kBase, "2", REG_BINARY, Bytes("raw"));  // no terminating zero
    WriteMachineValue(kBase, std::string(199, 'n'), REG_SZ, Bytes(std::string("x", 2)));
    WriteMachineValue(kBase, "big", REG_BINARY, std::vector<BYTE>(201, 'b'));
    CRegKey32 key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kBase, 0), ERROR_SUCCESS);

    std::string name = "unchanged", data = "unchanged";
    EXPECT_EQ(key.EnumSubkey(0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "alpha");
    EXPECT_EQ(key.EnumSubkey(1, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "beta");
    EXPECT_EQ(key.EnumSubkey(2, &name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(name, "beta");

    EXPECT_EQ(key.EnumValue(0, &name, &data), ERROR_SUCCESS);
    EXPECT_EQ(name, "1");
    EXPECT_EQ(data, "public");
    EXPECT_EQ(key.EnumValue(1, &name, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, "raw");
    EXPECT_EQ(key.EnumValue(2, &name, &data), ERROR_SUCCESS);
    EXPECT_EQ(name, std::string(199, 'n'));
    // Data beyond the 200-byte buffer is the registry's error, and nothing is set.
    name = data = "unchanged";
    EXPECT_EQ(key.EnumValue(3, &name, &data), ERROR_MORE_DATA);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(data, "unchanged");
    EXPECT_EQ(key.EnumValue(4, &name, &data), ERROR_NO_MORE_ITEMS);
}

TEST(RegKey32, DeleteKeyTreeRemovesThreeLevelsDepthFirst) {
    nrvtest::TestMachine m;
    const std::string root = std::string(kBase) + "\\Root";
    for (const char* leaf : {"\\A\\A1\\A1x", "\\A\\A1\\A1y", "\\A\\A2", "\\B", "\\C\\C1"})
        WriteMachineValue(root + leaf, "v", REG_DWORD, nrvtest::DwordValue(1).data);
    WriteMachineValue(root, "v", REG_DWORD, nrvtest::DwordValue(1).data);
    WriteMachineValue(std::string(kBase) + "\\Sibling", "v", REG_DWORD,
                      nrvtest::DwordValue(1).data);

    EXPECT_EQ(CRegKey32::DeleteKeyTree(HKEY_LOCAL_MACHINE, root.c_str()), ERROR_SUCCESS);
    EXPECT_FALSE(MachineKeyExists(root));
    EXPECT_TRUE(MachineKeyExists(std::string(kBase) + "\\Sibling"));
    EXPECT_EQ(nrvtest::MachineSubkeyNames(kBase), std::vector<std::string>{"Sibling"});
}

TEST(RegKey32, DeleteKeyTreeOfAMissingKeyReturnsTheOpenErrorAndDeletesNothing) {
    nrvtest::TestMachine m;
    WriteMachineValue(std::string(kBase) + "\\Kept", "v", REG_DWORD, nrvtest::DwordValue(1).data);
    EXPECT_EQ(CRegKey32::DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\WrapperTest\\Missing"),
              ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(MachineKeyExists(std::string(kBase) + "\\Kept"));
}

TEST(RegKey32, AnOrdinaryUserNeitherFindsNorDeletesMachineKeys) {
    nrvtest::TestMachine m({"--no-admin"});
    // KEY_ALL_ACCESS is refused under HKEY_LOCAL_MACHINE, so the key counts as absent.
    EXPECT_FALSE(CRegKey32::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE"));
    EXPECT_EQ(CRegKey32::DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"),
              ERROR_ACCESS_DENIED);
    EXPECT_TRUE(MachineKeyExists("SOFTWARE\\Classes"));
    HKEY created = nullptr;
    EXPECT_FALSE(CRegKey32::CreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", &created));
    EXPECT_TRUE(CRegKey32::CreateKey(HKEY_CURRENT_USER, "Software\\New", &created));
    RegCloseKey(created);
}

}  // namespace
