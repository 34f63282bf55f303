// Collision sound tables ("CAD") from our text source: one record a line, in table order (earlier records win):
//   # category event type  materialA sizeA typeA  materialB sizeB typeB
//   Physics dice_wood impact  Dice Small Die  Wood NoValue NoValue
// Names are written as their sound-name hashes ("NoValue" is a name like the others), numbers as they stand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

// The table, or empty with the error naming the source and the line.
[[nodiscard]] std::vector<std::uint8_t> WriteCollisionTable(const std::string& text, const std::string& name,
                                                            std::string& error);

}  // namespace Tools
