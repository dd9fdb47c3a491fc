// The machine's numbered logs (print jobs, shell requests) listed a line each, in record order:
// `[--json] [--since N]` after the subcommand; records are read in batches, so a long log never
// sits in memory whole.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/nrvmachine/command.h"

namespace nrvtool {

// One JSON object on one line; text that is not UTF-8 is replaced, never thrown on.
inline std::string JsonLine(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// `read(since, most)` gives up to `most` records after `since`; `words` and `json` give a
// record's two forms. args[0] is the subcommand.
template <typename Read, typename Words, typename Json>
int PrintRecordLog(const std::vector<std::string>& args, Read read, Words words, Json json) {
    bool asJson = false;
    std::int64_t since = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json")
            asJson = true;
        else if (args[i] == "--since")
            since = TakeRecordNumber(args, i);
        else
            throw UsageError("unknown argument " + args[i]);
    }
    constexpr std::size_t kBatch = 1000;
    for (;;) {
        const auto records = read(since, kBatch);
        for (const auto& r : records) {
            std::cout << (asJson ? JsonLine(json(r)) : words(r)) << "\n";
            since = r.record;
        }
        if (!std::cout) throw CommandError("cannot write the output");
        if (records.size() < kBatch) return 0;
    }
}

}  // namespace nrvtool
