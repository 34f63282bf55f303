/*
 * Compiles collision sound text into a binary table: a big-endian record count, then nine 32-bit
 * values a record, in source order.
 */
#include "tools/sound/collision_table_writer.h"

#include <sstream>

#include "foundation/hash/fnv.h"
#include "tools/formats/byte_put.h"

namespace Tools {

// A source without records still gives the four zero bytes of its count, so an empty result means
// an error.
std::vector<std::uint8_t> WriteCollisionTable(const std::string& text, const std::string& name, std::string& error) {
    constexpr std::size_t kFields = 9;
    // Room for the count, which is known only after the last line and patched in then.
    std::vector<std::uint8_t> out(4, 0);
    std::istringstream in(text);
    std::uint32_t count = 0;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Text from `#` on is dropped; without one, find gives npos and substr keeps the whole
        // line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> fields;
        for (std::string w; words >> w;) {
            fields.push_back(w);
        }
        if (fields.empty()) {
            continue;
        }
        if (fields.size() != kFields) {
            error = name + ":" + std::to_string(number) + ": a record is nine names";
            return {};
        }
        for (const std::string& field : fields) {
            // Nine digits at most keep the value within 32 bits (999999999 fits); a longer run of
            // digits is hashed as a name.
            const bool number = field.find_first_not_of("0123456789") == std::string::npos && field.size() <= 9;
            AppendBe(out, number ? std::stoul(field) : Hash::Fnv1Folded(field.c_str()), 4);
        }
        ++count;
    }
    PatchBe(out, 0, count, 4);
    return out;
}

}  // namespace Tools
