#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "agent/res/string_table.h"

namespace {

// The identifiers the table must hold, block by block, each range inclusive.
const std::vector<std::pair<UINT, UINT>> kIdRanges = {
    {128, 128},   {3000, 3009}, {3100, 3113}, {3200, 3211},  {3300, 3310}, {3400, 3405},
    {3500, 3508}, {3600, 3608}, {3700, 3705}, {3800, 3808},  {3900, 3906}, {4000, 4004},
    {5000, 5000}, {5100, 5114}, {5120, 5121}, {5200, 5205},  {5210, 5211}, {5220, 5221},
    {5230, 5233}, {5300, 5301}, {5400, 5400}, {6000, 6001},  {7000, 7007}, {8000, 8008},
    {8010, 8015}, {8020, 8025}, {8030, 8035}, {57344, 57345}};

std::vector<UINT> ExpectedIds() {
    std::vector<UINT> ids;
    for (auto [first, last] : kIdRanges)
        for (UINT id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

TEST(StringTable, HoldsExactlyTheTableIdentifiers) {
    const std::vector<UINT> expected = ExpectedIds();
    ASSERT_EQ(expected.size(), 173u);
    const auto ids = AppStringIds();
    EXPECT_EQ(std::vector<UINT>(ids.begin(), ids.end()), expected);
    for (UINT id : expected) {
        EXPECT_TRUE(HasAppString(id)) << id;
        EXPECT_FALSE(LoadAppString(id).empty()) << id;
    }
    std::vector<UINT> absent = {0, 65535, 0x10000 + 3000, 0xFFFFFFFFu};
    for (auto [first, last] : kIdRanges) {
        absent.push_back(first - 1);
        absent.push_back(last + 1);
    }
    for (UINT id : absent) {
        EXPECT_FALSE(HasAppString(id)) << id;
        EXPECT_EQ(LoadAppString(id), "") << id;
    }
}

// Windows-1252 bytes, written out: accents, double blanks, trailing blanks, line breaks, quotes.
TEST(StringTable, TrickyTextsAreExactWindows1252Bytes) {
    // clang-format off
    const std::map<UINT, std::string> cases = {
        {128, "NrvAlert\n\nNrvAlert\n\n\nNrvAlert.Document\nNrvAlert Document"},
        {3001, "A temperatura interna do computador se elevou a um n\xEDvel arriscado.  Se n\xE3o se "
               "tomar provid\xEAncias, o computador se desligar\xE1 automaticamente sem aviso adicional."},
        {3002, "A\xE7\xF5" "es recomendadas:\r\n\r\n"},
        {3008, "Mantenha o computador desligado durante 5 minutos.  Depois disso, dever\xE1 ser "
               "poss\xEDvel ligar o computador sem perigo.\r\n"},
        {3009, "Entre em contato com o Administrador do Sistema caso ainda tenha problemas."},
        {3101, "A Unidade de Disco R\xEDgido SMART detecta uma falha iminente. Recomenda-se uma "
               "a\xE7\xE3o imediata uma vez que os dados em %s poder\xE3o ser perdidos."},
        {3106, "N\xFAmero do Erro: %d-%u"},
        {3107, "Controlador de Disco %u, Unidade de Disco R\xEDgido %u"},
        {3110, "Capacidade: %lg MB"},
        {3207, "Pe\xE7" "a ao Administrador do Sistema que execute o diagn\xF3stico F10 'Teste "
               "Longo da RAM' se ainda estiver tendo problemas."},
        {3305, "Certifique-se de que o fluxo de ar ao redor do monitor n\xE3o est\xE1 obstru\xED"
               "do e ligue-o novamente\r\n"},
        {3507, "Soquete #%d: %d MB, %s, %d ns"},
        {3601, "Um n\xFAmero excessivo de erros corrig\xEDveis foram detectados na CPU"},
        {3701, "O Monitor de Integridade da Ultra ATA detectou um n\xFAmero excessivo de erros de "
               "transmiss\xE3o de dados entre a(s) unidade(s) de disco r\xEDgido %s e o processador."},
        {3803, "Se estiver utilizando v\xE1rias baterias, execute o Utilit\xE1rio de Economia de "
               "Energia Norvel para identificar a localiza\xE7\xE3o da bateria. \r\n"},
        {3903, "Certifique-se de que todas as baterias est\xE3o operando dentro da faixa de "
               "temperatura recomendada. \r\n"},
        {3904, "Verifique se objetos estranhos est\xE3o nos slots para bateria. \r\n"},
        {3905, "Remova e reinsira todas as baterias para continuar a opera\xE7\xE3o normal da "
               "bateria. \r\n"},
        {4001, "A bateria falhou e precisa ser substitu\xED" "da"},
        {4004, "Recicle a bateria antiga. Para obter informa\xE7\xF5" "es sobre como se descartar "
               "da bateria, consulte a documenta\xE7\xE3o que veio com o computador.\r\n"},
        {5205, "Observa\xE7\xE3o: Para obter informa\xE7\xF5" "es sobre como alterar o status do "
               "%s, clique o bot\xE3o Ajuda"},
        {5233, "This is a test trap."},
        {7001, "ERRO: NRVHCI.DLL n\xE3o pode ser carregado."},
        {7002, "ERRO: Impossibilitado de carregar o KERNEL32.DLL"},
        {7003, "NRVAlert j\xE1 se encontra em execu\xE7\xE3o."},
        {7005, "Trelvane da Norvel"},
        {8010, "Notifica\xE7\xE3o de Advert\xEAncia de Alerta T\xE9rmico da Placa PC."},
        {8015, "Desligue a Placa PC para evitar condi\xE7\xF5" "es de superaquecimento ou de perda "
               "de dados"},
        {8025, "Se esta condi\xE7\xE3o ocorre freq\xFC" "entemente, entre em contato com o "
               "Administrador de Sistema ou com o Revendedor Autorizado da Norvel.\r\n"},
        {8033, "A Placa PC desligar\xE1 em: %d  segundos."},
        {57344, "NrvAlert"},
        {57345, "Ready"},
    };
    // clang-format on
    for (const auto& [id, bytes] : cases) EXPECT_EQ(LoadAppString(id), bytes) << id;
}

// One row per alert block: its actions range and whether its last step ends in a line break.
struct ActionsBlock {
    UINT heading;
    UINT last;
    bool lastEndsInCrLf;
};

TEST(StringTable, ActionBlocksHaveOneHeadingAndCrLfStepLines) {
    const ActionsBlock blocks[] = {{3002, 3009, false}, {3102, 3105, false}, {3202, 3207, false},
                                   {3302, 3306, false}, {3402, 3405, false}, {3502, 3504, false},
                                   {3602, 3604, false}, {3702, 3705, false}, {3802, 3805, true},
                                   {3902, 3906, false}, {4002, 4004, true},  {8002, 8008, true},
                                   {8012, 8015, false}, {8022, 8025, true}};
    for (const auto& b : blocks) {
        EXPECT_EQ(LoadAppString(b.heading),
                  "A\xE7\xF5"
                  "es recomendadas:\r\n\r\n")
            << b.heading;
        for (UINT id = b.heading + 1; id < b.last; ++id)
            EXPECT_TRUE(LoadAppString(id).ends_with("\r\n")) << id;
        EXPECT_EQ(LoadAppString(b.last).ends_with("\r\n"), b.lastEndsInCrLf) << b.last;
    }
}

// The conversions of a printf format, e.g. "%d%u"; "%%" is no conversion.
std::string Conversions(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::size_t end = text.find_first_not_of("-+ #0123456789.hlLjzt", i + 1);
        if (end == std::string::npos) return out + "<unterminated>";
        if (text[end] != '%') out += text.substr(i, end - i + 1);
        i = end;
    }
    return out;
}

// The formatters pass arguments for exactly these conversions; any other would be undefined.
TEST(StringTable, FormatConversionsAreExactlyTheExpectedOnes) {
    const std::map<UINT, std::string> formats = {
        {3101, "%s"},  {3106, "%d%u"}, {3107, "%u%u"},     {3108, "%u%u"}, {3109, "%s"},
        {3110, "%lg"}, {3111, "%s"},   {3112, "%s"},       {3113, "%s"},   {3208, "%s"},
        {3209, "%s"},  {3210, "%s"},   {3211, "%d"},       {3307, "%s"},   {3308, "%s"},
        {3309, "%s"},  {3310, "%s"},   {3507, "%d%d%s%d"}, {3508, "%s"},   {3605, "%s"},
        {3606, "%d"},  {3607, "%s"},   {3608, "%s"},       {3701, "%s"},   {3806, "%d"},
        {3807, "%d"},  {3808, "%s"},   {5202, "%s"},       {5203, "%s"},   {5204, "%s"},
        {5205, "%s"},  {5210, "%s"},   {5211, "%s"},       {8030, "%s"},   {8031, "%s"},
        {8032, "%d"},  {8033, "%d"}};
    for (UINT id : AppStringIds()) {
        auto it = formats.find(id);
        EXPECT_EQ(Conversions(LoadAppString(id)), it == formats.end() ? "" : it->second) << id;
    }
}

// Texts are printable Windows-1252 with CR LF line breaks; only the document template, a list of
// fields, breaks with bare line feeds. Latin-1 letters only: no byte of 0x80..0x9F.
TEST(StringTable, TextsHoldOnlyPrintableLatin1AndCrLfPairs) {
    for (UINT id : AppStringIds()) {
        const std::string text = LoadAppString(id);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '\r') {
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << id << " at " << i;
            } else if (c == '\n') {
                EXPECT_TRUE(id == IDS_DOCUMENT_TEMPLATE || (i > 0 && text[i - 1] == '\r'))
                    << id << " at " << i;
            } else {
                EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c >= 0xA0) << id << " byte " << int(c);
            }
        }
    }
}

}  // namespace
