// "Entity" assets (one placed hybrid of a level stream, big-endian) from a description or from our text
// source. The text source has one statement a line ('#' starts a comment):
//   entity NAME                 the entity name (also the asset's file name in a stream)
//   class TYPE                  the registered hybrid type name
//   position X Y Z              identity orientation at that point (the default is the origin)
//   matrix M00 ... M33          all sixteen elements, rows first
//   ref NAME                    one reference record, bound by the entity name's hash
//   plugin TYPE INDEX           the attributes that follow go to this plug-in block
//   attr NAME u32 VALUE | f32 VALUE | string TEXT | refs FIRST COUNT | vec X Y Z W | id W0 W1 W2 W3
//        | model FILE     (a model's identifier: the name hash of its asset "FILE" in a stream)
// "refs" makes an array reference to COUNT reference records starting at record FIRST.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

struct EntityAttribute {
    enum class Kind : std::uint8_t { U32, F32, String, Refs, Words };
    std::string name;
    Kind kind = Kind::U32;
    std::uint32_t words[4] = {};  // U32: [0]; Refs: first, count; Words: all four
    float number = 0.0f;          // F32
    std::string text;             // String
};

struct EntityPluginBlock {
    std::string type;
    std::uint32_t index = 0;
    std::vector<EntityAttribute> attributes;
};

struct EntitySource {
    std::string name;
    std::string className;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::string> references;
    std::vector<EntityAttribute> attributes;
    std::vector<EntityPluginBlock> plugins;
};

// Header, hybrid attributes, plug-in blocks, reference records, strings, fixup table.
[[nodiscard]] std::vector<std::uint8_t> WriteEntityAsset(const EntitySource& source);

// False with the line and reason for a malformed source.
[[nodiscard]] bool ParseEntitySource(std::string_view text, EntitySource& source, std::string& error);

}  // namespace Tools
