// Names Windows compares without regard to case: files and directories, event logs and sources,
// modules, window classes and registered messages in Windows-1252, whose letters (A-Z, À-Þ but
// ×, Š Œ Ž Ÿ) fold to upper case as Windows folds them; registry keys and values in UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace nrv {

unsigned char FoldCaseByte(unsigned char c);
std::string FoldCase(const std::string& name);
bool NamesEqualNoCase(const std::string& a, const std::string& b);

// The same folding over UTF-16, for names kept in Unicode (the registry's): upper case as
// Windows NT's table has it for the Latin letters (Latin-1, Extended-A and B, Extended
// Additional), Greek and Cyrillic; the letters of Windows-1252 fold as above (and ƒ to Ƒ). A
// letter whose capital lies in another script or in ASCII (the dotless i, the long s, the micro
// sign) and the characters past U+FFFF stay as they are.
char16_t FoldCaseUnit(char16_t unit);
std::u16string FoldCase(std::u16string_view name);

}  // namespace nrv
