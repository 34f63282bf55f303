// Model files ("RPM7") from a description: model group, sub-models with their detail levels,
// primitives in the shader core's primitive format, placed copies, materials and passes, textures,
// blend shapes and a bone map. Also the text source of the demo disc's models.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

using RpmVec3 = std::array<float, 3>;
using RpmMatrix = std::array<float, 16>;  // four rows of four

struct RpmBound {
    RpmVec3 min{0, 0, 0};
    RpmVec3 max{0, 0, 0};
};

[[nodiscard]] RpmMatrix RpmIdentity();

struct RpmVertex {
    RpmVec3 pos{0, 0, 0};
    std::array<std::int8_t, 3> normal{0, 0, 0};  // 64 is 1.0
    std::uint32_t colour = 0xFFFFFFFF;           // red in the top byte
    std::array<std::int16_t, 2> uv{0, 0};        // 4096 is 1.0
    std::uint8_t matrix = 0;                     // with kMatrixIndex: the chip's matrix slot
};

// One display primitive: triangles of direct vertices, or a display list given byte for byte.
struct RpmPrimitive {
    static constexpr std::uint32_t kPosF32 = 0x2;
    static constexpr std::uint32_t kColour32 = 0x8;
    static constexpr std::uint32_t kUv16 = 0x10;
    static constexpr std::uint32_t kNormal = 0x2000;
    static constexpr std::uint32_t kMatrixIndex = 0x20000;  // a matrix-index byte before each position

    std::uint32_t format = kPosF32 | kNormal | kColour32 | kUv16;
    std::vector<RpmVertex> triangles;   // three vertices each
    std::vector<std::uint8_t> rawList;  // used instead when not empty
    std::uint16_t rawVertices = 0;
};

struct RpmBlendShapes {
    std::uint16_t firstSlot = 0;                    // in the morph-target table
    std::vector<std::vector<std::uint8_t>> shapes;  // delta blocks; empty: no data
};

struct RpmPrim {
    RpmBound bounds;
    std::uint32_t primitive = 0;  // index into RpmModel::primitives
    std::uint16_t material = 0;   // with bit 15 for soft diffuse
    std::uint16_t engineFlags = 0;
    std::vector<std::uint8_t> boneTable;  // empty: none
    bool hasBlendShapes = false;
    RpmBlendShapes blendShapes;
};

struct RpmInstancedPrim {
    std::uint16_t material = 0;
    std::uint16_t engineFlags = 0;
    std::vector<std::uint32_t> primitives;  // one per copy
};

struct RpmLevel {
    RpmBound bounds;
    std::vector<RpmPrim> prims;
    std::vector<RpmBound> copyBounds;       // one per placed copy
    std::vector<RpmMatrix> copyPlacements;  // one per placed copy
    std::vector<RpmInstancedPrim> instanced;
};

struct RpmSubModel {
    RpmBound bounds;
    std::vector<RpmLevel> levels;
};

struct RpmPass {
    std::uint16_t texture = 0;  // 0xFFFF: no texture
    std::uint16_t flags = 0;
    std::uint32_t sampler = 0;
};

struct RpmMaterial {
    std::vector<RpmPass> passes{RpmPass{}};
    std::uint8_t priority = 0;
    std::uint8_t blendMode = 0;
    std::uint8_t shader = 1;
    std::uint16_t shaderVariant = 0;
    std::uint16_t shaderParam = 0;
    std::uint32_t flags = 0;
};

struct RpmBoneMap {
    std::vector<std::string> names;
    std::vector<std::uint8_t> parents;
    std::vector<RpmMatrix> modelToBone;  // one per bone
    std::vector<std::array<std::uint8_t, 4>> blendIndices;
    std::vector<std::array<float, 4>> blendWeights;
};

