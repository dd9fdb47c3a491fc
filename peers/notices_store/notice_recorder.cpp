#include "peers/notices_store/notice_recorder.h"

#include <atomic>
#include <cstdio>
#include <exception>

#include "peers/notices_store/notice_store.h"
#include "platform/include/nrv/extensions.h"

namespace nrvpeer {
namespace {

// One report per module is enough to tell something is wrong; a report per alert would flood
// the caller's error output.
std::atomic<bool> g_failureReported{false};

void ReportFailureOnce(const char* moduleName, const char* what) noexcept {
    if (g_failureReported.exchange(true)) return;
    std::fprintf(stderr, "%s: cannot record the call: %s\n", moduleName, what);
}

}  // namespace

bool RecordNotice(const char* moduleName, NoticeChannel channel, std::uint32_t type,
                  std::uint64_t value, std::optional<std::string_view> cp1252Text) noexcept {
    try {
        Notice notice;
        notice.timeMicros = nrv::MachineNowMicros();
        notice.channel = channel;
        notice.type = type;
        notice.value = value;
        if (cp1252Text) notice.text = nrv::Cp1252ToUtf8(std::string(*cp1252Text));
        AppendNotice(notice);
        return true;
    } catch (const std::exception& e) {
        ReportFailureOnce(moduleName, e.what());
    } catch (...) {
        ReportFailureOnce(moduleName, "unknown failure");
    }
    return false;
}

}  // namespace nrvpeer
