#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/machine/machine.h"
#include "platform/machine/registry_store.h"
#include "platform/machine/registry_tree.h"
#include "tests/support/ansi_registry_changes.h"
#include "tests/support/test_machine.h"

namespace {

using namespace std::literals;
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

// The value as the ANSI functions give it, or type 999 when it is missing; the path and name
// in UTF-8, as the registry keeps them.
RegistryValue Value(HKEY root, const std::string& path, const std::string& name) {
    std::vector<nrv::RegistryKeyContents> keys;
    if (nrv::ReadRegistryTree(root, path, false, keys) == ERROR_SUCCESS)
        for (const auto& v : keys[0].values)
            if (v.name == name) return {v.name, v.type, nrv::AnsiFromStored(v.type, v.data)};
    return {name, 999, {}};
}

// The value as the registry keeps it: string data in UTF-16LE.
RegistryValue StoredValue(HKEY root, const std::string& path, const std::string& name) {
    std::vector<nrv::RegistryKeyContents> keys;
    if (nrv::ReadRegistryTree(root, path, false, keys) == ERROR_SUCCESS)
        for (const auto& v : keys[0].values)
            if (v.name == name) return v;
    return {name, 999, {}};
}

// Makes changes whose paths, names and data are given as the ANSI functions take them
// (Windows-1252), with the identity of this process.
LONG ApplyAnsi(const nrv::RegistryChanges& described) {
    return nrv::ApplyRegistryChanges(nrvtest::InStoredForm(described),
                                     nrv::Machine::Current().CurrentIdentity());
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
    ASSERT_EQ(ApplyAnsi(changes), ERROR_SUCCESS);
    std::string before = Dump(HKEY_CURRENT_USER, "Software");

    auto file = source.Root().parent_path() / "export.reg";
    auto exported = source.Tool({"reg", "export", "HKCU\\Software", file.string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::string bytes = ReadFile(file), text;
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    ASSERT_TRUE(nrv::Utf16LeToUtf8(bytes.substr(2), text));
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

    // The ANSI form too: a REGEDIT4 file is Windows-1252 even where its bytes would read as UTF-8.
    auto ansiFile = source.Root().parent_path() / "export4.reg";
    auto ansiExport =
        source.Tool({"reg", "export", "HKCU\\Software", ansiFile.string(), "/regedit4"});
    ASSERT_EQ(ansiExport.exitCode, 0) << ansiExport.err;
    nrvtest::TestMachine third;
    auto ansiImport = third.Tool({"reg", "import", ansiFile.string()});
    ASSERT_EQ(ansiImport.exitCode, 0) << ansiImport.err;
    third.Select();
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software"), before);
}

// A REGEDIT4 file whose every byte would also read as UTF-8 is still ANSI: "Ã©" stays "Ã©".
TEST(RegTool, ARegedit4FileIsAnsiWhereItsBytesWouldReadAsUtf8) {
    nrvtest::TestMachine source;
    nrv::RegistryChanges changes;
    changes.SetValue(HKEY_CURRENT_USER, "Software\\Utf8Like",
                     {"\xc3\xa9", REG_SZ, Bytes(std::string("\xce\x9c\0", 3))});
    ASSERT_EQ(ApplyAnsi(changes), ERROR_SUCCESS);
    const std::string before = Dump(HKEY_CURRENT_USER, "Software\\Utf8Like");
    auto file = source.Root().parent_path() / "utf8like.reg";
    ASSERT_EQ(source.Tool({"reg", "export", "HKCU\\Software\\Utf8Like", file.string(), "/regedit4"})
                  .exitCode,
              0);
    EXPECT_EQ(ReadFile(file),
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Utf8Like]\r\n"
              "\"\xc3\xa9\"=\"\xce\x9c\"\r\n\r\n");
    nrvtest::TestMachine target;
    auto imported = target.Tool({"reg", "import", file.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    target.Select();
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\Utf8Like"), before);
}

// Windows-1252 bytes of a text written here in UTF-8.
std::string Ansi(const std::string& utf8) {
    return nrv::Utf8ToCp1252(utf8);
}

std::string Fixture(const std::string& name) {
    return ReadFile(std::filesystem::path(NRV_SOURCE_DIR) / "tests/tools/fixtures" / name);
}

// Every value type with non-ASCII texts, in a key with an empty subkey and one with a value.
void WriteConfiguracao() {
    const std::string key = Ansi("Software\\Configuração");
    std::string binary;
    for (int i = 0; i < 48; ++i) binary += static_cast<char>(i);
    const RegistryValue values[] = {
        {"", REG_SZ, Bytes(Ansi("Padrão") + '\0')},
        {Ansi("Descrição \"curta\""), REG_SZ,
         Bytes(Ansi("C:\\Dados\\Configuração \"nova\"\\") + '\0')},
        {"Vazio", REG_SZ, {0}},
        {"Contagem", REG_DWORD, {0x2a, 0, 0, 0x80}},
        {"Caminho", REG_EXPAND_SZ, Bytes(Ansi("%SystemRoot%\\Configuração") + '\0')},
        {"Lista", REG_MULTI_SZ, Bytes(Ansi(std::string("ação\0€ 5\0Olá mundo\0\0", 25)))},
        {"Dados", REG_BINARY, Bytes(binary)},
        {"Nada", REG_NONE, {7}},
        {"Grande", 11, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"Sem zero", REG_SZ, Bytes("abc")},
        {"Linhas", REG_SZ, Bytes(Ansi(std::string("um\r\ndois\r\ntrês\0", 16)))},
        {"Curto", REG_DWORD, {1, 2}},
        {"Invertido", 5, {0, 0, 0, 0x2a}},
    };
    nrv::RegistryChanges changes;
    for (const auto& v : values) changes.SetValue(HKEY_CURRENT_USER, key, v);
    changes.CreateKey(HKEY_CURRENT_USER, key + "\\Vazia");
    changes.SetValue(HKEY_CURRENT_USER, key + Ansi("\\Árvore"),
                     {Ansi("Nível"), REG_SZ, Bytes(Ansi("Três €") + '\0')});
    ASSERT_EQ(ApplyAnsi(changes), ERROR_SUCCESS);
}

// The fixtures were written by hand as UTF-8 text from the rules of the form and converted once
// with iconv (CRLF; UTF-16LE after FF FE, or Windows-1252), not made by the exporter.
TEST(RegTool, ExportIsTheHandWrittenFileInEitherFormAndItImportsBack) {
    nrvtest::TestMachine source;
    WriteConfiguracao();
    const std::string key = "Software\\Configuração";
    const std::string tree = Dump(HKEY_CURRENT_USER, key);
    const std::string v5 = Fixture("configuracao_v5.reg");
    const std::string v4 = Fixture("configuracao_regedit4.reg");
    std::string v5Text, v4Text = nrv::Cp1252ToUtf8(v4);
    ASSERT_TRUE(nrv::Utf16LeToUtf8(v5.substr(2), v5Text));

    struct Export {
        std::vector<std::string> extra;
        const std::string& fixture;
    };
    const Export exports[] = {{{}, v5}, {{"/regedit4"}, v4}, {{"--regedit4", "/y"}, v4}};
    auto file = source.Root().parent_path() / "configuracao.reg";
    for (const auto& e : exports) {
        SCOPED_TRACE(e.extra.empty() ? "version 5" : e.extra[0]);
        std::vector<std::string> args = {"reg", "export", "HKCU\\Software\\Configuração",
                                         file.string()};
        args.insert(args.end(), e.extra.begin(), e.extra.end());
        auto r = source.Tool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadFile(file), e.fixture);
        std::filesystem::remove(file);
    }

    // Both forms in every encoding a file may come in.
    struct Import {
        const char* what;
        std::string bytes;
    };
    const Import imports[] = {
        {"version 5, UTF-16LE with mark", v5},
        {"version 5, UTF-8 with mark", "\xEF\xBB\xBF" + v5Text},
        {"version 5, UTF-8", v5Text},
        {"version 5, ANSI", Ansi(v5Text)},
        {"REGEDIT4, ANSI", v4},
        // Unmarked, REGEDIT4 is ANSI (below); UTF-8 needs its mark.
        {"REGEDIT4, UTF-8 with mark", "\xEF\xBB\xBF" + v4Text},
        {"REGEDIT4, UTF-16LE with mark", "\xFF\xFE" + nrv::Utf8ToUtf16Le(v4Text)},
    };
    nrvtest::TestMachine target;
    for (const auto& i : imports) {
        SCOPED_TRACE(i.what);
        WriteFile(file, i.bytes);
        auto r = target.Tool({"reg", "import", file.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        target.Select();
        EXPECT_EQ(Dump(HKEY_CURRENT_USER, key), tree);
        ASSERT_EQ(target.Tool({"reg", "delete", "HKCU\\Software\\Configuração", "/f"}).exitCode, 0);
    }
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
        "\"gone\"=dword:1\r\n\"gone\"=-\r\n"
        // Wine's editor writes a carriage return and a line feed in a text as \r and \n.
        "\"Steps\"=\"1) Salve.\\r\\n2) Saia.\\n\"\r\n";
    WriteFile(path, "\xFF\xFE" + nrv::Utf8ToUtf16Le(utf8));
    r = m.Tool({"reg", "import", path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\Old"), "<missing>");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\New", "T").data,
              Bytes(std::string("Ol\xe1 \x80\0", 6)));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\New", "X").data,
              Bytes(std::string("A\xe9\0", 3)));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\New", "gone").type, 999u);
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\New", "Steps").data,
              Bytes(std::string("1) Salve.\r\n2) Saia.\n\0", 21)));
}

std::vector<BYTE> Utf16(std::u16string_view units) {
    return nrv::Utf16LeBytes(units);
}

// What Windows' and Wine's editors write, with characters past Windows-1252 in key names, value
// names and data of every string type (a supplementary character among them): imported as it
// is, and Windows' file exported again byte for byte. The fixtures were written from the rules of
// each editor's form (Wine's: \n and \r in quotes, hex lists folded where it folds them) as UTF-8
// and converted once to UTF-16LE with the mark, CRLF.
TEST(RegTool, ImportsWhatWindowsAndWineEditorsWriteInUnicodeAndExportsItBack) {
    nrvtest::TestMachine m;
    const std::string windows = Fixture("windows_unicode.reg"), wine = Fixture("wine_unicode.reg");
    std::string wineText;
    ASSERT_TRUE(nrv::Utf16LeToUtf8(wine.substr(2), wineText));
    struct Import {
        const char* what;
        std::string bytes;
    };
    const Import imports[] = {
        {"Windows' editor, UTF-16LE", windows},
        {"Wine's editor, UTF-16LE", wine},
        {"Wine's editor, UTF-8 with mark", "\xEF\xBB\xBF" + wineText},
        {"Wine's editor, UTF-8", wineText},
    };
    const auto file = m.Root().parent_path() / "unicode.reg";
    for (const auto& i : imports) {
        SCOPED_TRACE(i.what);
        WriteFile(file, i.bytes);
        auto r = m.Tool({"reg", "import", file.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    m.Select();
    struct Expected {
        const char* key;
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const std::u16string list(u"Ω\0Ж\0€\0ő\0\U0001F600\0\0", 12);
    const Expected expected[] = {
        {"Software\\Ωмега €", "", REG_SZ, Utf16(std::u16string(u"Ж € ő \U0001F600\0"sv))},
        {"Software\\Ωмега €", "Ωμέγα", REG_SZ, Utf16(std::u16string(u"Жёлтый \"ő\" \\ €\0"sv))},
        {"Software\\Ωмега €", "Путь", REG_EXPAND_SZ, Utf16(std::u16string(u"%SystemRoot%\\Ж\0"sv))},
        {"Software\\Ωмега €", "Список", REG_MULTI_SZ, Utf16(list)},
        {"Software\\Ωмега €", "Многострочный", REG_SZ, Utf16(std::u16string(u"a\r\nб\0"sv))},
        {"Software\\Ωмега €", "Двоичный", REG_BINARY, {1, 0xff}},
        {"Software\\Ωмега €\\ő \U0001F600", "\U0001F600", REG_SZ, {0, 0}},
        {"Software\\Wine Ж", "", REG_SZ, Utf16(std::u16string(u"по умолчанию\0"sv))},
        {"Software\\Wine Ж", "Текст", REG_SZ,
         Utf16(std::u16string(u"линия 1\nлиния 2\r\n€ ő \U0001F600\0"sv))},
        {"Software\\Wine Ж", "Путь", REG_EXPAND_SZ, Utf16(std::u16string(u"%A%\\Ж\0"sv))},
        {"Software\\Wine Ж", "Список", REG_MULTI_SZ, Utf16(list)},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.key) + " " + e.name);
        RegistryValue v = StoredValue(HKEY_CURRENT_USER, e.key, e.name);
        EXPECT_EQ(v.type, e.type);
        EXPECT_EQ(v.data, e.data);
    }
    // Names fold over Unicode: the key is found in another case.
    auto q = m.Tool({"reg", "query", "HKCU\\software\\ωМЕГА €", "/v", "ΩΜΈΓΑ"});
    ASSERT_EQ(q.exitCode, 0) << q.err;
    EXPECT_EQ(q.out,
              "\nHKEY_CURRENT_USER\\Software\\Ωмега €\n    Ωμέγα    REG_SZ    "
              "Жёлтый \"ő\" \\ €\n");

    auto exported = m.Tool({"reg", "export", "HKCU\\Software\\Ωмега €", file.string(), "/y"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(ReadFile(file), windows);
}

// Export then import gives the same registry, whatever the characters of names and data.
TEST(RegTool, UnicodeNamesAndDataComeBackFromTheirExport) {
    nrvtest::TestMachine source;
    const std::u16string texts[] = {u"Ω", u"Ж", u"€", u"ő", u"\U0001F600", u"Ωмега € ő \U0001F600"};
    nrv::RegistryChanges changes;
    for (const auto& t : texts) {
        const std::string utf8 = nrv::Utf16ToUtf8(t);
        const std::string key = "Software\\Round " + utf8;
        changes.SetValue(HKEY_CURRENT_USER, key, {utf8, REG_SZ, Utf16(t + u'\0')});
        changes.SetValue(HKEY_CURRENT_USER, key, {"no zero " + utf8, REG_SZ, Utf16(t)});
        changes.SetValue(HKEY_CURRENT_USER, key, {"x", REG_EXPAND_SZ, Utf16(t + u'\0')});
        changes.SetValue(HKEY_CURRENT_USER, key,
                         {"m", REG_MULTI_SZ, Utf16(t + u'\0' + t + u'\0' + u'\0')});
        changes.SetValue(HKEY_CURRENT_USER, key, {"line", REG_SZ, Utf16(t + u"\r\n" + t + u'\0')});
    }
    // What only the wide functions write: an odd byte, a lone surrogate.
    changes.SetValue(HKEY_CURRENT_USER, "Software\\Round Ω", {"odd", REG_SZ, {0x41, 0, 0x42}});
    changes.SetValue(HKEY_CURRENT_USER, "Software\\Round Ω",
                     {"lone", REG_SZ, Utf16(std::u16string(u"a\xD800\0"sv))});
    ASSERT_EQ(nrv::ApplyRegistryChanges(changes, nrv::Machine::Current().CurrentIdentity()),
              ERROR_SUCCESS);
    const std::string before = Dump(HKEY_CURRENT_USER, "Software");

    const auto file = source.Root().parent_path() / "round.reg";
    ASSERT_EQ(source.Tool({"reg", "export", "HKCU\\Software", file.string()}).exitCode, 0);
    nrvtest::TestMachine target;
    auto imported = target.Tool({"reg", "import", file.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    target.Select();
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software"), before);

    // REGEDIT4 is in the code page: what it cannot hold becomes '?', as the editor writes it.
    const auto ansiFile = source.Root().parent_path() / "round4.reg";
    ASSERT_EQ(
        source.Tool({"reg", "export", "HKCU\\Software\\Round Ω", ansiFile.string(), "/regedit4"})
            .exitCode,
        0);
    const std::string ansi = ReadFile(ansiFile);
    EXPECT_NE(ansi.find("[HKEY_CURRENT_USER\\Software\\Round ?]\r\n\"?\"=\"?\"\r\n"),
              std::string::npos)
        << ansi;
}

TEST(RegTool, ImportWithABadLineNamesItAndWritesNothing) {
    nrvtest::TestMachine m;
    auto path = m.Root().parent_path() / "bad.reg";
    auto expectBad = [&](const std::string& bytes, int line, const std::string& says) {
        WriteFile(path, bytes);
        auto r = m.Tool({"reg", "import", path.string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("line " + std::to_string(line) + ": " + says), std::string::npos)
            << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\Doomed"), "<missing>");
    };
    // Lines 1-3: the header, a first good key and value.
    const std::string head =
        "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software\\Doomed]\r\n"
        "\"a\"=\"x\"\r\n";
    struct Case {
        std::string body;  // after the first three lines
        int line;
        const char* says = "";
    };
    const Case cases[] = {
        {"\"b\"=dwrd:1\n", 4},
        {"\"b\"=\"open\n", 4},
        {"\"b\"=\"C:\\WINNT\"\n", 4},
        {"\"b\"=hex:1g\n", 4},
        {"\"b\"=hex:01,\\\n  zz\n", 4},
        {"\n[HKEY_NOWHERE\\x]\n", 5},
        {"[-HKEY_CURRENT_USER\\Software\\Doomed]\n\"b\"=dword:1\n", 5},
        {"b=1\n", 4},
        {"\"b\"=dword:123456789\n", 4},
        {"\\\n\n", 4, "a line of only a backslash"},
        {"\"b\"=hex:01\n  \\\n\n", 5, "a line of only a backslash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        expectBad(head + c.body, c.line, c.says);
    }

    // Files that are not UTF-16LE with the mark, UTF-8 or ANSI.
    const std::string value = "\"b\"=\"y\"\r\n";
    struct Encoded {
        const char* what;
        std::string bytes;
        int line;
        const char* says;
    };
    const Encoded encoded[] = {
        {"UTF-8 with a bad byte", "\xEF\xBB\xBF" + head + "\"b\"=\"\xff\"\r\n", 4,
         "not valid UTF-8 text"},
        {"UTF-16 with a lone surrogate",
         "\xFF\xFE" + nrv::Utf8ToUtf16Le(head + "\"b\"=\"") + std::string("\x00\xd8", 2) +
             nrv::Utf8ToUtf16Le("\"\r\n"),
         4, "not valid UTF-16 text"},
        {"UTF-16 cut in a character", "\xFF\xFE" + nrv::Utf8ToUtf16Le(head + value) + "\"", 5,
         "not valid UTF-16 text"},
        {"UTF-16 without the mark", nrv::Utf8ToUtf16Le(head + value), 1,
         "UTF-16 text without its byte order mark FF FE"},
        {"big-endian UTF-16", "\xFE\xFF" + std::string("\0W\0i", 4), 1, "big-endian UTF-16"},
        {"a zero character", head + std::string("\"b\"=\"\0\"\r\n", 8), 4, "a zero character"},
    };
    for (const auto& e : encoded) {
        SCOPED_TRACE(e.what);
        expectBad(e.bytes, e.line, e.says);
    }
    expectBad("[HKEY_CURRENT_USER\\Software\\Doomed]\n", 1, "not a registry file");
}

// `reg add` and `.reg` import meet the registry's limits as the functions do, and say so.
TEST(RegTool, AddAndImportAreHeldToTheRegistrysLimits) {
    nrvtest::TestMachine m;
    const std::string longKey(256, 'k'), longName(16384, 'v');
    const std::vector<std::string> adds[] = {
        {"reg", "add", "HKCU\\Software\\" + longKey},
        {"reg", "add", "HKCU\\Software\\L", "/v", longName, "/d", "x"},
    };
    for (const auto& args : adds) {
        auto r = m.Tool(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("past the registry's limits"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\L"), "<missing>");

    auto path = m.Root().parent_path() / "limits.reg";
    const std::string head = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\L]\r\n\"a\"=\"x\"\r\n";
    std::string mebibyteAndOne = "\"big\"=hex:00";
    for (int i = 0; i < 1024 * 1024; ++i) mebibyteAndOne += ",00";
    const std::string bodies[] = {
        "[HKEY_CURRENT_USER\\Software\\L\\" + longKey + "]\r\n",
        "\"" + longName + "\"=\"x\"\r\n",
        mebibyteAndOne + "\r\n",
    };
    for (const auto& body : bodies) {
        WriteFile(path, head + body);
        auto r = m.Tool({"reg", "import", path.string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("line 5: a name, the depth"), std::string::npos) << r.err;
        EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\L"), "<missing>");
    }
}

// Outside input is read in time and memory bounded by the limits: a file past the largest one
// imported is refused before it is read, a continued hex list as soon as it outgrows any value
// (joined in linear time: before, each continued line copied all joined so far).
TEST(RegTool, ImportRefusesAFileOrAHexListPastTheLimitsBeforeReadingOn) {
    nrvtest::TestMachine m;
    const auto path = m.Root().parent_path() / "big.reg";
    std::string file =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\L]\r\n\"a\"=\"x\"\r\n\"big\"=hex:00";
    const std::string line =
        ",\\\r\n  00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00";
    for (int i = 0; i < 2 * 1024 * 1024 / 25; ++i) file += line;
    WriteFile(path, file + "\r\n");
    auto r = m.Tool({"reg", "import", path.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("line 5: a value longer than the registry holds (1048576 bytes of data)"),
              std::string::npos)
        << r.err;

    std::filesystem::resize_file(path, 64 * 1024 * 1024 + 1);
    r = m.Tool({"reg", "import", path.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("larger than 67108864 bytes; nothing was imported"), std::string::npos)
        << r.err;
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, "Software\\L"), "<missing>");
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

// Data, value names and key names may hold anything: a query shows their control characters
// escaped, so none clears the terminal or forges a line of its own.
TEST(RegTool, QueryEscapesTheControlCharactersOfNamesAndData) {
    nrvtest::TestMachine m;
    nrv::RegistryChanges changes;
    changes.SetValue(HKEY_CURRENT_USER, "Software\\Forged\x1b]0;t\a",
                     {"v\nHKEY_LOCAL_MACHINE\\X", REG_SZ,
                      Bytes(std::string("\x1b[2J\r\n    Fake    REG_SZ    1\0", 31))});
    ASSERT_EQ(ApplyAnsi(changes), ERROR_SUCCESS);
    auto q = m.Tool({"reg", "query", "HKCU\\Software", "/s"});
    ASSERT_EQ(q.exitCode, 0) << q.err;
    EXPECT_NE(q.out.find("\nHKEY_CURRENT_USER\\Software\\Forged\\x1B]0;t\\x07\n"
                         "    v\\nHKEY_LOCAL_MACHINE\\X    REG_SZ    "
                         "\\x1B[2J\\r\\n    Fake    REG_SZ    1\n"),
              std::string::npos)
        << q.out;
    EXPECT_EQ(q.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(q.out.find("\n    Fake"), std::string::npos);
}

// Neither `reg delete` nor a .reg file's [-KEY] takes a hive or HKEY_CLASSES_ROOT's key away.
TEST(RegTool, AnAdministratorCannotDeleteAHiveOrTheClasses) {
    nrvtest::TestMachine m;
    const std::string before = Dump(HKEY_LOCAL_MACHINE, "");
    for (const char* key : {"HKLM\\SOFTWARE", "HKLM\\SYSTEM", "HKLM\\SOFTWARE\\Classes", "HKCR"}) {
        auto r = m.Tool({"reg", "delete", key, "/f"});
        EXPECT_EQ(r.exitCode, 1) << key;
        EXPECT_NE(r.err.find("access is denied"), std::string::npos) << r.err;
    }
    const auto file = m.Root().parent_path() / "delete.reg";
    WriteFile(file, "REGEDIT4\r\n\r\n[-HKEY_LOCAL_MACHINE\\SYSTEM]\r\n");
    EXPECT_EQ(m.Tool({"reg", "import", file.string()}).exitCode, 1);
    EXPECT_EQ(Dump(HKEY_LOCAL_MACHINE, ""), before);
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
