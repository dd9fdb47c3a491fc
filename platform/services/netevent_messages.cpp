// NETEVENT.DLL: the texts of the service control manager's event log entries, in Portuguese
// (Brazil), the system's language.
#include "platform/include/nrv/message_table.h"

NRV_MESSAGE_TABLE(R"({"Language": 1046, "Messages": {
  "0xC0001B58": "Falha ao iniciar o serviço %1 devido ao seguinte erro: %n%2",
  "0xC0001B61": "Tempo limite (%1 milissegundos) atingido ao aguardar a conexão do serviço %2.",
  "0xC0001B6E": "O serviço %1 travou ao iniciar.",
  "0xC0001B6F": "O serviço %1 foi encerrado com o seguinte erro: %n%2",
  "0xC0001B70": "O serviço %1 foi encerrado com o erro específico do serviço %2.",
  "0xC0001B7A": "O serviço %1 foi encerrado inesperadamente (código de saída %2).",
  "0x40001B7C": "O serviço %1 entrou no estado %2."}})");
