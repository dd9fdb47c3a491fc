#include "platform/include/format_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/include/handles.h"
#include "platform/include/local_memory.h"

namespace {

// FormatMessage into an allocated buffer with an argument array, as the event viewer and the
// service wrapper call it; "<error N>" when it fails.
std::string Format(DWORD flags, LPCVOID source, DWORD id, DWORD language,
                   const std::vector<DWORD_PTR>& args, bool passArguments = true) {
    LPSTR text = reinterpret_cast<LPSTR>(0x1);
    DWORD n = FormatMessage(
        flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY, source, id,
        language, reinterpret_cast<LPSTR>(&text), 0,
        passArguments ? reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args.data())) : nullptr);
    if (n == 0) {
        EXPECT_EQ(text, nullptr);
        return "<error " + std::to_string(GetLastError()) + ">";
    }
    std::string out(text, n);
    EXPECT_EQ(text[n], '\0');
    EXPECT_EQ(LocalFree(text), nullptr);
    return out;
}

std::string FromString(const char* text, const std::vector<DWORD_PTR>& args = {}, DWORD flags = 0) {
    return Format(FORMAT_MESSAGE_FROM_STRING | flags, text, 0, 0, args, !args.empty());
}

DWORD_PTR Text(const char* s) {
    return reinterpret_cast<DWORD_PTR>(s);
}

TEST(FormatMessage, InsertsAndEscapes) {
    struct Case {
        const char* text;
        std::vector<DWORD_PTR> args;
        const char* expected;
    } cases[] = {
        {"%1 e %2.", {Text("C:D:"), Text("Modelo")}, "C:D: e Modelo."},
        {"%2 antes de %1, %1 outra vez",
         {Text("um"), Text("dois")},
         "dois antes de um, um outra vez"},
        {"[%1!d!] [%1!u!] [%2!04X!] [%3!-4s!] [%3!5s!]",
         {0xFFFFFFFF, 0x2a, Text("ab")},
         "[-1] [4294967295] [002A] [ab  ] [   ab]"},
        {"%1!I64u! %1!lu! %2!hd! %3!c! %4!o! %4!#x!",
         {0x100000001ull, 0x18000, 'Z', 8},
         "4294967297 1 -32768 Z 10 0x8"},
        {"%12 %123", {Text("1"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Text("doze")}, "doze doze3"},
        {"a%nb%rc%td%%e% f%.g%!h%qi", {Text("")}, "a\r\nb\rc\td%e f.g!hqi"},
        {"antes%0depois %1", {Text("x")}, "antes"},
        {"linhas\r\nde verdade %1\n", {Text("x")}, "linhas\r\nde verdade x\n"},
        {"no fim %", {Text("")}, "no fim %"},
    };
    for (const auto& c : cases) EXPECT_EQ(FromString(c.text, c.args), c.expected) << c.text;

    EXPECT_EQ(FromString("%1!d! e %2%n100%%", {}, FORMAT_MESSAGE_IGNORE_INSERTS),
              "%1!d! e %2\r\n100%");
    EXPECT_EQ(FromString("sem inserções%n"), "sem inserções\r\n");
}

TEST(FormatMessage, RefusesWhatItCannotFormat) {
    const std::string invalid = "<error " + std::to_string(ERROR_INVALID_PARAMETER) + ">";
    struct Case {
        const char* text;
        std::vector<DWORD_PTR> args;
    } cases[] = {
        {"%1", {}},  // an insert with no arguments at all
        {"%1!d", {1}},        {"%1!n!", {1}},  {"%1!*d!", {1, 2}}, {"%1!ls!", {Text("x")}},
        {"%1!lc!", {'x'}},    {"%1!qd!", {1}}, {"%1", {0}},  // a null text
        {"%1!999999d!", {1}},
    };
    for (const auto& c : cases) EXPECT_EQ(FromString(c.text, c.args), invalid) << c.text;

    EXPECT_EQ(Format(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_SYSTEM, "x", 0, 0, {}),
              invalid);
    EXPECT_EQ(Format(FORMAT_MESSAGE_FROM_STRING, nullptr, 0, 0, {}), invalid);
    EXPECT_EQ(Format(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_MAX_WIDTH_MASK, "x", 0, 0, {}),
              invalid);
    EXPECT_EQ(Format(0, nullptr, ERROR_ACCESS_DENIED, 0, {}), invalid);  // no source
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_STRING, "x", 0, 0, nullptr, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FormatMessage, CallersBufferMustHoldTheMessageAndItsZero) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_STRING, "1234567", 0, 0, buffer, 8, nullptr), 7u);
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_STRING, "12345678", 0, 0, buffer, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// An insert's width is weighed against the room before anything is made of it: a width of a
// thousand million characters fails at once instead of building them first.
TEST(FormatMessage, InsertsAreBoundedByTheBufferOrTheAllocationLimit) {
    const std::string tooLong = "<error " + std::to_string(ERROR_INSUFFICIENT_BUFFER) + ">";
    const std::string invalid = "<error " + std::to_string(ERROR_INVALID_PARAMETER) + ">";
    const std::vector<DWORD_PTR> ab = {Text("ab")};
    EXPECT_EQ(FromString("%1!1000000000s!", ab), tooLong);
    EXPECT_EQ(FromString("%1!99999999999999999999999s!", ab), tooLong);
    EXPECT_EQ(FromString("x%1!65535s!", ab), tooLong);  // 64K with the zero, and one more
    EXPECT_EQ(FromString("%1!65535s!", ab).size(), 65535u);
    EXPECT_EQ(FromString("%1!.1s!", ab), "a");
    EXPECT_EQ(FromString("%1!.1000000000d!", {7}), invalid);  // numbers stay narrow
    EXPECT_EQ(FromString("%1!1000000000d!", {7}), invalid);
    std::string manyInserts;
    for (int i = 0; i < 40000; ++i) manyInserts += "%1";
    EXPECT_EQ(FromString(manyInserts.c_str(), ab), tooLong);

    LPSTR allocated = nullptr;
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, "x", 0, 0,
                            reinterpret_cast<LPSTR>(&allocated), 64 * 1024 + 1, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    char buffer[8];
    const DWORD_PTR args[] = {Text("ab")};
    auto* list = reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args));
    const DWORD flags = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY;
    EXPECT_EQ(FormatMessage(flags, "%1!7s!", 0, 0, buffer, 8, list), 7u);
    EXPECT_STREQ(buffer, "     ab");
    EXPECT_EQ(FormatMessage(flags, "%1!8s!", 0, 0, buffer, 8, list), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessage(flags, "%1!1000000000s!", 0, 0, buffer, 8, list), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessage(flags, "", 0, 0, buffer, 0, list), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(FormatMessage, SystemTextsInTheSystemsLanguage) {
    // As the service wrapper asks for the text of the last error.
    EXPECT_EQ(nrv::Cp1252ToUtf8(
                  Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, {}, false)),
              "O sistema não pode encontrar o arquivo especificado.\r\n");
    EXPECT_EQ(nrv::Cp1252ToUtf8(Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                                       ERROR_FAILED_SERVICE_CONTROLLER_CONNECT, LANG_USER_DEFAULT,
                                       {}, false)),
              "O processo do serviço não pôde se conectar ao controlador de serviço.\r\n");
    EXPECT_EQ(Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED,
                     MAKELANGID(0x16, 0x01), {}),
              "Acesso negado.\r\n");
    EXPECT_EQ(Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED,
                     MAKELANGID(0x09, 0x01), {}),
              "<error " + std::to_string(ERROR_RESOURCE_LANG_NOT_FOUND) + ">");
    EXPECT_EQ(Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, {}),
              "<error " + std::to_string(ERROR_MR_MID_NOT_FOUND) + ">");
}

