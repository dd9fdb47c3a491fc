// nrvmachine fleet: many machines under one folder, made, booted, shut down, asked and told as
// one: what a Prometheus, two Alertmanagers and an SNMP trap receiver watch in a fleet's
// benchmark (tools/bench_fleet.sh). Each machine is driven by this program run on it, several
// at a time.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "peers/hwsim/model/default_description.h"
#include "tools/nrvmachine/command.h"

extern char** environ;

namespace nrvtool {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kFleetFile = "fleet.json";
constexpr unsigned kAtOnce = 8;  // machines driven at the same time
constexpr int kDefaultBasePort = 23010;

struct Outcome {
    int exitCode = 0;
    std::string out, err;
};

// This program run with `args`, its output and error read whole (each machine's command prints
// little), its input from /dev/null.
Outcome RunSelf(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {fs::read_symlink("/proc/self/exe").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw CommandError("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    Outcome o;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&o.out, &o.err};
    for (int open = spawned == 0 ? 2 : 0; open > 0;) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    if (spawned != 0) throw CommandError("cannot run " + argv[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

struct Member {
    std::string name, dir, computer, serial;
    int port = 0;
};

struct Fleet {
    fs::path dir;
    std::vector<Member> members;
};

Fleet ReadFleet(const std::string& dirText) {
    Fleet f;
    f.dir = fs::absolute(dirText);
    std::ifstream in(f.dir / kFleetFile);
    if (!in) throw CommandError("no fleet in " + f.dir.string() + " (fleet init makes one)");
    json doc = json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc["machines"].is_array())
        throw CommandError((f.dir / kFleetFile).string() + " is damaged");
    for (const auto& m : doc["machines"])
        f.members.push_back({m.value("name", ""), m.value("dir", ""), m.value("computer", ""),
                             m.value("serial", ""), m.value("port", 0)});
    return f;
}

// Runs `work` for every member, kAtOnce at a time; the results in member order.
template <class Work>
std::vector<Outcome> ForEach(const Fleet& f, Work work) {
    std::vector<Outcome> outcomes(f.members.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::min<std::size_t>(kAtOnce, f.members.size()); ++t)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < f.members.size();) outcomes[i] = work(f.members[i]);
        });
    for (auto& t : threads) t.join();
    return outcomes;
}

// The machine's hardware: the default description with a serial number of its own and a
// seeded timeline of `flips` changes of the system temperature (critical, then normal again),
// spaced so that each is seen by the minute's temperature poll, within `stormSeconds` after the
// first poll.
json HardwareOf(const std::string& serial, std::mt19937& random, int flips, int stormSeconds) {
    json doc = json::parse(nrv::hwsim::DefaultDescriptionText());
    doc["system"]["serialNumber"] = serial;
    json timeline = json::array();
    constexpr int kFirstPoll = 180, kSeen = 90;  // the first poll, and a poll's interval with room
    const int slots = std::max(1, stormSeconds / kSeen);
    std::uniform_int_distribution<int> jitter(0, 20);
    for (int k = 0; k < flips; ++k) {
        const int at =
            kFirstPoll + (k % slots) * kSeen + (k / slots) * stormSeconds + jitter(random);
        timeline.push_back({{"at", at},
                            {"set", "temperature/status"},
                            {"value", k % 2 == 0 ? "critical" : "normal"}});
    }
    doc["timeline"] = timeline;
    return doc;
}

int Init(const std::vector<std::string>& args) {
    std::string dir;
    int count = 0, basePort = kDefaultBasePort, flips = 6, stormSeconds = 600;
    unsigned seed = 1;
    std::vector<std::string> initArgs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto number = [&](const char* what, long long most) {
            const auto n = ParseNumber(TakeValue(args, i), what);
            if (n > static_cast<unsigned long long>(most))
                throw UsageError(std::string(what) + " must be at most " + std::to_string(most));
            return static_cast<int>(n);
        };
        if (a == "--count") {
            count = number("--count", 999);
        } else if (a == "--base-port") {
            basePort = number("--base-port", 65535);
        } else if (a == "--seed") {
            seed = static_cast<unsigned>(number("--seed", 0x7FFFFFFF));
        } else if (a == "--flips") {
            flips = number("--flips", 1000);
        } else if (a == "--storm-seconds") {
            stormSeconds = number("--storm-seconds", 86400);
        } else if (a == "--computer" || a == "--hardware" || a == "--web-agent-port" ||
                   a == "--web-agent") {
            throw UsageError(a + " is the fleet's own: each machine gets its own");
        } else if (dir.empty() && !a.empty() && a[0] != '-') {
            dir = a;
        } else {
            initArgs.push_back(a);  // the machines' own init options, with their values
        }
    }
    if (dir.empty() || count < 1) throw UsageError("fleet init needs DIR and --count N (1..999)");
    if (basePort != 0 && basePort + count - 1 > 65535)
        throw UsageError("--base-port leaves no room for " + std::to_string(count) + " ports");
    const fs::path root = fs::absolute(dir);
    if (fs::exists(root / kFleetFile))
        throw CommandError("a fleet is in " + root.string() + " already");
    fs::create_directories(root / "hardware");
    std::mt19937 random(seed);
    Fleet f{root, {}};
    for (int i = 1; i <= count; ++i) {
        char name[32], computer[32], serial[32];
        std::snprintf(name, sizeof name, "pc%03d", i);
        std::snprintf(computer, sizeof computer, "NRVPC%03d", i);
        std::snprintf(serial, sizeof serial, "NRV%05u%03d",
                      static_cast<unsigned>(random() % 100000), i);
        f.members.push_back(
            {name, (root / name).string(), computer, serial, basePort == 0 ? 0 : basePort + i - 1});
        std::ofstream(root / "hardware" / (std::string(name) + ".json"))
            << HardwareOf(serial, random, flips, stormSeconds).dump(2) << "\n";
    }
    const auto made = ForEach(f, [&](const Member& m) {
        std::vector<std::string> a = {"init",
                                      m.dir,
                                      "--computer",
                                      m.computer,
                                      "--hardware",
                                      (root / "hardware" / (m.name + ".json")).string(),
                                      "--web-agent-port",
                                      std::to_string(m.port)};
        a.insert(a.end(), initArgs.begin(), initArgs.end());
        return RunSelf(a);
    });
    json doc = {{"seed", seed}, {"machines", json::array()}};
    int failed = 0;
    for (std::size_t i = 0; i < f.members.size(); ++i) {
        const Member& m = f.members[i];
        if (made[i].exitCode != 0) {
            ++failed;
            std::cerr << m.name << ": " << made[i].err;
        }
        doc["machines"].push_back({{"name", m.name},
                                   {"dir", m.dir},
                                   {"computer", m.computer},
                                   {"serial", m.serial},
                                   {"port", m.port}});
    }
    std::ofstream(root / kFleetFile) << doc.dump(2) << "\n";
    std::cout << count - failed << " of " << count << " machines made in " << root.string()
              << " (seed " << seed << ")\n";
    return failed ? 1 : 0;
}

// boot or shutdown of every machine, with the time it took.
int EveryMachine(const std::string& verb, const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("fleet " + verb + " needs DIR");
    const Fleet f = ReadFleet(args[0]);
    const auto start = std::chrono::steady_clock::now();
    const auto outcomes = ForEach(f, [&](const Member& m) {
        Outcome o = RunSelf({"--machine", m.dir, verb});
        if (verb != "boot" || o.exitCode != 0) return o;
        // The agent runs as the service NRVALERT, which a first boot installs (the service
        // control manager must run for that) and starts; later boots start it themselves.
        auto installed = [&] {
            return RunSelf({"--machine", m.dir, "sc", "query", "NRVALERT"}).exitCode == 0;
        };
        if (installed()) return o;
        // /I needs an administrator, which the boot's NRVADMIN.EXE vouches for once it holds
        // its mutex: a moment after the boot, so the install is tried for at most 10 s.
        Outcome install;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            install = RunSelf({"--machine", m.dir, "run", "NRVALERT.EXE", "/I"});
            if (installed()) return RunSelf({"--machine", m.dir, "sc", "start", "NRVALERT"});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < until);
        install.exitCode = install.exitCode ? install.exitCode : 1;
        return install;
    });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int failed = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        if (outcomes[i].exitCode != 0) {
            ++failed;
            std::cerr << f.members[i].name << ": " << outcomes[i].out << outcomes[i].err;
        }
    std::cout << f.members.size() - failed << " of " << f.members.size() << " machines "
              << (verb == "boot" ? "booted" : "shut down") << " in " << std::fixed
              << std::setprecision(2) << seconds << " s\n";
    return failed ? 1 : 0;
}

