// NRVALERT.EXE: the agent program. Its application object is made before the entry point.
#include "agent/app/alert_app.h"
#include "framework/core/win_app.h"

CAlertApp theApp;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
