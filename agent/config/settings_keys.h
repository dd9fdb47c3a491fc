// Where the agent keeps its configuration: its service key and the "Parameters" subkey that
// administrators fill by hand, both under HKEY_LOCAL_MACHINE.
#pragma once

inline constexpr const char* kSettingsKeyPath = "System\\CurrentControlSet\\Services\\NRVALERT";
inline constexpr const char* kParametersKeyPath =
    "System\\CurrentControlSet\\Services\\NRVALERT\\Parameters";
