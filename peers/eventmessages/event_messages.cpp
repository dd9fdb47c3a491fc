// NrvEvnt.Dll: the texts of the agent's event log entries (message identifiers 0x800203E8 to
// 0x800203FA, one per kind of alert, then 0x800203FB for the battery back to normal, which
// follows the others so that none of theirs moves) and of its category 1, in Portuguese (Brazil),
// the system's language. Each text uses its entry's insertion strings in their order, %1 first.
// Identifier 0 serves the service wrapper's own error entries, which carry the error and the failed
// call.
#include "platform/include/nrv/message_table.h"
#include "platform/include/nrv/version_resource.h"

NRV_VERSION_RESOURCE(R"({"Translation": [[1046, 1252]],
  "StringFileInfo": {"041604E4": {
    "CompanyName": "Norvel", "FileDescription": "Norvel mensagens de eventos de alerta",
    "FileVersion": "1.10", "InternalName": "NrvEvnt", "OriginalFilename": "NrvEvnt.Dll",
    "ProductName": "Norvel Local Alerter", "ProductVersion": "1.10"}}})");

NRV_MESSAGE_TABLE(R"({"Language": 1046, "Messages": {
  "0": "%1: %2",
  "1": "Alerta de hardware",
  "0x800203E8": "A temperatura do sistema voltou ao normal.",
  "0x800203E9": "A temperatura do sistema atingiu um nível crítico.",
  "0x800203EA": "A previsão de falha do disco rígido %1 voltou ao normal. Modelo: %2. Número de série: %3. Número de série do sistema: %4.",
  "0x800203EB": "Erro %1: o disco rígido %2 (%3) prevê uma falha. Modelo: %4. Capacidade: %5 MB. Número de série: %6. Revisão do firmware: %7. Número de série do sistema: %8.",
  "0x800203EC": "O estado da unidade SCSI mudou para %1 (controlador %2, barramento %3, dispositivo %4).",
  "0x800203ED": "A memória ECC do módulo %1 voltou ao normal.",
  "0x800203EE": "Erros corrigíveis de memória ECC em excesso no soquete %1. Número de série do módulo: %2. Tipo: %3. Tamanho: %4 MB.",
  "0x800203EF": "A condição do monitor (%1) voltou ao normal.",
  "0x800203F0": "Falha de %1 no monitor (condição %2). Número de série: %3. Modelo: %4. Fabricante: %5.",
  "0x800203F1": "A configuração de memória mudou. Soquetes alterados: %1.%nConfiguração anterior:%n%2Configuração atual:%n%3",
  "0x800203F2": "A tampa do computador foi removida em %1 às %2.",
  "0x800203F3": "O processador voltou ao normal.",
  "0x800203F4": "Falha prevista no processador %1 (%2 MHz, identificação %3) do soquete %4: erros corrigíveis em excesso. Número de série do sistema: %5.",
  "0x800203F5": "Erro %1: erros de transferência Ultra ATA (CRC) em excesso no disco rígido %2 (%3). Modelo: %4. Capacidade: %5 MB. Número de série: %6. Revisão do firmware: %7. Número de série do sistema: %8.",
  "0x800203F6": "A bateria %1 perdeu %2%% da capacidade de projeto. Número de série da bateria: %3. Número de série do sistema: %4.",
  "0x800203F7": "Falha na bateria %1: ela não carrega ou deixou de funcionar. Número de série da bateria: %2. Número de série do sistema: %3.",
  "0x800203F8": "A temperatura da placa PC Card do slot %1 voltou a um nível seguro.",
  "0x800203F9": "Temperatura de aviso em uma placa PC Card (fabricante, produto e slot, ou apenas o slot): %1 %2 %3",
  "0x800203FA": "Temperatura crítica em uma placa PC Card (fabricante, produto e slot, ou apenas o slot): %1 %2 %3",
  "0x800203FB": "A bateria %1 voltou ao normal. Número de série da bateria: %2. Número de série do sistema: %3."}})");
