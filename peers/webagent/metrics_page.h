// The web agent's /metrics: the machine in the Prometheus text format (version 0.0.4), for a
// Prometheus that scrapes a fleet of machines.
#pragma once

#include <string>

namespace nrvwebagent {

// "text/plain; version=0.0.4; charset=utf-8"
extern const char* const kMetricsContentType;

// Every hardware item's status and whether it is normal, the cover's last removal, the last
// alert and the alerts raised per type since boot, whether the agent runs, and this process's
// own CPU, memory and descriptors. Labels name the machine (its folder) and the computer.
std::string MetricsPage();

// `text` as a label value: backslash, double quote and line feed escaped.
std::string LabelValue(const std::string& text);

}  // namespace nrvwebagent
