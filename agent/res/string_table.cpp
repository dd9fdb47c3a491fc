// The string table. The texts are written here in UTF-8, as they read; the build converts them
// into one Windows-1252 block, so loading a text is a look-up and a copy.
#include "agent/res/string_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace {

struct SourceText {
    UINT id;
    std::u8string_view utf8;
};

// In ascending order of identifier; the build checks it.
// clang-format off
constexpr SourceText kSourceTexts[] = {
    // Framework strings: document template.
    {128, u8"NrvAlert\n\nNrvAlert\n\n\nNrvAlert.Document\nNrvAlert Document"},

    // Alert text block: system temperature.
    {3000, u8"Notificação sobre Temperatura Interna Arriscada"},
    {3001, u8"A temperatura interna do computador se elevou a um nível arriscado.  Se não se tomar providências, o computador se desligará automaticamente sem aviso adicional."},
    {3002, u8"Ações recomendadas:\r\n\r\n"},
    {3003, u8"Salve os arquivos abertos e saia de todos aplicativos.\r\n"},
    {3004, u8"Saia do Windows.\r\n"},
    {3005, u8"Desligue o computador quando o Windows indicar que é seguro fazê-lo.\r\n"},
    {3006, u8"Se a tampa do computador não estiver encaixada com firmeza, recoloque-a e aperte os parafusos.\r\n"},
    {3007, u8"Se notar que existem obstruições ao fluxo de ar em volta do computador, retire-as.\r\n"},
    {3008, u8"Mantenha o computador desligado durante 5 minutos.  Depois disso, deverá ser possível ligar o computador sem perigo.\r\n"},
    {3009, u8"Entre em contato com o Administrador do Sistema caso ainda tenha problemas."},

    // Alert text block: SMART hard drive, with the drive lines of IDE and SCSI drives.
    {3100, u8"Notificação sobre Falha Iminente da Unidade de Disco Rígido SMART"},
    {3101, u8"A Unidade de Disco Rígido SMART detecta uma falha iminente. Recomenda-se uma ação imediata uma vez que os dados em %s poderão ser perdidos."},
    {3102, u8"Ações recomendadas:\r\n\r\n"},
    {3103, u8"Anote as informações sobre a unidade e o sistema fornecidas a seguir.\r\n"},
    {3104, u8"Salve os dados importantes da unidade de disco rígido afetada.\r\n"},
    {3105, u8"Entre em contato com o Administrador do Sistema."},
    {3106, u8"Número do Erro: %d-%u"},
    {3107, u8"Controlador de Disco %u, Unidade de Disco Rígido %u"},
    {3108, u8"Bus %u, Dispositivo %u"},
    {3109, u8"Modelo: %s"},
    {3110, u8"Capacidade: %lg MB"},
    {3111, u8"Número de Série: %s"},
    {3112, u8"Revisão de Firmware: %s"},
    {3113, u8"Número de Série do Sistema: %s"},

    // Alert text block: ECC memory, with the memory module lines.
    {3200, u8"Notificação de Erro Corrigível de Memória"},
    {3201, u8"O número excessivo de erros corrigíveis de memória foram detectados no sistema."},
    {3202, u8"Ações recomendadas:\r\n\r\n"},
    {3203, u8"Anote as informações do módulo de memória fornecidas a seguir, caso estejam presentes.\r\n"},
    {3204, u8"Salve os arquivos abertos e saia de todos aplicativos.\r\n"},
    {3205, u8"Saia do Windows.\r\n"},
    {3206, u8"Desligue o sistema e ligue-o novamente.\r\n"},
    {3207, u8"Peça ao Administrador do Sistema que execute o diagnóstico F10 'Teste Longo da RAM' se ainda estiver tendo problemas."},
    {3208, u8"Número do Soquete: %s"},
    {3209, u8"Número de Série: %s"},
    {3210, u8"Tipo de Memória: %s"},
    {3211, u8"Tamanho da Memória: %d MB"},

    // Alert text block: monitor temperature, with the monitor lines.
    {3300, u8"Notificação de Temperatura Arriscada do Monitor"},
    {3301, u8"A temperatura interna do monitor subiu para um nível arriscado. Caso não se tome providências logo, o monitor poderá ficar danificado."},
    {3302, u8"Ações recomendadas:\r\n\r\n"},
    {3303, u8"Salve os arquivos abertos e saia de todos aplicativos.\r\n"},
    {3304, u8"Desligue o monitor durante 5 minutos.\r\n"},
    {3305, u8"Certifique-se de que o fluxo de ar ao redor do monitor não está obstruído e ligue-o novamente\r\n"},
    {3306, u8"Entre em contato com o Administrador do Sistema caso ainda tenha problemas."},
    {3307, u8"Código de Erro: %s"},
    {3308, u8"Número de Série: %s"},
    {3309, u8"Modelo: %s"},
    {3310, u8"Fabricante: %s"},

    // Alert text block: monitor hardware failure.
    {3400, u8"Notificação sobre Falha do Hardware do Monitor"},
    {3401, u8"Uma falha do hardware do monitor foi detectada no sistema."},
    {3402, u8"Ações recomendadas:\r\n\r\n"},
    {3403, u8"Salve os arquivos abertos e saia de todos aplicativos.\r\n"},
    {3404, u8"Desligue o monitor durante 5 minutos e ligue-o novamente.\r\n"},
    {3405, u8"Entre em contato com o Administrador do Sistema caso ainda tenha problemas."},

    // Alert text block: memory configuration change, with the socket lines.
    {3500, u8"Notificação sobre Alteração da Configuração da Memória"},
    {3501, u8"A configuração da memória do sistema foi alterada desde a última reinicialização do sistema."},
    {3502, u8"Ações recomendadas:\r\n\r\n"},
    {3503, u8"Anote as informações sobre o módulo de memória fornecidas a seguir.\r\n"},
    {3504, u8"Entre em contato com o Administrador do Sistema."},
    {3505, u8"Configuração anterior:\r\n"},
    {3506, u8"Configuração atual:\r\n"},
    {3507, u8"Soquete #%d: %d MB, %s, %d ns"},
    {3508, u8"S/N %s"},

    // Alert text block: CPU failure prediction, with the processor lines.
    {3600, u8"Notificação de Predição de Falhas do Pentium II"},
    {3601, u8"Um número excessivo de erros corrigíveis foram detectados na CPU"},
    {3602, u8"Ações recomendadas:\r\n\r\n"},
    {3603, u8"Substitua o processador indicado a seguir para evitar a perda de dados.\r\n"},
    {3604, u8"Entre em contato com o Administrador do Sistema caso ainda tenha problemas."},
    {3605, u8"Modelo: %s"},
    {3606, u8"Velocidade: %d MHz"},
    {3607, u8"ID Passo a Passo: %s"},
    {3608, u8"Número do Soquete: %s"},

    // Alert text block: Ultra ATA integrity.
    {3700, u8"Notificação de Erros de Integridade da Ultra ATA"},
    {3701, u8"O Monitor de Integridade da Ultra ATA detectou um número excessivo de erros de transmissão de dados entre a(s) unidade(s) de disco rígido %s e o processador."},
    {3702, u8"Ações recomendadas:\r\n\r\n"},
    {3703, u8"Mova os dispositivos que não são Ultra ATA para o controlador secundário.\r\n"},
    {3704, u8"Se os erros persistirem, substitua o cabo padrão de 40 pinos por um cabo Ultra ATA de 80 pinos. Entre em contato com o Revendedor Autorizado Norvel.\r\n"},
    {3705, u8"Entre em contato com o Administrador do Sistema caso ainda tenha problemas."},

    // Alert text block: battery degradation, with the battery lines.
    {3800, u8"Notificação sobre Degradação da Bateria"},
    {3801, u8"A bateria chegou a um ponto que não pode ser mais completamente recarregada."},
    {3802, u8"Ações recomendadas:\r\n\r\n"},
    {3803, u8"Se estiver utilizando várias baterias, execute o Utilitário de Economia de Energia Norvel para identificar a localização da bateria. \r\n"},
    {3804, u8"A calibração da bateria poderá melhorar seu desempenho. Para calibrar, recarregue a bateria e, logo após, descarregue-a completamente.\r\n"},
    {3805, u8"Como o desempenho da bateria diminuirá mais ainda, recomendamos que entre em contato com o Administrador de sistema ou com o Revendedor Autorizado Norvel para encomendar uma bateria sobressalente.\r\n"},
    {3806, u8"Número da Bateria: %d"},
    {3807, u8"Capacidade Perdida: %d"},
    {3808, u8"Número de Série: %s"},

    // Alert text block: battery charge failure.
    {3900, u8"Falha da Notificação sobre Carga da Bateria"},
    {3901, u8"Uma ou mais baterias não estão funcionando corretamente."},
    {3902, u8"Ações recomendadas:\r\n\r\n"},
    {3903, u8"Certifique-se de que todas as baterias estão operando dentro da faixa de temperatura recomendada. \r\n"},
    {3904, u8"Verifique se objetos estranhos estão nos slots para bateria. \r\n"},
    {3905, u8"Remova e reinsira todas as baterias para continuar a operação normal da bateria. \r\n"},
    {3906, u8"Se os problemas persistirem, entre em contato com o Administrador do Sistema ou com o Revendedor Autorizado Norvel."},

    // Alert text block: battery failure.
    {4000, u8"Notificação sobre Falha da Bateria"},
    {4001, u8"A bateria falhou e precisa ser substituída"},
    {4002, u8"Ações recomendadas:\r\n\r\n"},
    {4003, u8"Entre em Contato com o Administrador do Sistema ou com o Revendedor Autorizado Norvel para encomendar uma bateria sobressalente.\r\n"},
    {4004, u8"Recicle a bateria antiga. Para obter informações sobre como se descartar da bateria, consulte a documentação que veio com o computador.\r\n"},

    // Settings sheet caption and the alert titles of the settings list.
    {5000, u8"Propriedades do Alerta"},
    {5100, u8"Alerta da Temperatura do Sistema"},
    {5101, u8"Alerta do SMART IDE"},
    {5102, u8"Alerta do SMART SCSI"},
    {5103, u8"Alerta da Memória ECC"},
    {5104, u8"Alerta Térmico do Monitor"},
    {5105, u8"Alerta da Falha do Hardware do Monitor"},
    {5106, u8"Alerta de Alteração da Memória"},
    {5107, u8"Alerta de Integridade da CPU"},
    {5108, u8"Alerta de Integridade da Ultra ATA"},
    {5109, u8"Alerta da Degradação da Bateria"},
    {5110, u8"Falha na Carga da Bateria"},
    {5111, u8"Alerta de Falha da Bateria"},
    {5112, u8"Alerta de Segurança Térmica da Placa PC"},
    {5113, u8"Alerta de Advertência Térmica da Placa PC"},
    {5114, u8"Alerta de Condição Térmica Crítica da Placa PC"},
    {5120, u8"Esse recurso não é suportado na configuração atual de hardware."},
    {5121, u8"Para personalizar as ações recomendadas, edite o texto a seguir."},

    // Settings pages.
    {5200, u8"SNMP"},
    {5201, u8"DMI"},
    {5202, u8"%s não está ativo."},
    {5203, u8"%s está ativo sem extensões da Norvel."},
    {5204, u8"%s está ativo com extensões da Norvel."},
    {5205, u8"Observação: Para obter informações sobre como alterar o status do %s, clique o botão Ajuda"},
    {5210, u8"Adicionar Interrupção - %s Cadeia de Comunidade"},
    {5211, u8"Editar Interrupção - %s Cadeia de Comunidade"},
    {5220, u8"Demo"},
    {5221, u8"Teste"},
    {5230, u8"Simular Interrupção de Teste"},
    {5231, u8"A configuração da interrupção foi alterada. Pressione OK para salvar as alterações e enviar uma mensagem genérica de interrupção aos destinos configurados."},
    {5232, u8"A interrupção foi enviada com sucesso."},
    {5233, u8"This is a test trap."},
    {5300, u8"O software de cópia de reserva proativa não é detectado."},
    {5301, u8"O software de cópia de reserva proativa é detectado."},
    {5400, u8"Versão"},

    // Event log insertion texts of monitor alerts.
    {6000, u8"Hardware"},
    {6001, u8"Temperatura"},

    // Error and status messages.
    {7000, u8"A Criação de Mensagem de Evento de Registro Falhou."},
    {7001, u8"ERRO: NRVHCI.DLL não pode ser carregado."},
    {7002, u8"ERRO: Impossibilitado de carregar o KERNEL32.DLL"},
    {7003, u8"NRVAlert já se encontra em execução."},
    {7004, u8"Este equipamento não suporta dispositivos térmicos, dispositivos de unidade de disco rígido DFP, memória ECC ou dispositivos de falha de monitor"},
    {7005, u8"Trelvane da Norvel"},
    {7006, u8"Trelvane da Norvel com SNMP"},
    {7007, u8"ERRO: Impossibilitado de obter as frequências de poll."},

    // Alert text block: PC Card thermal safe.
    {8000, u8"Notificação do Alerta de Segurança Térmica da Placa PC"},
    {8001, u8"A temperatura operacional do slot da Placa PC esfriou desde o status de alerta anterior. As Placas PC podem ser, outra vez, utilizadas no slot especificado."},
    {8002, u8"Ações recomendadas:\r\n\r\n"},
    {8003, u8"Para assegurar que a Placa PC esteja reconfigurada e pronta para uso, verifique se os aplicativos normalmente usados com a Placa PC funcionam corretamente.\r\n"},
    {8004, u8"Se os aplicativos funcionam corretamente, nada mais precisará ser feito.\r\n"},
    {8005, u8"Se os aplicativos não puderem acessar a Placa PC ou desempenhar suas tarefas comuns, feche todos os aplicativos associados.\r\n"},
    {8006, u8"Remova e reinsira a Placa PC localizada no slot específico e repita as etapas relacionadas anteriormente.\r\n"},
    {8007, u8"Se o problema persistir, repita as etapas relacionadas anteriormente em um outro slot de Placa PC.\r\n"},
    {8008, u8"Entre em contato com o Administrador de Sistema ou com o Revendedor Autorizado do Norvel.\r\n"},

    // Alert text block: PC Card thermal warning.
    {8010, u8"Notificação de Advertência de Alerta Térmico da Placa PC."},
    {8011, u8"A Placa PC localizada no slot específico alcançou uma temperatura operacional que requer uso limitado e monitoração cuidadosa."},
    {8012, u8"Ações recomendadas:\r\n\r\n"},
    {8013, u8"Suspenda o uso da Placa PC a não ser que seja absolutamente necessária.\r\n"},
    {8014, u8"Salve todos os dados e feche todos os aplicativos que usam a Placa PC.\r\n"},
    {8015, u8"Desligue a Placa PC para evitar condições de superaquecimento ou de perda de dados"},

    // Alert text block: PC Card thermal critical.
    {8020, u8"Notificação Crítica de Alerta Térmico da Placa PC"},
    {8021, u8"A Placa PC localizada no slot específico alcançou uma temperatura operacional perigosa. A Placa PC será automaticamente desligada para evitar danos ao hardware. Poderá ocorrer uma perca de dados."},
    {8022, u8"Ações recomendadas:\r\n\r\n"},
    {8023, u8"Salve, imediatamente, todos os dados e feche os aplicativos usando a Placa PC.\r\n"},
    {8024, u8"Suspenda o uso e desligue a Placa PC para evitar condições de danos e perda de dados.\r\n"},
    {8025, u8"Se esta condição ocorre freqüentemente, entre em contato com o Administrador de Sistema ou com o Revendedor Autorizado da Norvel.\r\n"},

    // PC Card lines and the power-down countdown.
    {8030, u8"Nome do Fabricante: %s"},
    {8031, u8"Nome do Produto: %s"},
    {8032, u8"Número do Slot: %d"},
    {8033, u8"A Placa PC desligará em: %d  segundos."},
    {8034, u8"A Placa PC está desligada."},
    {8035, u8"A Placa PC não desligou."},

    // Framework strings: application title and idle prompt.
    {57344, u8"NrvAlert"},
    {57345, u8"Ready"},
};
// clang-format on

