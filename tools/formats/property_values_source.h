// The property-values table and the deeds' names of a board, checked before they go on the disc. The game
// reads the table as it stands (a header, then one row a property: name, group, price, mortgage value, six
// rents, building cost) and matches each row to a property of the board by the start of its key; the
// deeds are named by the string "<row name>a". Anything the game would refuse, ignore or show as a key is
// refused here, with the line it is on.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/tx_writer.h"

namespace Tools {

// The keys of the board table's properties (rows of the kind "Property"), in board order. False with
// "line N: reason" for a table without its header or a row without five fields.
[[nodiscard]] bool ReadBoardPropertyKeys(std::string_view board, std::vector<std::string>& keys, std::string& error);

// True when the table gives every property of the board its values in a form the game reads whole. False
// with "line N: reason" for a cut or malformed row, a row naming no property of the board, a property
// without a row, and rows past the last one the game reads. names receives each row's name, in table order.
[[nodiscard]] bool CheckPropertyValues(std::string_view values, const std::vector<std::string>& keys,
                                       std::vector<std::string>& names, std::string& error);

// Adds to writer the deed name of each row name, from a string table's text form ("key, tab, text"
// lines). False with the reason for a malformed string table or a row name without its deed text.
[[nodiscard]] bool AddDeedNames(std::string_view strings, const std::vector<std::string>& names, TxWriter& writer,
                                std::string& error);

}  // namespace Tools
