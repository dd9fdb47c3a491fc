// The hardware description as NRVHCI.DLL and `nrvmachine hw` read it: any bytes are checked
// without a crash, and a valid description answers every request at every point of its timeline.
#include <cstddef>
#include <cstdint>
#include <string>

#include "peers/hwsim/model/description_check.h"
#include "peers/hwsim/model/description_compiler.h"
#include "peers/hwsim/model/request_answer.h"
#include "peers/hwsim/model/request_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nrv::hwsim;
    const std::string text(reinterpret_cast<const char*>(data), size);
    DescriptionCheck check = CheckDescriptionText(text);
    check.Summary();
    if (!check.doc || !check.issues.empty()) return 0;
    auto compiled = CompileDescription(*check.doc).compiled;
    if (!compiled) __builtin_trap();  // valid, so it must compile
    for (double seconds : {0.0, 1.0, 1e9}) {
        auto state = compiled->At(seconds);
        for (int id = 0; id <= static_cast<int>(Request::PcCardThermal); ++id) {
            const RequestEntry& req = EntryOf(static_cast<Request>(id));
            std::uint8_t input[4] = {0, 0, 0, 0};
            std::uint8_t output[kLargestOutput] = {};
            AnswerRequest(*state, req, input, output);
        }
    }
    return 0;
}
