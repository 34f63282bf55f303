// The model file ("RPM7"): one big-endian block whose links are byte offsets from its start until
// relocation turns them into console addresses. Records are overlays of the block's bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"

namespace ModelFile {

using Image::BeF32;
using Image::BeI16;
using Image::BeU16;
using Image::BeU32;

inline constexpr std::uint32_t kFileGeomID = 0x52504D37;  // "RPM7"
inline constexpr std::uint32_t kBlockAlignment = 32;
inline constexpr std::uint32_t kPrimitiveAlignment = 16;
inline constexpr std::uint32_t kMaxRealBones = 128;
inline constexpr std::uint32_t kMaxPaletteBones = 256;
inline constexpr std::uint32_t kMaxMorphTargets = 64;
inline constexpr std::uint32_t kQuantisedPositions = 0x1;  // lowest bit of a primitive's third word
inline constexpr std::uint16_t kNoPassTexture = 0xFFFF;    // a pass without a texture

// Model kinds.
enum : std::uint32_t { kKindWorld = 1, kKindProp = 2, kKindRigidProp = 3, kKindCharacter = 4 };

struct BeVector {
    BeF32 x, y, z, w;
};
struct BeBound {
    BeVector min, max;
};
struct BeMatrix {
    BeF32 m[4][4];
};
static_assert(sizeof(BeVector) == 16 && sizeof(BeBound) == 32 && sizeof(BeMatrix) == 64);

struct FileGeomModelHeader {
    BeU32 id;         // 0x00
    BeU32 sz;         // 0x04
    BeU32 model;      // 0x08
    BeU32 primitive;  // 0x0C
    BeU32 unused;     // 0x10
    BeU32 p_unused;   // 0x14
    BeU32 p_unused2;  // 0x18
};
static_assert(sizeof(FileGeomModelHeader) == 28);
static_assert(offsetof(FileGeomModelHeader, primitive) == 0x0C);

struct FileGeomModelGroup {
    BeMatrix model_xform;    // 0x00
    BeBound bounds;          // 0x40
    BeU32 submodels;         // 0x60
    BeU32 submodel;          // 0x64
    BeU32 materials;         // 0x68
    BeU32 material;          // 0x6C
    BeU32 textures;          // 0x70
    BeU32 texture;           // 0x74
    BeU32 shader_params;     // 0x78
    BeU32 shader_param;      // 0x7C
    BeU32 pBoneMap;          // 0x80
    BeU32 morphTargets;      // 0x84
    BeU32 type;              // 0x88
    BeU32 flags;             // 0x8C
    BeU32 morphTargetIndex;  // 0x90
    BeU32 morphTargetName;   // 0x94
    BeU32 clipnode;          // 0x98
    BeU32 litnode;           // 0x9C
};
static_assert(sizeof(FileGeomModelGroup) == 160);
static_assert(offsetof(FileGeomModelGroup, submodels) == 0x60);
static_assert(offsetof(FileGeomModelGroup, pBoneMap) == 0x80);
static_assert(offsetof(FileGeomModelGroup, litnode) == 0x9C);

struct FileGeomLODGroup {
    BeBound bounds;    // 0x00
    BeU32 lods;        // 0x20
    BeU32 lod;         // 0x24
    BeU32 type_flags;  // 0x28
    BeU32 pad;         // 0x2C
};
static_assert(sizeof(FileGeomLODGroup) == 48);

struct FileGeom {
    BeBound bounds;               // 0x00
    BeU32 prims;                  // 0x20
    BeU16 base_prims;             // 0x24
    BeU16 inst_base_prims;        // 0x26
    BeU32 prim;                   // 0x28
    BeU32 type_flags;             // 0x2C
    BeU16 instances;              // 0x30
    BeU16 inst_prims;             // 0x32
    BeU32 instance_model_bounds;  // 0x34
    BeU32 instance_to_model;      // 0x38
    BeU32 inst_prim;              // 0x3C
};
static_assert(sizeof(FileGeom) == 64);
static_assert(offsetof(FileGeom, instances) == 0x30 && offsetof(FileGeom, inst_prim) == 0x3C);

inline constexpr std::uint16_t kSoftDiffuse = 0x8000;
inline constexpr std::uint16_t kMaterialIndexMask = 0x7FFF;

struct FilePrim {
    BeBound bounds;      // 0x00
    BeU32 primitive;     // 0x20
    BeU32 blendshape;    // 0x24
    BeU32 bone_ref;      // 0x28
    BeU16 material;      // 0x2C
    BeU16 engine_flags;  // 0x2E
};
static_assert(sizeof(FilePrim) == 48);
static_assert(offsetof(FilePrim, material) == 0x2C);

struct FilePrimInstance {
    BeU32 instance_primitive;  // 0x00
    BeU16 material;            // 0x04
    BeU16 engine_flags;        // 0x06
};
static_assert(sizeof(FilePrimInstance) == 8);

struct FilePrimBlendshape {
    BeU16 blendshape_base;  // 0x00
    BeU16 blendshapes;      // 0x02
    BeU32 blendshape;       // 0x04
};
static_assert(sizeof(FilePrimBlendshape) == 8);

struct FileBlendshape {  // the file's PRIMITIVE_BLENDSHAPE
    BeU32 data;          // 0x00
    BeU32 size;          // 0x04
};
static_assert(sizeof(FileBlendshape) == 8);

// Material flags (low nibble).
enum : std::uint32_t { kMaterialOrdinary = 0, kMaterialBloom = 1, kMaterialGlass = 2 };

struct FileMaterial {
    BeU32 texture;            // 0x00
    std::uint8_t textures;    // 0x04
    std::uint8_t priority;    // 0x05
    std::uint8_t blend_mode;  // 0x06
    std::uint8_t shader;      // 0x07
    BeU16 shader_variant;     // 0x08
    BeU16 shader_param;       // 0x0A
    BeU32 flags;              // 0x0C
};
static_assert(sizeof(FileMaterial) == 16);
static_assert(offsetof(FileMaterial, shader) == 0x07 && offsetof(FileMaterial, flags) == 0x0C);

// Pass flags.
enum : std::uint16_t {
    kPassWrapMask = 0x3,
    kPassAlphaTest = 0x4,
    kPassAnimated = 0x8,
    kPassNoDepthWrite = 0x20,
    kPassDepthAlways = 0x80,
};

struct FileMaterialTexture {
    BeU16 texture;            // 0x00
    BeU16 flags;              // 0x02
    BeU32 platform_specific;  // 0x04
};
static_assert(sizeof(FileMaterialTexture) == 8);

struct FileTexture {
    BeU32 name;  // 0x00
};
struct FileShaderParam {
    BeU32 data;  // 0x00
};
static_assert(sizeof(FileTexture) == 4 && sizeof(FileShaderParam) == 4);

struct SBoneMapping {
    BeU16 realBones;          // 0x00
    BeU16 quantBones;         // 0x02
    BeU32 ppBoneNames;        // 0x04
    BeU32 pParentData;        // 0x08
    BeU32 pQuantBoneIndex;    // 0x0C
    BeU32 pQuantBoneWeight;   // 0x10
    std::uint8_t unused[12];  // 0x14
    // 0x20: realBones model-to-bone matrices
};
static_assert(sizeof(SBoneMapping) == 32);
static_assert(offsetof(SBoneMapping, pQuantBoneWeight) == 0x10);

struct SQuantBoneIndex {
    std::uint8_t bone[4];
};
struct SQuantBoneWeight {
    BeF32 weight[4];
};
static_assert(sizeof(SQuantBoneIndex) == 4 && sizeof(SQuantBoneWeight) == 16);

}  // namespace ModelFile
