// The registry keeps names and string data in Unicode: the wide functions pass UTF-16 through,
// the ANSI ones convert through Windows-1252 with the sizes Windows gives, and a registry stored
// in the older Windows-1252 form is converted when it is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/case_fold.h"
#include "platform/base/codepage.h"
#include "platform/include/registry.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_db.h"
#include "platform/machine/registry_tree.h"
#include "tests/support/test_machine.h"

namespace {

using namespace std::literals;

struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
};

std::string Bytes(std::u16string_view units) {
    std::vector<unsigned char> bytes = nrv::Utf16LeBytes(units);
    return std::string(bytes.begin(), bytes.end());
}

const BYTE* Data(const std::string& bytes) {
    return reinterpret_cast<const BYTE*>(bytes.data());
}

// What a query answers: its code, the size it reports and the bytes it wrote into a buffer of
// `room` bytes that was filled with 0xEE before.
struct Answer {
    LONG code;
    DWORD size;
    std::string buffer;
    bool operator==(const Answer&) const = default;
};

template <class Query>
Answer Ask(DWORD room, Query&& query) {
    std::string buffer(room, '\xEE');
    DWORD size = room;
    LONG code = query(reinterpret_cast<BYTE*>(buffer.data()), &size);
    return {code, size, buffer};
}

Answer QueryAnsi(HKEY key, DWORD room) {
    return Ask(room, [&](BYTE* data, DWORD* size) {
        return RegQueryValueEx(key, "v", nullptr, nullptr, data, size);
    });
}

Answer QueryWide(HKEY key, DWORD room) {
    return Ask(room, [&](BYTE* data, DWORD* size) {
        return RegQueryValueExW(key, u"v", nullptr, nullptr, data, size);
    });
}

std::string Filled(std::string bytes, std::size_t room) {
    bytes.resize(room, '\xEE');
    return bytes;
}

