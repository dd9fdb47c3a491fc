// The machine's numbered logs (the event log, the notice record, print jobs, shell requests)
// listed a line each, in record order, by one reader: `[--json] [--since N] [--follow]` beside a
// command's own options. Records are read in batches, so a long log never sits in memory whole;
// --follow then sleeps on the store's change word (platform/machine/store_changes.h) and prints
// each new record as it comes, until stopped.
#pragma once

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/machine/store_changes.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {

// One JSON object on one line; text that is not UTF-8 is replaced, never thrown on.
inline std::string JsonLine(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct RecordLogOptions {
    bool json = false;
    std::int64_t since = 0;
    bool follow = false;
};

// Reads the options of ARGS from FIRST on: the common ones, and through `own(args, i)` the
// command's own (true when it took args[i], moving i past a value it took too).
template <typename Own>
RecordLogOptions ParseRecordLogOptions(const std::vector<std::string>& args, std::size_t first,
                                       Own own) {
    RecordLogOptions o;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == "--since") {
            o.since = TakeRecordNumber(args, i);
        } else if (a == "--follow") {
            o.follow = true;
        } else if (own(args, i)) {
        } else if (!a.empty() && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else {
            throw UsageError("takes no arguments, only options: " + a);
        }
    }
    return o;
}

inline RecordLogOptions ParseRecordLogOptions(const std::vector<std::string>& args,
                                              std::size_t first) {
    return ParseRecordLogOptions(
        args, first, [](const std::vector<std::string>&, std::size_t&) { return false; });
}

// Prints the records of STORE after `o.since`, each flushed as its line is written:
// `read(since, most)` gives up to `most` records after `since`, `line(record, json)` a record's
// line, or nothing for a record the command leaves out.
template <typename Read, typename Line>
int PrintRecordLog(const RecordLogOptions& o, const char* store, Read read, Line line) {
    constexpr std::size_t kBatch = 1000;
    std::int64_t since = o.since;
    for (;;) {
        // Watched before the read: a record that comes after it moves the word past this look.
        const nrv::FutexWatch watch = nrv::Watch(nrv::StoreChanges(store));
        for (;;) {
            const auto records = read(since, kBatch);
            for (const auto& r : records) {
                if (std::optional<std::string> text = line(r, o.json)) std::cout << *text << "\n";
                since = r.record;
            }
            std::cout.flush();
            if (!std::cout) throw CommandError("cannot write the output");
            if (records.size() < kBatch) break;
        }
        if (!o.follow) return 0;
        nrv::SleepOnFutexWords({watch}, std::nullopt);
    }
}

// The same for a log whose records have two plain forms: `words(record)` and `json(record)`
// (a JSON value, or its line already).
template <typename Read, typename Words, typename Json>
int PrintRecordLog(const RecordLogOptions& o, const char* store, Read read, Words words,
                   Json json) {
    return PrintRecordLog(o, store, read,
                          [&](const auto& r, bool asJson) -> std::optional<std::string> {
                              if (!asJson) return words(r);
                              auto value = json(r);
                              if constexpr (std::is_same_v<decltype(value), std::string>)
                                  return value;
                              else
                                  return JsonLine(value);
                          });
}

}  // namespace nrvtool
