// The record of notices on Windows: notices.jsonl in the machine's directory, one JSON object a
// line in the form `nrvmachine notices --json` prints, appended under a machine-wide mutex.
#include <windows.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "peers/notices_store/notice_store.h"
#include "platform/include/nrv/extensions.h"

namespace nrvpeer {
namespace {

constexpr const char* kMutexName = "NRV Notices Record";
// A writer holds the record for one append; a holder that hangs longer is not waited for.
constexpr DWORD kLockTimeoutMs = 5000;

std::string RecordPath() {
    return nrv::MachineDirectory() + "\\notices.jsonl";
}

class RecordLock {
public:
    RecordLock() : mutex_(CreateMutexA(nullptr, FALSE, kMutexName)) {
        const DWORD waited = mutex_ ? WaitForSingleObject(mutex_, kLockTimeoutMs) : WAIT_FAILED;
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            if (mutex_) CloseHandle(mutex_);
            throw std::runtime_error("cannot lock the notices record");
        }
    }
    ~RecordLock() {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    HANDLE mutex_;
};

nlohmann::json ToJson(const Notice& n) {
    nlohmann::json line = {{"record", n.record},
                           {"timeMicros", n.timeMicros},
                           {"channel", NoticeChannelName(n.channel)},
                           {"type", n.type},
                           {"value", n.value}};
    if (n.text) line["text"] = *n.text;
    return line;
}

Notice FromJson(const nlohmann::json& line) {
    Notice n;
    n.record = line.at("record").get<std::int64_t>();
    n.timeMicros = line.at("timeMicros").get<std::int64_t>();
    if (!ParseNoticeChannel(line.at("channel").get<std::string>(), n.channel))
        throw std::runtime_error("a notice of an unknown channel");
    n.type = line.at("type").get<std::uint32_t>();
    n.value = line.at("value").get<std::uint64_t>();
    if (line.contains("text")) n.text = line.at("text").get<std::string>();
    return n;
}

// Every notice of the record, in order.
std::vector<Notice> ReadAll() {
    std::vector<Notice> notices;
    std::ifstream in(RecordPath());
    for (std::string text; std::getline(in, text);)
        if (!text.empty()) notices.push_back(FromJson(nlohmann::json::parse(text)));
    return notices;
}

}  // namespace

void CreateNoticeRecord() {
    RecordLock lock;
    std::ofstream(RecordPath(), std::ios::app);
}

std::int64_t AppendNotice(const Notice& notice) {
    RecordLock lock;
    Notice numbered = notice;
    numbered.record = static_cast<std::int64_t>(ReadAll().size()) + 1;
    std::ofstream out(RecordPath(), std::ios::app | std::ios::binary);
    out << ToJson(numbered).dump() << "\n";
    out.flush();
    if (!out) throw std::runtime_error("cannot append to " + RecordPath());
    return numbered.record;
}

std::vector<Notice> ReadNotices(std::int64_t afterRecord, std::size_t limit) {
    std::vector<Notice> out;
    for (const Notice& n : ReadAll()) {
        if (n.record > afterRecord && out.size() < limit) out.push_back(n);
    }
    return out;
}

}  // namespace nrvpeer
