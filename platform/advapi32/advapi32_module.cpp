// ADVAPI32.DLL and KTMW32.DLL as programs look up their newer calls by name: the registry's
// transacted and tree calls, and the transactions themselves. ADVAPI32.DLL is in every process
// from its start; KTMW32.DLL is there once someone loads it.
#include "platform/include/registry.h"
#include "platform/include/transactions.h"
#include "platform/kernel32/builtin_modules.h"

namespace nrv {
namespace {

const BuiltinModuleRegistrar kAdvapi32("ADVAPI32.DLL", true);
const BuiltinExportRegistrar kRegCreateKeyTransacted("ADVAPI32.DLL", "RegCreateKeyTransactedA",
                                                     &RegCreateKeyTransacted);
const BuiltinExportRegistrar kRegOpenKeyTransacted("ADVAPI32.DLL", "RegOpenKeyTransactedA",
                                                   &RegOpenKeyTransacted);
const BuiltinExportRegistrar kRegDeleteTree("ADVAPI32.DLL", "RegDeleteTreeA", &RegDeleteTree);
const BuiltinExportRegistrar kRegCreateKeyTransactedW("ADVAPI32.DLL", "RegCreateKeyTransactedW",
                                                      &RegCreateKeyTransactedW);
const BuiltinExportRegistrar kRegOpenKeyTransactedW("ADVAPI32.DLL", "RegOpenKeyTransactedW",
                                                    &RegOpenKeyTransactedW);
const BuiltinExportRegistrar kRegDeleteTreeW("ADVAPI32.DLL", "RegDeleteTreeW", &RegDeleteTreeW);

const BuiltinModuleRegistrar kKtmw32("KTMW32.DLL", false);
const BuiltinExportRegistrar kCreateTransaction("KTMW32.DLL", "CreateTransaction",
                                                &CreateTransaction);
const BuiltinExportRegistrar kCommitTransaction("KTMW32.DLL", "CommitTransaction",
                                                &CommitTransaction);
const BuiltinExportRegistrar kRollbackTransaction("KTMW32.DLL", "RollbackTransaction",
                                                  &RollbackTransaction);

}  // namespace
}  // namespace nrv
