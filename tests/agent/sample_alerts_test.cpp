// The default recommended actions and the sample alerts the alert settings page previews.
#include <gtest/gtest.h>

#include "agent/alerts/alert_catalogue.h"
#include "agent/alertui/default_steps.h"
#include "agent/res/string_table.h"
#include "agent/settings/sample_alerts.h"
#include "platform/include/nrv/extensions.h"

namespace {

std::string S(UINT id) {
    return LoadAppString(id);
}

TEST(DefaultSteps, NumberTheStepsOfABlockWithMoreThanOne) {
    std::string temperature = S(3002);
    for (UINT id = 3003; id <= 3009; ++id) temperature += std::to_string(id - 3002) + ") " + S(id);
    EXPECT_EQ(BuildDefaultSteps(3002, 3009), temperature);
    EXPECT_EQ(BuildDefaultSteps(3502, 3504), S(3502) + "1) " + S(3503) + "2) " + S(3504));
    // A single step stands without a number.
    EXPECT_EQ(BuildDefaultSteps(3008, 3009), S(3008) + S(3009));
    // The heading leads, the last step ends without a line break.
    const std::string text = BuildDefaultSteps(3002, 3009);
    EXPECT_EQ(text.rfind(nrv::Utf8ToCp1252("Ações recomendadas:\r\n\r\n1) "), 0), 0u) << text;
    EXPECT_NE(text.substr(text.size() - 2), "\r\n");
}

TEST(SampleAlerts, EveryListedTypeHasItsTitleAndMessage) {
    struct Case {
        UINT titleId, windowTitle, message;
    };
    const Case cases[] = {{5100, 3000, 3001}, {5103, 3200, 3201}, {5104, 3300, 3301},
                          {5105, 3400, 3401}, {5106, 3500, 3501}, {5107, 3600, 3601},
                          {5109, 3800, 3801}, {5110, 3900, 3901}, {5111, 4000, 4001},
                          {5112, 8000, 8001}, {5113, 8010, 8011}, {5114, 8020, 8021}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titleId);
        auto sample = ComposeSampleAlert(c.titleId);
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->title, "Demo - " + S(c.windowTitle));
        EXPECT_EQ(sample->message, S(c.message));
    }
    // The drive messages name the sample drive.
    for (UINT titleId : {5101u, 5102u}) {
        EXPECT_EQ(ComposeSampleAlert(titleId)->title, "Demo - " + S(3100));
        EXPECT_NE(
            ComposeSampleAlert(titleId)->message.find(nrv::Utf8ToCp1252("os dados em C: poderão")),
            std::string::npos);
    }
    EXPECT_EQ(ComposeSampleAlert(5108)->title, "Demo - " + S(3700));
    EXPECT_EQ(ComposeSampleAlert(5108)->message.find("%s"), std::string::npos);
    // Every line of the page has a sample, and nothing else does.
    for (const LocalAlertInfo& line : LocalAlertCatalogue())
        EXPECT_TRUE(ComposeSampleAlert(line.titleId)) << line.titleId;
    EXPECT_FALSE(ComposeSampleAlert(5115));
    EXPECT_FALSE(ComposeSampleAlert(0));
}

TEST(SampleAlerts, AssetInformationOfTheSampleDevices) {
    struct Case {
        UINT titleId;
        const char* assetInfo;
    };
    const Case cases[] = {
        {5100, ""},
        {5101,
         "Número do Erro: 1736-0\nControlador de Disco 0, Unidade de Disco Rígido 0\n"
         "Modelo: IDE MODEL\nCapacidade: 500 MB\nNúmero de Série: 123456789\n"
         "Revisão de Firmware: 12345\nNúmero de Série do Sistema: 987654321"},
        {5102,
         "Número do Erro: 6636-0\nBus 0, Dispositivo 0\nModelo: SCSI MODEL\n"
         "Capacidade: 500 MB\nNúmero de Série: 123456789\nRevisão de Firmware: 12345\n"
         "Número de Série do Sistema: 987654321"},
        {5103,
         "Número do Soquete: 1\nNúmero de Série: 123456789\nTipo de Memória: DIMM\n"
         "Tamanho da Memória: 16 MB"},
        {5104, "Código de Erro: TMP\nNúmero de Série: 123456789\nModelo: 12345\nFabricante: NRV"},
        {5105,
         "Código de Erro: VTG, CRN, HDF, VDF, IOC\nNúmero de Série: 123456789\nModelo: 12345\n"
         "Fabricante: NRV"},
        {5106,
         "Configuração anterior:\r\nSoquete #1: 16 MB, DIMM, 70 ns, S/N 123456789\n\n"
         "Configuração atual:\r\nSoquete #1: 4 MB, SIMM, 60 ns\n"},
        {5107,
         "Modelo: CPU Model\nVelocidade: 566 MHz\nID Passo a Passo: 0x05\nNúmero do Soquete: 1\n"
         "Número de Série do Sistema: 987654321"},
        {5108,
         "Número do Erro: 1736-0\nControlador de Disco 0, Unidade de Disco Rígido 0\n"
         "Modelo: IDE MODEL\nCapacidade: 500 MB\nNúmero de Série: 123456789\n"
         "Revisão de Firmware: 12345\nNúmero de Série do Sistema: 987654321"},
        {5109,
         "Número da Bateria: 0\nCapacidade Perdida: 80\nNúmero de Série: 123456789\n"
         "Número de Série do Sistema: 987654321"},
        {5110,
         "Número da Bateria: 0\nNúmero de Série: 123456789\nNúmero de Série do Sistema: 987654321"},
        {5111,
         "Número da Bateria: 0\nNúmero de Série: 123456789\nNúmero de Série do Sistema: 987654321"},
        {5112, "Número do Slot: 1"},
        {5113,
         "Nome do Fabricante: Norvel Computer Corp.\n"
         "Nome do Produto: PCMCIA 28800 FAX/DATA MODEM\nNúmero do Slot: 1"},
        {5114,
         "Nome do Fabricante: Norvel Computer Corp.\n"
         "Nome do Produto: PCMCIA 28800 FAX/DATA MODEM\nNúmero do Slot: 1"},
    };
    for (const Case& c : cases) {
        // The texts are the system's code page; the expectations are written in UTF-8.
        EXPECT_EQ(ComposeSampleAlert(c.titleId)->assetInfo, nrv::Utf8ToCp1252(c.assetInfo))
            << c.titleId;
    }
}

}  // namespace