constexpr std::size_t kCount = std::size(kSourceTexts);

// Reads the character at `pos` and returns its Windows-1252 byte. The texts need ASCII and the
// Latin-1 letters only (U+00A0..U+00FF, the same bytes in Windows-1252); anything else, or broken
// UTF-8, is not a constant expression, so such a text stops the build instead of turning into '?'.
consteval char NextCp1252Byte(std::u8string_view text, std::size_t& pos) {
    const unsigned lead = text[pos++];
    if (lead < 0x80) return static_cast<char>(lead);
    if ((lead == 0xC2 || lead == 0xC3) && pos < text.size() && (text[pos] & 0xC0) == 0x80) {
        const unsigned cp = ((lead & 0x1F) << 6) | (text[pos++] & 0x3F);
        if (cp >= 0xA0) return static_cast<char>(cp);
    }
    throw "string table text outside ASCII and Latin-1";
}

consteval std::size_t Cp1252Size(std::u8string_view text) {
    std::size_t size = 0;
    for (std::size_t pos = 0; pos < text.size(); ++size) NextCp1252Byte(text, pos);
    return size;
}

consteval std::size_t TotalCp1252Size() {
    std::size_t total = 0;
    for (const SourceText& t : kSourceTexts) total += Cp1252Size(t.utf8);
    return total;
}