TEST(FormatMessage, EveryErrorCodeOfTheLayerHasItsSystemText) {
    std::ifstream header(std::string(NRV_SOURCE_DIR) + "/platform/include/wintypes.h");
    std::stringstream text;
    text << header.rdbuf();
    std::string all = text.str();
    std::regex code(R"(#define ((ERROR|WAIT|RPC_S)_[A-Z0-9_]+|NO_ERROR) (\d+)L)");
    int count = 0;
    for (std::sregex_iterator it(all.begin(), all.end(), code), end; it != end; ++it, ++count) {
        DWORD id = static_cast<DWORD>(std::stoul((*it)[3]));
        std::string message = Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, id, 0, {}, false);
        EXPECT_TRUE(message.size() > 3 && message.ends_with(".\r\n"))
            << (*it)[1] << ": " << message;
    }
    EXPECT_GT(count, 80);
}

TEST(LocalMemory, FixedBlocksOnlyAndEachFreedOnce) {
    auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, 64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
    EXPECT_EQ(LocalFree(block), nullptr);
    EXPECT_EQ(LocalFree(block), block);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    int local = 0;
    EXPECT_EQ(LocalFree(&local), &local);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    EXPECT_EQ(LocalAlloc(0x0002 /* movable */, 8), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HLOCAL empty = LocalAlloc(LMEM_FIXED, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(LocalFree(empty), nullptr);
}

}  // namespace
