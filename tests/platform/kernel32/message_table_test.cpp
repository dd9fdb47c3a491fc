#include "platform/include/nrv/message_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageTable, ParsesIdentifiersInDecimalAndHexadecimalAndConvertsTheTexts) {
    nrv::MessageTable table;
    std::string error;
    ASSERT_TRUE(nrv::ParseMessageTable(
        R"({"Language": 1046, "Messages": {"0x800203E8": "Temperatura %1", "1": "Alerta de hardware",
            "4294967295": "Configuração", "0X0a": ""}})",
        table, error))
        << error;
    EXPECT_EQ(table.language, 1046);
    EXPECT_EQ(table.texts.size(), 4u);
    EXPECT_EQ(table.texts.at(0x800203E8), "Temperatura %1");
    EXPECT_EQ(table.texts.at(1), "Alerta de hardware");
    EXPECT_EQ(table.texts.at(0xFFFFFFFF), "Configura\xe7\xe3o");
    EXPECT_EQ(table.texts.at(10), "");
}

TEST(MessageTable, RefusesDamagedTablesAndSaysWhy) {
    struct Case {
        const char* json;
        const char* why;
    } cases[] = {
        {"not json", "not a JSON object"},
        {"[1]", "not a JSON object"},
        {R"({"Messages": {}})", "Language"},
        {R"({"Language": 70000, "Messages": {}})", "Language"},
        {R"({"Language": -1, "Messages": {}})", "Language"},
        {R"({"Language": 0})", "Messages"},
        {R"({"Language": 0, "Messages": []})", "Messages"},
        {R"({"Language": 0, "Messages": {"0x1G": "x"}})", "not a message identifier"},
        {R"({"Language": 0, "Messages": {"-1": "x"}})", "not a message identifier"},
        {R"({"Language": 0, "Messages": {"4294967296": "x"}})", "not a message identifier"},
        {R"({"Language": 0, "Messages": {"0x": "x"}})", "not a message identifier"},
        {R"({"Language": 0, "Messages": {"1": "x", "0x1": "y"}})", "given twice"},
        {R"({"Language": 0, "Messages": {"1": 5}})", "not a string"},
        {R"({"Language": 0, "Messages": {"1": "日本"}})", "outside Windows-1252"},
    };
    for (const auto& c : cases) {
        nrv::MessageTable table;
        table.language = 7;
        std::string error;
        EXPECT_FALSE(nrv::ParseMessageTable(c.json, table, error)) << c.json;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.json << ": " << error;
        EXPECT_EQ(table.language, 7) << "a refused table leaves the caller's as it was";
    }
}

}  // namespace
