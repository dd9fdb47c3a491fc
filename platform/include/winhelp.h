// The help viewer: WinHelp asks it to show a help file's topic in the machine's help window (its
// title the help file's, "Ajuda do Alerta Local" for the agent's), with the file's contents and
// the topic's links; HELP_QUIT closes it. Each call is also written to standard error as
// "WinHelp: FILE command N data D" and recorded (platform/include/nrv/help_calls.h).
#pragma once

#include "platform/include/wintypes.h"

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_FINDER 0x000B

BOOL WinHelp(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