struct Slice {
    std::uint32_t offset;
    std::uint32_t size;
};

struct Cp1252Table {
    std::array<UINT, kCount> ids;      // ascending
    std::array<Slice, kCount> slices;  // slices[i] is the text of ids[i] in `bytes`
    std::array<char, TotalCp1252Size()> bytes;
};

consteval Cp1252Table BuildCp1252Table() {
    Cp1252Table table{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        const SourceText& t = kSourceTexts[i];
        if (t.id > 0xFFFF) throw "string identifiers are 16-bit";
        if (i > 0 && t.id <= kSourceTexts[i - 1].id) throw "string identifiers out of order";
        table.ids[i] = t.id;
        table.slices[i].offset = static_cast<std::uint32_t>(at);
        for (std::size_t pos = 0; pos < t.utf8.size();)
            table.bytes[at++] = NextCp1252Byte(t.utf8, pos);
        table.slices[i].size = static_cast<std::uint32_t>(at - table.slices[i].offset);
    }
    return table;
}

constexpr Cp1252Table kTable = BuildCp1252Table();

// The index of `id` in the table, or kCount.
std::size_t IndexOf(UINT id) {
    auto it = std::lower_bound(kTable.ids.begin(), kTable.ids.end(), id);
    if (it == kTable.ids.end() || *it != id) return kCount;
    return static_cast<std::size_t>(it - kTable.ids.begin());
}

}  // namespace

std::string LoadAppString(UINT id) {
    const std::size_t i = IndexOf(id);
    if (i == kCount) return {};
    return std::string(kTable.bytes.data() + kTable.slices[i].offset, kTable.slices[i].size);
}

bool HasAppString(UINT id) {
    return IndexOf(id) != kCount;
}

std::span<const UINT> AppStringIds() {
    return kTable.ids;
}
