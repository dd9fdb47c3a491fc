#include "platform/include/shell_execute.h"

#include "platform/base/case_fold.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "platform/machine/shell_log.h"
#include "platform/shell32/browser_launch.h"
#include "platform/shell32/machine_address.h"

namespace {

// Results above 32 are instance handles in name only: the shell's success is just a number.
constexpr std::intptr_t kOpened = 42;

std::string Text(LPCSTR s) {
    return s ? s : "";
}

bool IsOpen(const std::string& operation) {
    return operation.empty() || nrv::FoldCase(operation) == nrv::FoldCase("open");
}

// What the request comes to; `opened` is the address handed to the browser, if any.
std::intptr_t Carry(const nrv::ShellRequest& request, std::string& opened) {
    if (request.file.empty()) return SE_ERR_FNF;
    if (!IsOpen(request.operation) || !nrv::IsWebAddress(request.file)) return SE_ERR_NOASSOC;
    if (!nrv::Machine::Current().Settings().openUrls) return kOpened;
    const std::string address = nrv::HostAddress(request.file);
    if (!nrv::LaunchBrowser(address)) return SE_ERR_NOASSOC;
    opened = address;
    return kOpened;
}

}  // namespace

HINSTANCE ShellExecute(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                       LPCSTR lpDirectory, INT nShowCmd) {
    nrv::ShellRequest request;
    request.operation = Text(lpOperation);
    request.file = Text(lpFile);
    request.parameters = Text(lpParameters);
    request.directory = Text(lpDirectory);
    request.show = nShowCmd;
    try {
        request.program = nrv::CurrentImagePath();
        request.result = Carry(request, request.opened);
        nrv::AppendShellRequest(request);
    } catch (const nrv::MachineError&) {
        // No machine, or its record cannot be written: nothing was opened.
        if (request.result == 0) request.result = SE_ERR_ACCESSDENIED;
    }
    return reinterpret_cast<HINSTANCE>(request.result);
}