int Status(const std::vector<std::string>& args) {
    bool asJson = false;
    std::string dir;
    for (const auto& a : args) {
        if (a == "--json")
            asJson = true;
        else if (dir.empty())
            dir = a;
        else
            throw UsageError("fleet status takes DIR [--json]");
    }
    if (dir.empty()) throw UsageError("fleet status needs DIR");
    const Fleet f = ReadFleet(dir);
    const auto outcomes = ForEach(f, [&](const Member& m) {
        return RunSelf({"--machine", m.dir, "status", "--json"});
    });
    json all = json::array();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const Member& m = f.members[i];
        json s = json::parse(outcomes[i].out, nullptr, false);
        json row = {{"name", m.name}, {"computer", m.computer}, {"dir", m.dir}, {"port", m.port}};
        if (s.is_discarded() || !s.is_object()) {
            row["error"] = outcomes[i].err;
        } else {
            row["booted"] = s["booted"];
            row["agentRunning"] = s["agentRunning"];
            row["processes"] = s["processes"].size();
            row["hardwareNotNormal"] = s["hardwareNotNormal"].size();
            row["lastAlerts"] = s["lastAlerts"].size();
            row["alertmanagerPushes"] = s.value("alertmanagerPushes", json::object());
        }
        all.push_back(row);
    }
    if (asJson) {
        std::cout << all.dump() << "\n";
        return 0;
    }
    std::cout << "machine  computer  booted  agent  processes  not normal  port\n";
    for (const auto& r : all) {
        if (r.contains("error")) {
            std::cout << r["name"].get<std::string>()
                      << "  cannot be read: " << r["error"].get<std::string>();
            continue;
        }
        std::cout << std::left << std::setw(9) << r["name"].get<std::string>() << std::setw(10)
                  << r["computer"].get<std::string>() << std::setw(8)
                  << (r["booted"].get<bool>() ? "yes" : "no") << std::setw(7)
                  << (r["agentRunning"].get<bool>() ? "runs" : "-") << std::setw(11)
                  << r["processes"].get<std::size_t>() << std::setw(12)
                  << r["hardwareNotNormal"].get<std::size_t>() << r["port"].get<int>() << "\n";
    }
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() < 2) throw UsageError("fleet run needs DIR and COMMAND...");
    const Fleet f = ReadFleet(args[0]);
    std::vector<std::string> command = {"--machine", ""};
    command.insert(command.end(), args.begin() + 1, args.end());
    const auto outcomes = ForEach(f, [&](const Member& m) {
        auto c = command;
        c[1] = m.dir;
        return RunSelf(c);
    });
    int worst = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        for (const auto* text : {&outcomes[i].out, &outcomes[i].err}) {
            std::istringstream lines(*text);
            for (std::string line; std::getline(lines, line);)
                (text == &outcomes[i].out ? std::cout : std::cerr)
                    << f.members[i].name << ": " << line << "\n";
        }
        worst = std::max(worst, outcomes[i].exitCode);
    }
    return worst;
}