TEST(RegistryUnicode, AnsiAndWideFormsConvertAndReportSizesAsWindowsDoes) {
    nrvtest::TestMachine m;
    Key k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Forms", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k.h, nullptr),
              ERROR_SUCCESS);
    const std::u16string smiley = u"\U0001F600";  // two UTF-16 units
    struct Case {
        const char* what;
        bool wide;  // written with RegSetValueExW, else RegSetValueEx
        DWORD type;
        std::string data;   // as written
        std::string ansi;   // what RegQueryValueEx gives (its size is this one's)
        std::string utf16;  // what RegQueryValueExW gives
    };
    const Case cases[] = {
        {"wide text past the code page", true, REG_SZ, Bytes(u"Ω€ő" + smiley + u'\0'),
         std::string("?\x80???\0", 6), Bytes(u"Ω€ő" + smiley + u'\0')},
        {"ANSI text", false, REG_SZ, std::string("Ol\xe1 \x80\0", 6),
         std::string("Ol\xe1 \x80\0", 6), Bytes(u"Olá €\0"sv)},
        {"ANSI text without its zero", false, REG_SZ, "abc", "abc", Bytes(u"abc"sv)},
        {"an odd byte of wide text", true, REG_SZ, Bytes(u"Ж"sv).substr(0, 1) + "\x04\x41", "?",
         std::string("\x16\x04\x41", 3)},
        {"wide expandable", true, REG_EXPAND_SZ, Bytes(u"%Путь%\0"sv), std::string("%????%\0", 7),
         Bytes(u"%Путь%\0"sv)},
        {"wide list", true, REG_MULTI_SZ, Bytes(std::u16string(u"Ж\0x\0\0"sv)),
         std::string("?\0x\0\0", 5), Bytes(std::u16string(u"Ж\0x\0\0"sv))},
        {"ANSI list", false, REG_MULTI_SZ, std::string("\xe9\0\0", 3), std::string("\xe9\0\0", 3),
         Bytes(std::u16string(u"é\0\0"sv))},
        {"binary stays bytes", true, REG_BINARY, "\x01\xff", "\x01\xff", "\x01\xff"},
        {"a DWORD", false, REG_DWORD, std::string("\x2a\0\0\0", 4), std::string("\x2a\0\0\0", 4),
         std::string("\x2a\0\0\0", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto size = static_cast<DWORD>(c.data.size());
        ASSERT_EQ(c.wide ? RegSetValueExW(k.h, u"v", 0, c.type, Data(c.data), size)
                         : RegSetValueEx(k.h, "v", 0, c.type, Data(c.data), size),
                  ERROR_SUCCESS);
        const auto ansiSize = static_cast<DWORD>(c.ansi.size());
        const auto wideSize = static_cast<DWORD>(c.utf16.size());
        // The size alone, the data in a buffer that just holds it, and a buffer one byte short,
        // which is left as it was.
        DWORD type = 0, asked = 0;
        EXPECT_EQ(RegQueryValueEx(k.h, "v", nullptr, &type, nullptr, &asked), ERROR_SUCCESS);
        EXPECT_EQ(asked, ansiSize);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(RegQueryValueExW(k.h, u"v", nullptr, &type, nullptr, &asked), ERROR_SUCCESS);
        EXPECT_EQ(asked, wideSize);
        EXPECT_EQ(QueryAnsi(k.h, ansiSize), (Answer{ERROR_SUCCESS, ansiSize, c.ansi}));
        EXPECT_EQ(QueryWide(k.h, wideSize), (Answer{ERROR_SUCCESS, wideSize, c.utf16}));
        EXPECT_EQ(QueryAnsi(k.h, ansiSize - 1),
                  (Answer{ERROR_MORE_DATA, ansiSize, std::string(ansiSize - 1, '\xEE')}));
        EXPECT_EQ(QueryWide(k.h, wideSize - 1),
                  (Answer{ERROR_MORE_DATA, wideSize, std::string(wideSize - 1, '\xEE')}));
        // The enumeration gives the same data and sizes.
        char name[8];
        DWORD nameLength = sizeof name, enumerated = 0;
        EXPECT_EQ(RegEnumValue(k.h, 0, name, &nameLength, nullptr, nullptr, nullptr, &enumerated),
                  ERROR_SUCCESS);
        EXPECT_EQ(enumerated, ansiSize);
        WCHAR wideName[8];
        nameLength = 8;
        EXPECT_EQ(
            RegEnumValueW(k.h, 0, wideName, &nameLength, nullptr, nullptr, nullptr, &enumerated),
            ERROR_SUCCESS);
        EXPECT_EQ(enumerated, wideSize);
    }

    // A string written without its terminating zero gets one where the buffer has room; the
    // size stays the data's.
    ASSERT_EQ(RegSetValueEx(k.h, "v", 0, REG_SZ, Data("abc"), 3), ERROR_SUCCESS);
    EXPECT_EQ(QueryAnsi(k.h, 6), (Answer{ERROR_SUCCESS, 3, Filled(std::string("abc\0", 4), 6)}));
    EXPECT_EQ(QueryWide(k.h, 9), (Answer{ERROR_SUCCESS, 6, Filled(Bytes(u"abc\0"sv), 9)}));
    ASSERT_EQ(RegSetValueEx(k.h, "v", 0, REG_BINARY, Data("abc"), 3), ERROR_SUCCESS);
    EXPECT_EQ(QueryAnsi(k.h, 6), (Answer{ERROR_SUCCESS, 3, Filled("abc", 6)}));
}

TEST(RegistryUnicode, NamesKeepUnicodeAndFoldAsNtFoldsThem) {
    nrvtest::TestMachine m;
    Key k, again, ansi;
    const std::u16string smiley = u"\U0001F600";
    const std::u16string name = u"Ωмега ő \U0001F600";
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (u"Software\\" + name).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &k.h, nullptr),
              ERROR_SUCCESS);
    // Greek, Cyrillic and Latin letters in another case name the same key.
    EXPECT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\ωМЕГА Ő \U0001F600", 0, KEY_READ, &again.h),
        ERROR_SUCCESS);
    // The ANSI form names it through the code page: "?" is a character of its own.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\?????? ? ??", 0, KEY_READ, &ansi.h),
              ERROR_FILE_NOT_FOUND);

    Key software;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &software.h),
              ERROR_SUCCESS);
    // The wide name counts UTF-16 units (10 here) and needs room for its zero.
    WCHAR wide[16];
    DWORD length = 10;
    EXPECT_EQ(RegEnumKeyExW(software.h, 0, wide, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    length = 11;
    ASSERT_EQ(RegEnumKeyExW(software.h, 0, wide, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(wide, length), name);
    char narrow[16];
    length = sizeof narrow;
    ASSERT_EQ(RegEnumKeyEx(software.h, 0, narrow, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(narrow, length), "????? ? ??");

    // Values: a name written in ANSI is found by its wide form in another case, and back.
    ASSERT_EQ(RegSetValueEx(k.h, "Pre\xe7o \x80", 0, REG_SZ, Data(std::string("1\0", 2)), 2),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k.h, u"Жёлтый", 0, REG_SZ, Data(Bytes(u"2\0"sv)), 4), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(k.h, u"PREÇO €", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegQueryValueExW(k.h, u"ЖЁЛТЫЙ", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(k.h, "pre\xc7o \x80", nullptr, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    length = 16;
    ASSERT_EQ(RegEnumValueW(k.h, 0, wide, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(wide, length), u"Preço €");
    length = sizeof narrow;
    ASSERT_EQ(RegEnumValue(k.h, 1, narrow, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(narrow, length), "??????");

    // The longest names in characters (UTF-16 units) and the longest data in bytes as kept.
    DWORD longestSubkey = 0, longestName = 0, longestData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(software.h, nullptr, nullptr, nullptr, nullptr, &longestSubkey,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(longestSubkey, 10u);
    ASSERT_EQ(RegQueryInfoKey(k.h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &longestName, &longestData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(longestName, 7u);
    EXPECT_EQ(longestData, 4u);

    // A key's name is held to 255 units: 127 supplementary characters and one more unit fit.
    std::u16string longest;
    for (int i = 0; i < 127; ++i) longest += smiley;
    Key fits, past;
    EXPECT_EQ(RegCreateKeyExW(k.h, (longest + u"x").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &fits.h, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKeyExW(k.h, (longest + u"xy").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &past.h, nullptr),
              ERROR_INVALID_PARAMETER);
}

// The registry as the layer before kept it: names and string data in Windows-1252, and no form
// number (PRAGMA user_version 0).
constexpr const char* kOlderRegistry = R"sql(
CREATE TABLE reg_keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  class TEXT NOT NULL DEFAULT '',
  written INTEGER NOT NULL,
  UNIQUE(parent, fold));
CREATE TABLE reg_values(
  key INTEGER NOT NULL,
  fold TEXT NOT NULL,
  seq INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, fold)) WITHOUT ROWID;
CREATE INDEX reg_values_order ON reg_values(key, seq);
CREATE TABLE reg_generation(id INTEGER PRIMARY KEY CHECK(id = 1), n INTEGER NOT NULL);
INSERT INTO reg_generation(id, n) VALUES(1, 7);
INSERT INTO reg_keys(id, parent, name, fold, written) VALUES
  (1, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE', 0),
  (2, 0, 'HKEY_USERS', 'HKEY_USERS', 0);
)sql";

// A name's folded form in the older registry: upper case in Windows-1252, then UTF-8.
std::string OlderFold(const std::string& cp1252) {
    return nrv::Cp1252ToUtf8(nrv::FoldCase(cp1252));
}

TEST(RegistryUnicode, ARegistryOfTheOlderFormIsConvertedWhenOpenedAndKeepsEverything) {
    nrvtest::TestMachine m;
    for (const char* file : {"registry.db", "registry.db-wal", "registry.db-shm"})
        std::filesystem::remove(m.Root() / file);
    {
        nrv::SqlDatabase old((m.Root() / "registry.db").string());
        old.Exec(kOlderRegistry);
        // HKEY_USERS\<user>\Software\Configuração, its names in Windows-1252 bytes.
        auto key = old.Prepare(
            "INSERT INTO reg_keys(id, parent, name, fold, class, written) VALUES(?, ?, ?, ?, ?, "
            "0)");
        const std::string user = nrv::Machine::Current().Settings().user;
        const std::string keys[][2] = {
            {user, ""}, {"Software", ""}, {"Configura\xe7\xe3o", "Cl\xe1sse"}};
        for (std::int64_t i = 0; i < 3; ++i) {
            key->Reset();
            key->Bind(1, i + 3).Bind(2, i == 0 ? std::int64_t{2} : i + 2);
            key->Bind(3, keys[i][0]).Bind(4, OlderFold(keys[i][0])).Bind(5, keys[i][1]);
            key->Step();
        }
        struct OldValue {
            const char* name;
            DWORD type;
            std::string data;
        };
        const OldValue values[] = {
            {"Pre\xe7o", REG_SZ, std::string("\x80 5\0", 4)},
            {"Lista", REG_MULTI_SZ, std::string("a\0\xe9\0\0", 5)},
            {"Dados", REG_BINARY, "\xe9\x80"},
            {"Contagem", REG_DWORD, std::string("\x2a\0\0\0", 4)},
        };
        auto value = old.Prepare(
            "INSERT INTO reg_values(key, fold, seq, name, type, data) VALUES(5, ?, ?, ?, ?, ?)");
        std::int64_t seq = 0;
        for (const auto& v : values) {
            value->Reset();
            value->Bind(1, OlderFold(v.name));
            value->Bind(2, ++seq).Bind(3, std::string(v.name)).Bind(4, std::int64_t{v.type});
            value->BindBlob(5, v.data.data(), v.data.size());
            value->Step();
        }
    }

    // The ANSI functions see what they saw before; the wide ones see Unicode.
    Key k;
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_CURRENT_USER, "software\\CONFIGURA\xc7\xc3O", 0, KEY_ALL_ACCESS, &k.h),
        ERROR_SUCCESS);
    auto ansi = [&](const char* name) {
        std::string data(16, '\0');
        DWORD size = 16;
        EXPECT_EQ(RegQueryValueEx(k.h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                                  &size),
                  ERROR_SUCCESS)
            << name;
        return data.substr(0, size);
    };
    EXPECT_EQ(ansi("pre\xc7o"), std::string("\x80 5\0", 4));
    EXPECT_EQ(ansi("Lista"), std::string("a\0\xe9\0\0", 5));
    EXPECT_EQ(ansi("Dados"), "\xe9\x80");
    EXPECT_EQ(ansi("Contagem"), std::string("\x2a\0\0\0", 4));
    auto wide = [&](const char16_t* name) {
        std::string data(32, '\0');
        DWORD size = 32;
        EXPECT_EQ(RegQueryValueExW(k.h, name, nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(data.data()), &size),
                  ERROR_SUCCESS);
        return data.substr(0, size);
    };
    EXPECT_EQ(wide(u"PREÇO"), Bytes(u"€ 5\0"sv));
    EXPECT_EQ(wide(u"Lista"), Bytes(std::u16string(u"a\0é\0\0"sv)));
    EXPECT_EQ(wide(u"Dados"), "\xe9\x80");
    WCHAR className[16];
    DWORD classLength = 16;
    ASSERT_EQ(RegQueryInfoKeyW(k.h, className, &classLength, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(className, classLength), u"Clásse");

    // Converted once: another process opening it after reads the same, and a new value sits
    // beside the old ones in their order.
    auto query = m.Tool({"reg", "query", "HKCU\\Software\\Configuração"});
    ASSERT_EQ(query.exitCode, 0) << query.err;
    EXPECT_EQ(query.out,
              "\nHKEY_CURRENT_USER\\Software\\Configuração\n"
              "    Preço    REG_SZ    € 5\n"
              "    Lista    REG_MULTI_SZ    a\\0é\n"
              "    Dados    REG_BINARY    E980\n"
              "    Contagem    REG_DWORD    0x2a\n");
    nrv::SqlDatabase check((m.Root() / "registry.db").string());
    auto form = check.Prepare("PRAGMA user_version");
    ASSERT_TRUE(form->Step());
    EXPECT_EQ(form->Int(0), 1);
}

}  // namespace
