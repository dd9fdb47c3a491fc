#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/machine/registry_tree.h"
#include "tests/support/test_machine.h"

namespace {

using nrv::RegistryValue;

std::vector<BYTE> Bytes(const std::string& s) {
    return std::vector<BYTE>(s.begin(), s.end());
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The tree below a key of the selected machine, as one comparable text: every key, value, type
// and byte.
std::string Dump(HKEY root, const std::string& path) {
    std::vector<nrv::RegistryKeyContents> keys;
    if (nrv::ReadRegistryTree(root, path, true, keys) != ERROR_SUCCESS) return "<missing>";
    std::ostringstream out;
    for (const auto& k : keys) {
        out << "[" << k.path << "]\n";
        for (const auto& v : k.values) {
            out << v.name << " type " << v.type << ":";
            for (BYTE b : v.data) out << ' ' << static_cast<int>(b);
            out << "\n";
        }
    }
    return out.str();
}

// The value as the registry holds it, or type 999 when it is missing.
RegistryValue Value(HKEY root, const std::string& path, const std::string& name) {
    std::vector<nrv::RegistryKeyContents> keys;
    if (nrv::ReadRegistryTree(root, path, false, keys) == ERROR_SUCCESS)
        for (const auto& v : keys[0].values)
            if (v.name == name) return v;
    return {name, 999, {}};
}

TEST(RegTool, ExportThenImportIntoAFreshMachineGivesTheSameTree) {
    nrvtest::TestMachine source;
    nrv::RegistryChanges changes;
    const char* key = "Software\\Export \"Q\" \xc7";
    std::string longBinary;
    for (int i = 0; i < 300; ++i) longBinary += static_cast<char>(i);
    const RegistryValue values[] = {
        {"", REG_SZ, Bytes(std::string("default\0", 8))},
        {"plain", REG_SZ, Bytes(std::string("C:\\WINNT \"quoted\" \xe7\xe3o \x80\0", 24))},
        {"no zero", REG_SZ, Bytes("abc")},
        {"inner zero", REG_SZ, Bytes(std::string("a\0b\0", 4))},
        {"line\\break \"name\"", REG_SZ, Bytes(std::string("one\r\ntwo\0", 9))},
        {"expand", REG_EXPAND_SZ, Bytes(std::string("%SystemRoot%\\System32\\NrvEvnt.Dll\0", 34))},
        {"multi", REG_MULTI_SZ, Bytes(std::string("a\0\xe9t\xe9\0\0", 7))},
        {"dword", REG_DWORD, {0x2a, 0, 0, 0x80}},
        {"short dword", REG_DWORD, {1, 2}},
        {"binary", REG_BINARY, Bytes(longBinary)},
        {"empty", REG_BINARY, {}},
        {"none", REG_NONE, {7}},
        {"qword", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& v : values) changes.SetValue(HKEY_CURRENT_USER, key, v);
    changes.CreateKey(HKEY_CURRENT_USER, std::string(key) + "\\Empty\\Deeper");
    changes.SetValue(HKEY_CURRENT_USER, std::string(key) + "\\b", {"x", REG_DWORD, {1, 0, 0, 0}});
    ASSERT_EQ(nrv::ApplyRegistryChanges(changes, nrv::Machine::Current().CurrentIdentity()),
              ERROR_SUCCESS);
    std::string before = Dump(HKEY_CURRENT_USER, "Software");

    auto file = source.Root().parent_path() / "export.reg";
    auto exported = source.Tool({"reg", "export", "HKCU\\Software", file.string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::string text = ReadFile(file);
    EXPECT_EQ(
        text.rfind("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n",
                   0),
        0u);
    EXPECT_NE(text.find("\"dword\"=dword:8000002a\r\n"), std::string::npos);
    EXPECT_NE(
        text.find(nrv::Cp1252ToUtf8("\"plain\"=\"C:\\\\WINNT \\\"quoted\\\" \xe7\xe3o \x80\"\r\n")),
        std::string::npos);
    EXPECT_NE(text.find("\"multi\"=hex(7):61,00,00,00,e9,00,74,00,e9,00,00,00,00,00\r\n"),
              std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();

    nrvtest::TestMachine target;
    auto imported = target.Tool({"reg", "import", file.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    target.Select();
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software"), before);
}

TEST(RegTool, ImportsRegedit4AndUtf16Files) {
    nrvtest::TestMachine m;
    struct Case {
        const char* line;  // a value line under [HKEY_CURRENT_USER\Software\Old]
        DWORD type;
        std::string data;
    };
    const Case regedit4[] = {
        {"\"s\"=\"\xe7\xe3o \\\"q\\\" \\\\\"", REG_SZ, std::string("\xe7\xe3o \"q\" \\\0", 10)},
        {"@=\"default\"", REG_SZ, std::string("default\0", 8)},
        {"\"e\"=hex(2):25,41,25,00", REG_EXPAND_SZ, std::string("%A%\0", 4)},
        {"\"m\"=hex(7):61,00,62,00,00", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
        {"\"d\"=dword:0000ffff", REG_DWORD, std::string("\xff\xff\0\0", 4)},
        {"\"b\"=hex:01,02,\\\n  03", REG_BINARY, "\x01\x02\x03"},
    };
    std::string file =
        "REGEDIT4\r\n\r\n; old form, ANSI text\r\n[HKEY_CURRENT_USER\\Software\\Old]\r\n";
    for (const auto& c : regedit4) file += std::string(c.line) + "\r\n";
    auto path = m.Root().parent_path() / "old.reg";
    WriteFile(path, file);
    auto r = m.Tool({"reg", "import", path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string names[] = {"s", "", "e", "m", "d", "b"};
    for (std::size_t i = 0; i < std::size(regedit4); ++i) {
        SCOPED_TRACE(regedit4[i].line);
        RegistryValue v = Value(HKEY_CURRENT_USER, "Software\\Old", names[i]);
        EXPECT_EQ(v.type, regedit4[i].type);
        EXPECT_EQ(v.data, Bytes(regedit4[i].data));
    }

    // What real tools write: UTF-16LE with BOM, string types' hex data in UTF-16LE too; a key
    // deleted with [-KEY] and a value with "NAME"=-.
    std::string utf8 =
        "Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Old]\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\New]\r\n\"T\"=\"Olá "
        "€\"\r\n\"X\"=hex(2):41,00,e9,00,00,00\r\n"
        "\"gone\"=dword:1\r\n\"gone\"=-\r\n";
    WriteFile(path, "\xFF\xFE" + nrv::Utf8ToUtf16Le(utf8));
    r = m.Tool({"reg", "import", path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\Old"), "<missing>");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\New", "T").data,
              Bytes(std::string("Ol\xe1 \x80\0", 6)));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\New", "X").data,
              Bytes(std::string("A\xe9\0", 3)));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\New", "gone").type, 999u);
}

TEST(RegTool, ImportWithABadLineNamesItAndWritesNothing) {
    nrvtest::TestMachine m;
    struct Case {
        std::string body;  // after the header line and a first good key and value (lines 1-3)
        int line;
    };
    const Case cases[] = {
        {"\"b\"=dwrd:1\n", 4},
        {"\"b\"=\"open\n", 4},
        {"\"b\"=\"C:\\WINNT\"\n", 4},
        {"\"b\"=hex:1g\n", 4},
        {"\"b\"=hex:01,\\\n  zz\n", 4},
        {"\"b\"=hex(1):41\n", 4},
        {"\n[HKEY_NOWHERE\\x]\n", 5},
        {"[-HKEY_CURRENT_USER\\Software\\Doomed]\n\"b\"=dword:1\n", 5},
        {"b=1\n", 4},
        {"\"b\"=dword:123456789\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto path = m.Root().parent_path() / "bad.reg";
        WriteFile(path,
                  "Windows Registry Editor Version "
                  "5.00\n[HKEY_CURRENT_USER\\Software\\Doomed]\n\"a\"=\"x\"\n" +
                      c.body);
        auto r = m.Tool({"reg", "import", path.string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ":"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\Doomed"), "<missing>");
    }
    auto path = m.Root().parent_path() / "not.reg";
    WriteFile(path, "[HKEY_CURRENT_USER\\Software\\Doomed]\n");
    auto r = m.Tool({"reg", "import", path.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("line 1: not a registry file"), std::string::npos) << r.err;
}

TEST(RegTool, AddQueryAndDeleteSpeakRegsSyntax) {
    nrvtest::TestMachine m;
    struct Case {
        std::vector<std::string> add;  // after "reg add HKCU\Software\T"
        std::string shown;             // the line `reg query` shows
    };
    const Case cases[] = {
        {{"/v", "S", "/d", "Olá"}, "    S    REG_SZ    Olá"},
        {{"/v", "D", "/t", "reg_dword", "/d", "42"}, "    D    REG_DWORD    0x2a"},
        {{"/v", "H", "/t", "REG_DWORD", "/d", "0xFFFFFFFF"}, "    H    REG_DWORD    0xffffffff"},
        {{"/v", "M", "/t", "REG_MULTI_SZ", "/d", "a\\0b c"}, "    M    REG_MULTI_SZ    a\\0b c"},
        {{"/v", "B", "/t", "REG_BINARY", "/d", "00ff10"}, "    B    REG_BINARY    00FF10"},
        {{"/v", "E", "/t", "REG_EXPAND_SZ", "/d", "%SystemRoot%"},
         "    E    REG_EXPAND_SZ    %SystemRoot%"},
        {{"/ve", "/d", "default"}, "    (Default)    REG_SZ    default"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"reg", "add", "HKCU\\Software\\T"};
        args.insert(args.end(), c.add.begin(), c.add.end());
        auto r = m.Tool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    ASSERT_EQ(m.Tool({"reg", "add", "HKCU\\Software\\T\\Sub"}).exitCode, 0);
    auto q = m.Tool({"reg", "query", "hkcu\\software\\t"});
    ASSERT_EQ(q.exitCode, 0);
    std::string expected = "\nHKEY_CURRENT_USER\\Software\\T\n";
    for (const auto& c : cases) expected += c.shown + "\n";
    expected += "\nHKEY_CURRENT_USER\\Software\\T\\Sub\n";
    EXPECT_EQ(q.out, expected);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\T", "M").data,
              Bytes(std::string("a\0b c\0\0", 7)));

    auto one = m.Tool({"reg", "query", "HKCU\\Software\\T", "/v", "d"});
    EXPECT_EQ(one.out, "\nHKEY_CURRENT_USER\\Software\\T\n    D    REG_DWORD    0x2a\n");
    auto search = m.Tool({"reg", "query", "HKCU", "/s", "/v", "S"});
    EXPECT_NE(search.out.find("End of search: 1 match(es) found."), std::string::npos);
    EXPECT_EQ(m.Tool({"reg", "query", "HKCU\\Software\\T", "/v", "nothing"}).exitCode, 1);

    // Without /f an overwrite or a deletion asks; anything but yes cancels.
    auto asked = m.Tool({"reg", "add", "HKCU\\Software\\T", "/v", "S", "/d", "new"}, "no\n");
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_NE(asked.out.find("Value S exists, overwrite (Yes/No)?"), std::string::npos);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\T", "S").data,
              Bytes("Ol\xe1" + std::string(1, '\0')));
    EXPECT_EQ(m.Tool({"reg", "add", "HKCU\\Software\\T", "/v", "S", "/d", "new"}, "yes\n").exitCode,
              0);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\T", "S").data, Bytes(std::string("new\0", 4)));

    EXPECT_EQ(m.Tool({"reg", "delete", "HKCU\\Software\\T", "/v", "S", "/f"}).exitCode, 0);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\T", "S").type, 999u);
    EXPECT_EQ(m.Tool({"reg", "delete", "HKCU\\Software\\T", "/v", "S", "/f"}).exitCode, 1);
    EXPECT_EQ(m.Tool({"reg", "delete", "HKCU\\Software\\T", "/va", "/f"}).exitCode, 0);
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\T"), "[Software\\T]\n[Software\\T\\Sub]\n");
    EXPECT_EQ(m.Tool({"reg", "delete", "HKCU\\Software\\T"}, "").exitCode, 1);
    EXPECT_EQ(m.Tool({"reg", "delete", "HKCU\\Software\\T"}, "y\n").exitCode, 0);
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\T"), "<missing>");

    // Bad input: a one-line error and exit 2.
    const std::vector<std::string> bad[] = {
        {"reg"},
        {"reg", "frob", "HKCU"},
        {"reg", "add", "HKXX\\Software"},
        {"reg", "add", "HKCU\\x", "/v", "a", "/t", "REG_DWORD", "/d", "12z"},
        {"reg", "add", "HKCU\\x", "/v", "a", "/t", "REG_DWORD", "/d", "4294967296"},
        {"reg", "add", "HKCU\\x", "/v", "a", "/t", "REG_BINARY", "/d", "abc"},
        {"reg", "add", "HKCU\\x", "/v", "a", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b"},
        {"reg", "add", "HKCU\\x", "/v", "a", "/t", "REG_QWORD"},
        {"reg", "add", "HKCU\\x", "/d", "data"},
        {"reg", "query", "HKCU", "/q"},
        {"reg", "delete", "HKCU\\x", "/v", "a", "/va"},
    };
    for (const auto& args : bad) {
        auto r = m.Tool(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(m.Tool({"reg", "--help"}).exitCode, 0);
}

TEST(RegTool, OrdinaryUserIsDeniedMachineWritesUnlessRunAsTheSystem) {
    nrvtest::TestMachine m({"--no-admin"});
    auto denied = m.Tool({"reg", "add", "HKLM\\SOFTWARE\\Norvel", "/v", "x", "/d", "1"});
    EXPECT_EQ(denied.exitCode, 1);
    EXPECT_EQ(denied.err,
              "nrvmachine reg: access is denied: HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvel\n");
    EXPECT_EQ(m.Tool({"reg", "delete", "HKLM\\SOFTWARE\\Classes", "/f"}).exitCode, 1);
    EXPECT_EQ(m.Tool({"reg", "query", "HKLM\\SOFTWARE"}).exitCode, 0);

    auto path = m.Root().parent_path() / "mixed.reg";
    WriteFile(path,
              "Windows Registry Editor Version "
              "5.00\n\n[HKEY_CURRENT_USER\\Software\\Mine]\n\"a\"=\"x\"\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvel]\n\"b\"=\"y\"\n");
    auto mixed = m.Tool({"reg", "import", path.string()});
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_NE(mixed.err.find("line 6: access is denied: HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvel"),
              std::string::npos)
        << mixed.err;
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\Mine"), "<missing>");

    setenv(nrv::kIdentityEnv, "LocalSystem", 1);
    auto system = m.Tool({"reg", "import", path.string()});
    unsetenv(nrv::kIdentityEnv);
    EXPECT_EQ(system.exitCode, 0) << system.err;
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvel", "b").data,
              Bytes(std::string("y\0", 2)));
    // LocalSystem's HKEY_CURRENT_USER is the default hive.
    EXPECT_EQ(Value(HKEY_USERS, ".DEFAULT\\Software\\Mine", "a").data,
              Bytes(std::string("x\0", 2)));
}

TEST(RegTool, DamagedDatabaseFailsWithOneLineAndExitTwo) {
    nrvtest::TestMachine m;
    std::filesystem::remove(m.Root() / "registry.db-wal");
    std::filesystem::remove(m.Root() / "registry.db-shm");
    std::string garbage(4096, '\x5a');
    WriteFile(m.Root() / "registry.db", garbage);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"reg", "query", "HKLM"},
          {"reg", "add", "HKCU\\x", "/v", "a", "/d", "b", "/f"}}) {
        auto r = m.Tool(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("registry database is damaged"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
    EXPECT_EQ(ReadFile(m.Root() / "registry.db"), garbage);
}

}  // namespace
