// Transactions of the registry: their changes are seen through their own keys at once and by
// everyone else only after the commit, all together; a rollback, a closed handle or a killed
// process leaves the registry as it was; the rights are those of the plain registry calls.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/include/handles.h"
#include "platform/include/nrv/clock_driver.h"
#include "platform/include/registry.h"
#include "platform/include/transactions.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/child_process.h"
#include "tests/support/test_machine.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Shop";

struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
};

HANDLE NewTransaction(DWORD timeout = 0) {
    return CreateTransaction(nullptr, nullptr, 0, 0, 0, timeout, nullptr);
}

LONG CreateIn(HANDLE transaction, HKEY base, const char* path, Key& key,
              DWORD* disposition = nullptr) {
    return RegCreateKeyTransacted(base, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key.h, disposition, transaction, nullptr);
}

LONG SetText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
}

std::string Text(HKEY key, const char* name) {
    char data[64] = {};
    DWORD size = sizeof data - 1;
    if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS)
        return "<missing>";
    return data;
}

// The key's contents as "value=text" and "[subkey]" lines, in enumeration order; "<none>"
// when it does not open.
std::vector<std::string> Contents(HKEY root, const char* path) {
    Key key;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key.h) != ERROR_SUCCESS) return {"<none>"};
    std::vector<std::string> lines;
    char name[200], data[200];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name, dataSize = sizeof data;
        if (RegEnumValue(key.h, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                         &dataSize) != ERROR_SUCCESS)
            break;
        lines.push_back(std::string(name) + "=" + data);
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name;
        if (RegEnumKeyEx(key.h, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        lines.push_back("[" + std::string(name) + "]");
    }
    return lines;
}

