// The board's picture: the 40 squares round the edge of a square canvas, each with its name, its colour
// and its price, drawn so that a player on that side reads it, and the centre.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "tools/art/art_canvas.h"
#include "tools/art/art_text.h"

namespace Art {

struct BoardStyle {
    Colour paper{246, 238, 218, 255};  // the squares
    Colour ink{38, 44, 66, 255};       // outlines, names and prices
    Colour field{46, 104, 100, 255};   // the centre
    Colour accent{240, 196, 92, 255};  // the centre's title and the corner marks
    std::map<int, Colour> groups;      // a site's colour by its group
    std::string title;                 // the centre's title
    float extent = 56.0f;              // world units from the board's middle to the canvas edge
    int money = 0;                     // a table value's worth in the board's money; 0: prices as the table has them
};

// A square's price as the board prints it: in the board's money, short and after its sign ("¤2.1M"), or the
// table's plain value on a board without one.
[[nodiscard]] std::string PriceText(int value, const BoardStyle& style);

// One square as the board table gives it.
struct BoardCell {
    int kind = 0;  // the table's kind of square
    int value = 0;
    int property = 0;  // site, utility or station
    int group = 0;
    std::string key;
};

// The squares' names and the centre's texts from a string table's text (key, a tab, the text).
[[nodiscard]] std::map<std::string, std::string> ReadStrings(const std::string& text);

// False with `error` set for a board of another size, a site's group without a colour or a name that is
// missing or does not fit.
bool DrawBoard(Canvas& canvas, Fonts& fonts, const std::vector<BoardCell>& cells,
               const std::map<std::string, std::string>& names, const BoardStyle& style, std::string& error);

// A square's deed picture over the whole canvas: a card with a site's band in its group's colour, or the
// square's own mark, and room for the name and price the game writes over it. False with `error` set for a
// site's group without a colour.
bool DrawDeed(Canvas& canvas, const BoardCell& cell, const BoardStyle& style, std::string& error);

}  // namespace Art
