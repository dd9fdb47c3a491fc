// SNMP.EXE: chooses its part by the platform, and -CLOSE on Windows 95/98.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "peers/snmp/snmp_agent.h"
#include "platform/include/nrv/message_table.h"
#include "platform/include/os_version.h"
#include "platform/include/processes.h"

NRV_MESSAGE_TABLE(R"({"Language": 1046, "Messages": {
  "0x400003E9": "O serviço SNMP foi iniciado com êxito. Agentes de extensão: %1. Não carregados: %2. Destinos de interceptação: %3.",
  "0x800003EA": "O nome do destino de interceptação %1 não foi resolvido em %2 segundos; a interceptação não foi enviada a ele."}})");

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
        std::puts(
            "SNMP.EXE: the SNMP agent. On Windows NT the service \"SNMP\"; on Windows 95/98 a\n"
            "program, which SNMP.EXE -CLOSE ends.");
        return 0;
    }
    OSVERSIONINFO version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionEx(&version)) return 1;
    if (version.dwPlatformId == 2) return snmpagent::RunService();
    for (int i = 1; i < argc; ++i)
        if (strcasecmp(argv[i], "-CLOSE") == 0) return snmpagent::CloseRunningProgram();
    return snmpagent::RunProgram();
}