// Prometheus' file_sd targets: each machine's web agent, at the port it serves on once booted
// (state/web-agent-port), else the port it was made with.
int Targets(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError("fleet targets needs DIR and FILE");
    const Fleet f = ReadFleet(args[0]);
    json targets = json::array();
    for (const auto& m : f.members) {
        int port = m.port;
        std::ifstream published(fs::path(m.dir) / "state/web-agent-port");
        if (int serving = 0; published >> serving && serving > 0) port = serving;
        if (port == 0) {
            std::cerr << "nrvmachine fleet: " << m.name << " serves on no known port (boot it)\n";
            continue;
        }
        targets.push_back(
            {{"targets", {"127.0.0.1:" + std::to_string(port)}},
             {"labels", {{"fleet_machine", m.name}, {"fleet_computer", m.computer}}}});
    }
    const fs::path file = args[1];
    const fs::path temporary = file.string() + ".tmp";
    std::ofstream(temporary) << targets.dump(2) << "\n";
    // Prometheus rereads the file when it changes: it is replaced whole, never seen half written.
    fs::rename(temporary, file);
    std::cout << targets.size() << " targets written to " << file.string() << "\n";
    return 0;
}

int RunFleet(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("needs init, boot, shutdown, status, run or targets");
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const std::string& verb = args[0];
    if (verb == "init") return Init(rest);
    if (verb == "boot" || verb == "shutdown") return EveryMachine(verb, rest);
    if (verb == "status") return Status(rest);
    if (verb == "run") return Run(rest);
    if (verb == "targets") return Targets(rest);
    throw UsageError("unknown fleet command " + verb);
}

const CommandRegistrar kFleet(
    {"fleet",
     "fleet init DIR --count N [--base-port P] [--seed S] [--flips K] [--storm-seconds T] "
     "[INIT OPTIONS] | boot DIR | shutdown DIR | status DIR [--json] | run DIR COMMAND... | "
     "targets DIR FILE",
     "Many machines under DIR, driven as one (eight at a time).\n\n"
     "  init DIR --count N   makes DIR/pc001 ... with computer names NRVPC001 ..., serial\n"
     "                       numbers of their own, web agents on ports P, P+1, ... (23010;\n"
     "                       0: any free port); each machine's hardware has a seeded timeline of "
     "K\n"
     "                       system temperature flips (6) within T seconds (600) after its\n"
     "                       first poll. Other options go to each machine's init\n"
     "                       (--snmp-extension, --alertmanager URL, --time-scale N, ...).\n"
     "  boot DIR, shutdown DIR   every machine, with the time it took; the first boot\n"
     "                       installs the agent as the service NRVALERT and starts it\n"
     "  status DIR [--json]  one line (an object) per machine\n"
     "  run DIR COMMAND...   nrvmachine COMMAND on every machine, each line led by its name\n"
     "  targets DIR FILE     Prometheus file_sd targets for the web agents",
     false, true, RunFleet, "make, boot, shut down and ask many machines at once"});

}  // namespace
}  // namespace nrvtool