struct RpmModel {
    RpmMatrix xform = RpmIdentity();
    RpmBound bounds;
    std::uint32_t type = 2;
    std::uint32_t flags = 0;
    std::vector<RpmSubModel> subModels;
    std::vector<RpmMaterial> materials;
    std::vector<std::string> textures;
    std::vector<std::vector<std::uint32_t>> shaderParams;  // each empty block is written as a null link
    bool writeShaderParams = true;                         // false: a null array link with the count kept
    std::vector<std::string> morphNames;
    std::vector<std::uint8_t> morphTable;  // slot to morph target
    std::string clipNode;
    std::string litNode;
    bool hasBoneMap = false;
    RpmBoneMap boneMap;
    std::vector<RpmPrimitive> primitives;
};

// Where the writer put things, for tests that damage a file on purpose.
struct RpmLayout {
    std::uint32_t modelGroup = 0;
    std::uint32_t subModels = 0;
    std::uint32_t materials = 0;
    std::uint32_t textures = 0;
    std::uint32_t boneMap = 0;
    std::uint32_t primitiveArea = 0;
    std::vector<std::uint32_t> levels;      // every level record, in sub-model and level order
    std::vector<std::uint32_t> prims;       // every prim record, in the same order
    std::vector<std::uint32_t> primitives;  // offset of each primitive
    std::vector<std::uint32_t> passes;      // pass array of each material
};

// False with a reason when the description cannot be written (an index out of range).
bool WriteRpm7(const RpmModel& model, std::vector<std::uint8_t>& out, std::string& error, RpmLayout* layout = nullptr);

// A texture of square checks in two colours (RGB5A3 words), written as a shape file.
struct RpmChecker {
    std::string name;
    std::uint16_t size = 16;  // texels a side, a multiple of cell
    std::uint16_t cell = 4;   // texels a check side, a multiple of 4
    std::uint16_t colourA = 0xFFFF;
    std::uint16_t colourB = 0x8000;
};
[[nodiscard]] std::vector<std::uint8_t> WriteCheckerTexture(const RpmChecker& checker);

// The text source: lines of
//   model <type> <flags>
//   texture <name>
//   checker <name> <size> <cell> <RGB5A3 hex> <RGB5A3 hex>   (a texture made by the tools)
//   material <texture index|none> [priority N] [blend N] [shader N] [flags N] [passflags N]
//   box <material> <min x y z> <max x y z> <colour hex> [atlas <columns> <rows>]   (with an atlas the faces
//                                  +x, -x, +y, -y, +z, -z show cells 0 to 5 of the texture, row by row)
//   lathe <material> <centre x y z> <segments> <wrap|top> <colour hex> <radius height>...   (a profile turned
//                                  about an upright axis, from the bottom's centre outwards, up and back in at
//                                  the top; smooth along it, creased where a point repeats; the texture wrapped
//                                  round it or seen from above)
//   extrude <material> <z> <z> <colour hex> <x y>...   (a flat figure of that outline between the two depths,
//                                  the texture upright over its bounds on both faces)
//   turn <degrees>                 (the lathes and extrusions after it turned about the upright axis through the
//                                  origin: a quarter turn takes +z to +x)
//   bone <name> <parent name|-> <joint x y z>    (a bone map: the n-th bone moves the n-th solid rigidly,
//                                  unless the solids name their bones with bind)
//   skinned                        (before the first solid: every solid is drawn through the skin's palette, its
//                                  vertices taking its bone's matrix, so its morph targets show)
//   bind <bone name>               (in a skinned model: the solids after it move with that bone, declared
//                                  anywhere in the source; once one solid is bound, every solid must be)
//   morph <name> <solid> <face +x|-x|+y|-y|+z|-z> <move x y z>   (a morph target moving every vertex on that
//                                  side of an earlier solid's bounds by the move at weight 1; one name may move
//                                  several solids)
// Each solid is one sub-model of one level holding one primitive of lit, textured triangles.
bool ParseRpmSource(const std::string& text, RpmModel& model, std::string& error,
                    std::vector<RpmChecker>* checkers = nullptr);

}  // namespace Tools
