// The system's own icons (LoadIcon with a null instance), drawn in the era's 16 colours.
#include "platform/user32/painting/system_icons.h"

namespace nrv {

// Maps an icon's number to its picture, one string per row from the top and one character per
// pixel. The map is built on the first call and kept from then on. FindIconPixels passes the rows
// on with a fixed width of 32 and takes the height from their number, so an icon added here needs
// rows of exactly 32 characters. A number that is not in the map makes LoadIcon with a null
// instance fail with ERROR_RESOURCE_NAME_NOT_FOUND.
const std::map<int, std::vector<std::string>>& SystemIconPixels() {
    static const std::map<int, std::vector<std::string>> icons = {
        {32512,  // application
         {
             "................................", "................................",
             "................................", "..0000000000000000000000000000..",
             "..0444444444444444444444444440..", "..0444444444444444444444444440..",
             "..0444444444444444444444444440..", "..0444444444444444444444444440..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..",
             "..0FFFFFFFFFFFFFFFFFFFFFFFFFF0..", "..0000000000000000000000000000..",
             "................................", "................................",
             "................................", "................................",
         }},
        {32513,  // hand (stop)
         {
             "................................", "...........00000000.............",
             ".........000999999000...........", ".......0099999999999900.........",
             "......009999999999999900........", ".....09999999999999999990.......",
             "....0999999999999999999990......", "...009999999999999999999900.....",
             "...0999999999999999999999908....", "..099999FFF999999999FFF999908...",
             "..0999999FFF9999999FFF9999908...", ".009999999FFF99999FFF999999008..",
             ".0999999999FFF999FFF9999999908..", ".09999999999FFF9FFF999999999088.",
             ".099999999999FFFFF9999999999088.", ".0999999999999FFF99999999999088.",
             ".099999999999FFFFF9999999999088.", ".09999999999FFF9FFF999999999088.",
             ".0099999999FFF999FFF99999990088.", "..09999999FFF99999FFF9999990888.",
             "..0999999FFF9999999FFF999990888.", "...09999FFF999999999FFF9990888..",
             "...009999999999999999999900888..", "....0999999999999999999990888...",
             ".....099999999999999999908888...", "......0099999999999999008888....",
             ".......00999999999999008888.....", "........800099999900088888......",
             ".........8800000000888888.......", "...........888888888888.........",
             ".............88888888...........", "................................",
         }},
        {32514,  // question
         {
             "................................", "................................",
             "............00000000............", ".........000FFFFFFFF000.........",
             ".......00FFFFFFFFFFFFFF00.......", ".....00FFFFFFFF4444FFFFFF00.....",
             "....00FFFFFFFF44FF44FFFFFF00....", "...00FFFFFFFFFFFFF44FFFFFFF00...",
             "...0FFFFFFFFFFFFF44FFFFFFFFF08..", "..00FFFFFFFFFFFF44FFFFFFFFFF008.",
             "..00FFFFFFFFFFFF44FFFFFFFFFF008.", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF088",
             "..0FFFFFFFFFFFFF44FFFFFFFFFFF088", "..00FFFFFFFFFFFF44FFFFFFFFFF0088",
             "..00FFFFFFFFFFFFFFFFFFFFFFFF0088", "...0FFFFFFFFFFFFFFFFFFFFFFFF0888",
             "...00FFFFFFFFFFFFFFFFFFFFFF00888", "....00FFFFFFFFFFFFFFFFFFFF00888.",
             ".....00FFFFFFFFFFFFFFFFFF008888.", "......800FFFFFFFFFFFFFF0088888..",
             ".......80FF0FFFFFFFF000888888...", "........0FF8000000008888888.....",
             ".........0FF8888888888888.......", ".........0F88.88888888..........",
             "..........0F88..................", "..........0F8...................",
             "...........088..................", "...........088..................",
             ".............8..................", ".............8..................",
             "................................", "................................",
         }},
        {32515,  // exclamation
         {
             "................................", "................................",
             "...............00...............", "...............00...............",
             "..............0BB08.............", "..............0BB08.............",
             ".............0BBBB08............", ".............0BBBB08............",
             "............0BBBBBB08...........", "............0BB00BB08...........",
             "...........0BBB00BBB08..........", "...........0BBB00BBB08..........",
             "..........0BBBB00BBBB08.........", "..........0BBBB00BBBB08.........",
             ".........0BBBBB00BBBBB08........", ".........0BBBBB00BBBBB08........",
             "........0BBBBBB00BBBBBB08.......", "........0BBBBBB00BBBBBB08.......",
             ".......0BBBBBBB00BBBBBBB08......", ".......0BBBBBBB00BBBBBBB08......",
             "......0BBBBBBBB00BBBBBBBB08.....", "......0BBBBBBBBBBBBBBBBBB08.....",
             ".....0BBBBBBBBBBBBBBBBBBBB08....", ".....0BBBBBBBBB00BBBBBBBBB08....",
             "....0BBBBBBBBBB00BBBBBBBBBB08...", "....0BBBBBBBBBB00BBBBBBBBBB08...",
             "...0BBBBBBBBBBBBBBBBBBBBBBBB08..", "...0BBBBBBBBBBBBBBBBBBBBBBBB08..",
             "..00000000000000000000000000008.", ".....88888888888888888888888888.",
             "....8888888888888888888888888888", "................................",
         }},
        {32516,  // asterisk (information)
         {
             "................................", "................................",
             "............00000000............", ".........000FFFFFFFF000.........",
             ".......00FFFFFFFFFFFFFF00.......", ".....00FFFFFFFFF44FFFFFFF00.....",
             "....00FFFFFFFFFF44FFFFFFFF00....", "...00FFFFFFFFFFFFFFFFFFFFFF00...",
             "...0FFFFFFFFFFF444FFFFFFFFFF08..", "..00FFFFFFFFFFFF44FFFFFFFFFF008.",
             "..00FFFFFFFFFFFF44FFFFFFFFFF008.", "..0FFFFFFFFFFFFF44FFFFFFFFFFF088",
             "..0FFFFFFFFFFFFF44FFFFFFFFFFF088", "..00FFFFFFFFFFF4444FFFFFFFFF0088",
             "..00FFFFFFFFFFFFFFFFFFFFFFFF0088", "...0FFFFFFFFFFFFFFFFFFFFFFFF0888",
             "...00FFFFFFFFFFFFFFFFFFFFFF00888", "....00FFFFFFFFFFFFFFFFFFFF00888.",
             ".....00FFFFFFFFFFFFFFFFFF008888.", "......800FFFFFFFFFFFFFF0088888..",
             ".......80FF0FFFFFFFF000888888...", "........0FF8000000008888888.....",
             ".........0FF8888888888888.......", ".........0F88.88888888..........",
             "..........0F88..................", "..........0F8...................",
             "...........088..................", "...........088..................",
             ".............8..................", ".............8..................",
             "................................", "................................",
         }},
    };
    // Callers share this one map by reference. FindIconPixels depends on that: it compares an
    // iterator from one call with end() from another, which is valid only when both belong to the
    // same map. Returning a copy would break the comparison.
    return icons;
}

}  // namespace nrv
