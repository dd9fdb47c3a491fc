#include "tests/agent/device_poller_support.h"

#include <gtest/gtest.h>

namespace nrvtest {

std::vector<BYTE> IndexInput(DWORD index) {
    return {static_cast<BYTE>(index), static_cast<BYTE>(index >> 8),
            static_cast<BYTE>(index >> 16), static_cast<BYTE>(index >> 24)};
}

std::vector<BYTE> IdeRecord(DWORD status, DWORD letters, DWORD present, DWORD monitored) {
    std::vector<BYTE> record(kNhciIdeRecord.outputSize, 0);
    PutDword(record, 0, present);
    PutDword(record, 21, letters);
    PutDword(record, 25, monitored);
    PutDword(record, 29, status);
    return record;
}

std::vector<BYTE> ScsiRecord(BYTE status, DWORD letters) {
    std::vector<BYTE> record(kNhciScsiRecord.outputSize, 0);
    record[0] = status;
    PutDword(record, 77, letters);
    return record;
}

std::vector<BYTE> MonitorRecord(const std::map<std::size_t, BYTE>& conditions, DWORD present) {
    std::vector<BYTE> record(kNhciMonitorRecord.outputSize, 0);
    PutDword(record, 128, present);
    for (const auto& [offset, value] : conditions) record.at(offset) = value;
    return record;
}

void RunSourceCase(MonitorWindowSetup& w, const SourceCase& c) {
    SCOPED_TRACE(c.what);
    // Later answers win: this one silences what earlier cases answered.
    w.hw.Answer(c.request.requestClass, c.request.function, {}, kNhciNoSuchItem);
    (w.frame->*c.reset)();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE("poll " + std::to_string(i + 1));
        const PollStep& step = c.steps[i];
        w.hw.Answer(c.request.requestClass, c.request.function, c.input, step.result,
                    step.output);
        (w.frame->*c.poll)();
        EXPECT_EQ(w.capture.Take(), ExpectedChannels(step.alerts));
    }
}

}  // namespace nrvtest
