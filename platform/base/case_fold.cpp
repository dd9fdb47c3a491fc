#include "platform/base/case_fold.h"

namespace nrv {

unsigned char FoldCaseByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
        case 0x9A:  // s caron
        case 0x9C:  // oe
        case 0x9E:  // z caron
            return static_cast<unsigned char>(c - 0x10);
        case 0xFF:  // y diaeresis
            return 0x9F;
        default:
            return c;
    }
}

std::string FoldCase(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(FoldCaseByte(static_cast<unsigned char>(c)));
    return folded;
}

bool NamesEqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCaseByte(static_cast<unsigned char>(a[i])) !=
            FoldCaseByte(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

// A block of letters that alternate capital and small: [first, last], the capital at the even
// units when `evenCapital`, otherwise at the odd ones.
struct AlternatingBlock {
    char16_t first, last;
    bool evenCapital;
};
constexpr AlternatingBlock kAlternating[] = {
    {0x0100, 0x012F, true}, {0x0132, 0x0137, true},  {0x0139, 0x0148, false},
    {0x014A, 0x0177, true}, {0x0179, 0x017E, false}, {0x01CD, 0x01DC, false},
    {0x01DE, 0x01EF, true}, {0x01F8, 0x021F, true},  {0x0222, 0x0233, true},
    {0x0246, 0x024F, true}, {0x03D8, 0x03EF, true},  {0x0460, 0x0481, true},
    {0x048A, 0x04BF, true}, {0x04C1, 0x04CE, false}, {0x04D0, 0x052F, true},
    {0x1E00, 0x1E95, true}, {0x1EA0, 0x1EFF, true},
};

// Small letters whose capital is not next to them.
struct Pair {
    char16_t small, capital;
};
constexpr Pair kPairs[] = {
    {0x00FF, 0x0178}, {0x0180, 0x0243}, {0x0183, 0x0182}, {0x0185, 0x0184}, {0x0188, 0x0187},
    {0x018C, 0x018B}, {0x0192, 0x0191}, {0x0195, 0x01F6}, {0x0199, 0x0198}, {0x019A, 0x023D},
    {0x019E, 0x0220}, {0x01A1, 0x01A0}, {0x01A3, 0x01A2}, {0x01A5, 0x01A4}, {0x01A8, 0x01A7},
    {0x01AD, 0x01AC}, {0x01B0, 0x01AF}, {0x01B4, 0x01B3}, {0x01B6, 0x01B5}, {0x01B9, 0x01B8},
    {0x01BD, 0x01BC}, {0x01BF, 0x01F7}, {0x01C6, 0x01C4}, {0x01C9, 0x01C7}, {0x01CC, 0x01CA},
    {0x01F3, 0x01F1}, {0x01F5, 0x01F4}, {0x023C, 0x023B}, {0x0242, 0x0241}, {0x03AC, 0x0386},
    {0x03AD, 0x0388}, {0x03AE, 0x0389}, {0x03AF, 0x038A}, {0x03C2, 0x03A3}, {0x03CC, 0x038C},
    {0x03CD, 0x038E}, {0x03CE, 0x038F}, {0x03F2, 0x03F9}, {0x03F8, 0x03F7}, {0x03FB, 0x03FA},
    {0x04CF, 0x04C0},
};

}  // namespace

char16_t FoldCaseUnit(char16_t unit) {
    if (unit < 0x80) return unit >= 'a' && unit <= 'z' ? static_cast<char16_t>(unit - 0x20) : unit;
    if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) return static_cast<char16_t>(unit - 0x20);
    // Greek and Cyrillic small letters a row below their capitals.
    if ((unit >= 0x03B1 && unit <= 0x03CB && unit != 0x03C2) || (unit >= 0x0430 && unit <= 0x044F))
        return static_cast<char16_t>(unit - 0x20);
    if (unit >= 0x0450 && unit <= 0x045F) return static_cast<char16_t>(unit - 0x50);
    for (const auto& block : kAlternating) {
        if (unit < block.first || unit > block.last) continue;
        const bool small = (unit % 2 == 0) != block.evenCapital;
        return small ? static_cast<char16_t>(unit - 1) : unit;
    }
    for (const auto& pair : kPairs)
        if (pair.small == unit) return pair.capital;
    return unit;
}

std::u16string FoldCase(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& unit : folded) unit = FoldCaseUnit(unit);
    return folded;
}

}  // namespace nrv
