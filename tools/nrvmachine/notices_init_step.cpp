// `nrvmachine init` makes the machine's record of notices, so that the first processes that
// call a peer DLL find it there instead of racing each other to create it.
#include "peers/notices_store/notice_store.h"
#include "platform/machine/machine_setup.h"

namespace nrvtool {
namespace {

const nrv::InitStepRegistrar kNoticeRecord(50, "notice record",
                                           [](const nrv::MachineSetupOptions&) {
                                               nrvpeer::CreateNoticeRecord();
                                           });

}  // namespace
}  // namespace nrvtool