// SOFTWARE\Shop with a value and the subkey Old holding one.
void SeedShop() {
    Key shop, old;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &shop.h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetText(shop.h, "name", "old"), ERROR_SUCCESS);
    ASSERT_EQ(
        RegCreateKeyEx(shop.h, "Old", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &old.h, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(SetText(old.h, "0", "a"), ERROR_SUCCESS);
}

const std::vector<std::string> kOldShop = {"name=old", "[Old]"};

// Replaces SOFTWARE\Shop by a key holding only the subkey New with one value, in TRANSACTION.
void RewriteShop(HANDLE transaction) {
    Key software, shop, fresh;
    ASSERT_EQ(CreateIn(transaction, HKEY_LOCAL_MACHINE, "SOFTWARE", software), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTree(software.h, "Shop"), ERROR_SUCCESS);
    ASSERT_EQ(CreateIn(transaction, software.h, "Shop\\New", fresh), ERROR_SUCCESS);
    ASSERT_EQ(SetText(fresh.h, "0", "b"), ERROR_SUCCESS);
}

TEST(RegistryTransactions, ChangesShowThroughTheirKeysAndElsewhereOnlyAfterTheCommit) {
    nrvtest::TestMachine m;
    SeedShop();
    HANDLE transaction = NewTransaction();
    ASSERT_NE(transaction, INVALID_HANDLE_VALUE);
    RewriteShop(transaction);

    // The transaction sees its own state...
    Key seen;
    DWORD disposition = 0;
    ASSERT_EQ(CreateIn(transaction, HKEY_LOCAL_MACHINE, kKey, seen, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));  // made again for New
    char name[200];
    DWORD size = sizeof name;
    ASSERT_EQ(RegEnumKeyEx(seen.h, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "New");
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(seen.h, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    Key gone;
    DWORD made = 0;
    ASSERT_EQ(CreateIn(transaction, HKEY_LOCAL_MACHINE, "SOFTWARE\\Shop\\Old", gone, &made),
              ERROR_SUCCESS);
    EXPECT_EQ(made, static_cast<DWORD>(REG_CREATED_NEW_KEY));  // the old one is gone
    ASSERT_EQ(RegDeleteTree(seen.h, "Old"), ERROR_SUCCESS);
    EXPECT_EQ(Text(seen.h, "name"), "<missing>");
    Key opened;
    EXPECT_EQ(RegOpenKeyTransacted(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shop\\Old", 0, KEY_READ,
                                   &opened.h, transaction, nullptr),
              ERROR_FILE_NOT_FOUND);
    // ...everyone else the registry as it was.
    EXPECT_EQ(Contents(HKEY_LOCAL_MACHINE, kKey), kOldShop);

    ASSERT_TRUE(CommitTransaction(transaction));
    EXPECT_EQ(Contents(HKEY_LOCAL_MACHINE, kKey), std::vector<std::string>{"[New]"});
    EXPECT_EQ(Contents(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shop\\New"), std::vector<std::string>{"0=b"});
    // It is over: its keys and the transaction itself take nothing more.
    EXPECT_FALSE(CommitTransaction(transaction));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TRANSACTION_NOT_ACTIVE));
    EXPECT_EQ(SetText(seen.h, "late", "x"), ERROR_TRANSACTION_NOT_ACTIVE);
    EXPECT_TRUE(CloseHandle(transaction));
}

TEST(RegistryTransactions, AKeyOfTwoNamesIsOneKeyInsideATransaction) {
    nrvtest::TestMachine m;
    HANDLE transaction = NewTransaction();
    Key classes, type;
    ASSERT_EQ(CreateIn(transaction, HKEY_CLASSES_ROOT, ".nrv", type), ERROR_SUCCESS);
    ASSERT_EQ(SetText(type.h, "", "NrvFile"), ERROR_SUCCESS);
    // The same key through HKEY_LOCAL_MACHINE, and its parent's subkeys, as the transaction has
    // them.
    Key same;
    DWORD disposition = 0;
    ASSERT_EQ(
        CreateIn(transaction, HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.nrv", same, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(Text(same.h, ""), "NrvFile");
    ASSERT_EQ(RegDeleteTree(same.h, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(Text(type.h, ""), "<missing>");
    ASSERT_TRUE(RollbackTransaction(transaction));
    EXPECT_EQ(Contents(HKEY_CLASSES_ROOT, ".nrv"), std::vector<std::string>{"<none>"});
    CloseHandle(transaction);
}

TEST(RegistryTransactions, RollbackClosingAndTheDeadlineLeaveTheRegistryAsItWas) {
    nrvtest::TestMachine m;
    nrv::MakeMachineClockVirtual(1000000);
    SeedShop();
    HANDLE rolledBack = NewTransaction();
    RewriteShop(rolledBack);
    EXPECT_TRUE(RollbackTransaction(rolledBack));
    EXPECT_FALSE(CommitTransaction(rolledBack));
    CloseHandle(rolledBack);

    HANDLE closed = NewTransaction();
    RewriteShop(closed);
    CloseHandle(closed);

    HANDLE late = NewTransaction(1000);
    RewriteShop(late);
    nrv::AdvanceClock(1000);
    EXPECT_FALSE(CommitTransaction(late));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TRANSACTION_NOT_ACTIVE));
    CloseHandle(late);
    EXPECT_EQ(Contents(HKEY_LOCAL_MACHINE, kKey), kOldShop);
    EXPECT_EQ(Contents(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shop\\Old"), std::vector<std::string>{"0=a"});
}

TEST(RegistryTransactions, AProcessKilledBeforeItsCommitChangesNothing) {
    nrvtest::TestMachine m;
    SeedShop();
    pid_t child = nrvtest::StartChild([] {
        HANDLE transaction = NewTransaction();
        RewriteShop(transaction);
        raise(SIGKILL);
        return true;
    });
    EXPECT_EQ(nrvtest::WaitForExit(child), 128 + SIGKILL);
    EXPECT_EQ(Contents(HKEY_LOCAL_MACHINE, kKey), kOldShop);
}

TEST(RegistryTransactions, ChangesNeedTheRightsThePlainCallsNeed) {
    nrvtest::TestMachine m({"--no-admin", "--user", "ana"});
    HANDLE transaction = NewTransaction();
    Key key;
    EXPECT_EQ(CreateIn(transaction, HKEY_LOCAL_MACHINE, "SOFTWARE\\Shop", key),
              ERROR_ACCESS_DENIED);
    Key software;
    ASSERT_EQ(RegOpenKeyTransacted(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software.h,
                                   transaction, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(SetText(software.h, "x", "y"), ERROR_ACCESS_DENIED);  // not opened to set values
    // The user's own hive is the user's.
    Key own;
    EXPECT_EQ(CreateIn(transaction, HKEY_CURRENT_USER, "Software\\Shop", own), ERROR_SUCCESS);
    EXPECT_EQ(SetText(own.h, "x", "y"), ERROR_SUCCESS);
    EXPECT_TRUE(CommitTransaction(transaction));
    CloseHandle(transaction);
    EXPECT_EQ(Contents(HKEY_CURRENT_USER, "Software\\Shop"), std::vector<std::string>{"x=y"});
    // A key of another transaction is no base for a key of this one.
    HANDLE other = NewTransaction();
    Key below;
    EXPECT_EQ(CreateIn(other, software.h, "Shop", below), ERROR_INVALID_HANDLE);
    CloseHandle(other);
}

TEST(RegistryTransactions, DeleteTreeOutsideATransaction) {
    nrvtest::TestMachine m;
    SeedShop();
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing"), ERROR_FILE_NOT_FOUND);
    Key shop;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &shop.h), ERROR_SUCCESS);
    // Without a subkey the key stays, empty.
    ASSERT_EQ(RegDeleteTree(shop.h, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(Contents(HKEY_LOCAL_MACHINE, kKey), std::vector<std::string>{});
    SeedShop();
    ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
    EXPECT_EQ(Contents(HKEY_LOCAL_MACHINE, kKey), std::vector<std::string>{"<none>"});
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, nullptr), ERROR_ACCESS_DENIED);
}

}  // namespace
