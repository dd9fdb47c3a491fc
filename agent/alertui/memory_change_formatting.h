// The texts of a memory configuration change: every reported socket as stored in the confirmed
// snapshot and as the hardware reports it now, for the alert window and, in English, for the
// SNMP and DMI channels. A socket without a stored image gets one from the hardware first.
#pragma once

#include <string>

// "Configuração anterior:\r\n", one line per socket, "\n", "Configuração atual:\r\n", one line per
// socket; each line ends with "\n".
std::string FormatMemoryChange();

// "Memory configuration change.  The following have changed:\n", "Prev:\n" and one line per
// socket, "\n", "Curr:\n" and one line per socket.
std::string FormatMemoryChangeSummary();
