#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/include/format_message.h"
#include "platform/include/handles.h"
#include "platform/include/local_memory.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/message_table.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "tests/support/test_machine.h"

namespace {

constexpr const char* kInstalledFile = "C:\\WINNT\\System32\\NrvEvnt.Dll";

// The insert numbers of a text in the order they stand.
std::vector<int> InsertsOf(const std::string& text) {
    std::vector<int> numbers;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        char next = text[i + 1];
        if (next >= '1' && next <= '9') {
            int n = next - '0';
            if (i + 2 < text.size() && text[i + 2] >= '0' && text[i + 2] <= '9')
                n = n * 10 + (text[i + 2] - '0');
            numbers.push_back(n);
        }
        ++i;  // the escaped character ("%%" is no insert)
    }
    return numbers;
}

TEST(EventMessageFile, HasATextForEveryAlertIdentifierAndTheCategoryUsingEachStringInOrder) {
    nrvtest::TestMachine m;
    nrv::MessageTable table;
    ASSERT_EQ(nrv::ReadMessageTableFile(kInstalledFile, table), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(table.language, 0x0416);
    std::vector<DWORD> ids = {0, 1};
    // One identifier per alert type that has an entry, the battery's return to normal last.
    for (DWORD id = 0x800203E8; id <= 0x800203FB; ++id) ids.push_back(id);
    EXPECT_EQ(table.texts.size(), ids.size());
    for (DWORD id : ids) {
        ASSERT_TRUE(table.texts.count(id)) << std::hex << id;
        std::vector<int> inserts = InsertsOf(table.texts.at(id));
        for (std::size_t k = 0; k < inserts.size(); ++k)
            EXPECT_EQ(inserts[k], static_cast<int>(k + 1))
                << std::hex << id << ": " << table.texts.at(id);
    }
    EXPECT_EQ(nrv::Cp1252ToUtf8(table.texts.at(1)), "Alerta de hardware");
    EXPECT_TRUE(InsertsOf(table.texts.at(1)).empty());
}

TEST(EventMessageFile, ReadingAFileSaysWhyItHasNoTable) {
    nrvtest::TestMachine m;
    std::filesystem::path host;
    ASSERT_EQ(nrv::ResolveWindowsPath("C:\\notes.txt", host), static_cast<DWORD>(ERROR_SUCCESS));
    std::ofstream(host) << "not a module";
    struct Case {
        const char* path;
        DWORD result;
    } cases[] = {
        {"NrvEvnt.Dll", ERROR_SUCCESS},  // a bare name is searched for
        {"C:\\WINNT\\System32\\Missing.Dll", ERROR_FILE_NOT_FOUND},
        {"D:\\NrvEvnt.Dll", ERROR_FILE_NOT_FOUND},
        {"C:\\..\\..\\etc\\passwd", ERROR_ACCESS_DENIED},
        {"C:\\notes.txt", ERROR_BAD_FORMAT},
        {"NRVAGENT.DLL", ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        nrv::MessageTable table;
        EXPECT_EQ(nrv::ReadMessageTableFile(c.path, table), c.result) << c.path;
    }
}

TEST(EventMessageFile, FormatMessageFindsItsTextsThroughTheLoadedModule) {
    nrvtest::TestMachine m;
    HMODULE messages = LoadLibrary("nrvevnt.dll");
    ASSERT_NE(messages, nullptr);
    const char* strings[] = {
        "1736-5", "C:D:", "Controlador de Disco 0, Unidade de Disco R\xedgido 1",
        "Modelo", "1024", "SN1",
        "FW1",    "SYS1"};
    auto format = [&](DWORD flags, HMODULE module, DWORD id, DWORD language) {
        LPSTR text = nullptr;
        DWORD n = FormatMessage(
            flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY, module, id,
            language, reinterpret_cast<LPSTR>(&text), 0, reinterpret_cast<va_list*>(strings));
        if (!n) return "<error " + std::to_string(GetLastError()) + ">";
        std::string out = nrv::Cp1252ToUtf8(std::string(text, n));
        LocalFree(text);
        return out;
    };
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_HMODULE, messages, 0x800203EB, 0),
              "Erro 1736-5: o disco rígido C:D: (Controlador de Disco 0, Unidade de Disco Rígido "
              "1) prevê "
              "uma falha. Modelo: Modelo. Capacidade: 1024 MB. Número de série: SN1. Revisão do "
              "firmware: "
              "FW1. Número de série do sistema: SYS1.");
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_HMODULE, messages, 1, LANG_SYSTEM_DEFAULT),
              "Alerta de hardware");
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_HMODULE, messages, 0x800203E8, MAKELANGID(0x09, 0x01)),
              "<error " + std::to_string(ERROR_RESOURCE_LANG_NOT_FOUND) + ">");
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_HMODULE, messages, 5, 0),
              "<error " + std::to_string(ERROR_MR_MID_NOT_FOUND) + ">");
    // The system's texts answer what the module lacks.
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM, messages,
                     ERROR_ACCESS_DENIED, 0),
              "Acesso negado.\r\n");
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM, messages, 0xDEAD, 0),
              "<error " + std::to_string(ERROR_MR_MID_NOT_FOUND) + ">");

    HMODULE noTable = LoadLibrary("NRVAGENT.DLL");
    ASSERT_NE(noTable, nullptr);
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_HMODULE, noTable, 1, 0),
              "<error " + std::to_string(ERROR_RESOURCE_TYPE_NOT_FOUND) + ">");
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_HMODULE, reinterpret_cast<HMODULE>(0x1234), 1, 0),
              "<error " + std::to_string(ERROR_INVALID_HANDLE) + ">");
    FreeLibrary(noTable);
    FreeLibrary(messages);
}

}  // namespace
