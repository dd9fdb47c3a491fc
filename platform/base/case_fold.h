// Names Windows compares without regard to case: files and directories, registry keys and
// values, event logs and sources, modules, window classes and registered messages. The letters
// are those of Windows-1252 (A-Z, À-Þ but ×, Š Œ Ž Ÿ), folded to upper case as Windows folds
// them, so a folded name also sorts the way the registry orders its keys.
#pragma once

#include <string>

namespace nrv {

unsigned char FoldCaseByte(unsigned char c);
std::string FoldCase(const std::string& name);
bool NamesEqualNoCase(const std::string& a, const std::string& b);

}  // namespace nrv
