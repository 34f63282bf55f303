// A material: the whole render state needed to draw a primitive, with up to eight texture passes.
#pragma once
#include <cstdint>

// The values index alphamode_framemask_default, so a new mode needs a table entry at the same
// position and a higher BLENDMODE_NUM_MODES. Value 0 has no name but does have an entry.
enum eBlendMode : std::uint32_t {
    BLENDMODE_COPYRGB = 1,
    BLENDMODE_SRCALPHA = 2,
    // The modes ending in _KEEP have the default mask 0xFF000000, which preserves the top byte of
    // the destination pixel.
    BLENDMODE_SRCALPHA_KEEP = 3,
    // The reverse of the _KEEP modes: its default mask 0x00FFFFFF lets only the top byte change.
    BLENDMODE_COPYALPHA = 4,
    BLENDMODE_DESTALPHA = 5,
    BLENDMODE_DESTALPHA_KEEP = 6,
    BLENDMODE_SRCALPHA_ADD = 7,
    BLENDMODE_DESTALPHA_ADD = 8,
    BLENDMODE_SRCALPHA_SUB = 9,
    BLENDMODE_DESTALPHA_SUB = 10,
    BLENDMODE_SRCDEST_5050 = 11,
    BLENDMODE_SRCALPHA_ADD_KEEP = 12,
    BLENDMODE_DESTALPHA_ADD_KEEP = 13,
    BLENDMODE_COPYRGB_KEEP = 14,
    BLENDMODE_SRCINVALPHA = 15,
    BLENDMODE_SRCINVALPHA_KEEP = 16,
    BLENDMODE_DESTINVALPHA = 17,
    BLENDMODE_DESTINVALPHA_KEEP = 18,
    BLENDMODE_SRCALPHA_LIGHTMAP = 19,
    BLENDMODE_SRCALPHA_LIGHTMAP_KEEP = 20,
    BLENDMODE_ADD_SRCALPHA = 21,
    BLENDMODE_ADD_SRCALPHA_KEEP = 22,
    // Its default mask is all ones, so no bit of the destination pixel changes.
    BLENDMODE_ZWRITE_ONLY = 23,
    BLENDMODE_SRCMINUSDEST = 24,
    BLENDMODE_DESTMINUSSRC = 25,
    BLENDMODE_SRCADDDEST = 26,
    BLENDMODE_CUSTOM = 27,
    BLENDMODE_CUSTOM_TEST = 28,
    BLENDMODE_NUM_MODES = 29,
};

// Bits of the destination pixel each blend mode keeps unless told otherwise.
inline constexpr std::uint32_t alphamode_framemask_default[BLENDMODE_NUM_MODES] = {
    0,          0, 0,          0xFF000000, 0x00FFFFFF, 0, 0xFF000000, 0, 0,          0xFF000000,
    0xFF000000, 0, 0xFF000000, 0xFF000000, 0xFF000000, 0, 0xFF000000, 0, 0xFF000000, 0,
    0xFF000000, 0, 0xFF000000, 0xFFFFFFFF, 0,          0, 0,          0, 0,
};

// Numbered differently from eAlphaTestMethod, so values cannot be passed between the two: 2 is
// greater or equal here but less there.
enum ZDepthTestMethod : std::uint32_t {
    ZDEPTHTEST_NEVER = 0,
    ZDEPTHTEST_ALWAYS = 1,
    ZDEPTHTEST_GEQUAL = 2,
    ZDEPTHTEST_GREATER = 3,
    ZDEPTHTEST_LEQUAL = 4,
    ZDEPTHTEST_LESS = 5,
    ZDEPTHTEST_EQUAL = 6,
};

// 0 never, 1 always, 2 less, 3 less or equal, 4 equal, 5 greater or equal, 6 greater, 7 not equal.
enum eAlphaTestMethod : std::uint32_t {};
// 0 nearest ... 5 linear texels blended between mip-map levels (the default), 6 and 7 anisotropic.
enum TextureMode : std::uint32_t {};
enum TextureColorComponent : std::uint32_t {};

// The bit-fields fill two 32-bit words exactly. A field added without taking bits from another
// spills into a further word and trips the size assertion.
struct RENDERSTATE_BUNDLE {
    // word 0
    std::uint32_t prim : 3;
    std::uint32_t tiled_projection : 1;
    std::uint32_t texturing_enabled : 1;
    std::uint32_t fog_enable : 1;
    std::uint32_t alphablend_enable : 1;
    std::uint32_t antialias_enable : 1;
    std::uint32_t fst_mode : 1;
    std::uint32_t context : 1;
    std::uint32_t fix_fragcontrol : 1;
    // Five bits hold 0 to 31, enough for the eBlendMode values, which end at 28.
    std::uint32_t alpha_mode : 5;
    std::uint32_t alpha_func_A : 2;
    std::uint32_t alpha_func_B : 2;
    std::uint32_t alpha_func_C : 2;
    std::uint32_t alpha_func_D : 2;
    std::uint32_t alpha_func_FIX : 8;
    // word 1
    std::uint32_t alphatest_enable : 1;
    std::uint32_t alphatest_method : 3;
    // Keeps the low 8 bits of what is assigned, so 256 would be stored as 0.
    std::uint32_t alphatest_value : 8;
    std::uint32_t alphatest_fail : 2;
    std::uint32_t destalphatest_enable : 1;
    std::uint32_t destalphatest_mode : 1;
    std::uint32_t zdepthtest_enable : 1;
    std::uint32_t zdepthtest_method : 3;
    std::uint32_t zwrite_enable : 1;
    std::uint32_t ColourClamp : 1;
    // Construct leaves these bits and prim alone, so comparing raw words is only reliable if the
    // storage was zeroed beforehand or both fields are masked out.
    std::uint32_t reserved2 : 3;
    std::uint32_t texture_function : 2;
    std::uint32_t tcc : 1;
    std::uint32_t mipmapmethod : 1;
    std::uint32_t stencil_mode : 1;
    std::uint32_t dstalpha : 1;
    std::uint32_t zprepass_hint : 1;
    std::uint32_t frame_mask;  // destination bits drawing must not change
};
static_assert(sizeof(RENDERSTATE_BUNDLE) == 12);

// The five bit-fields share one 16-bit unit (4 + 4 + 6 + 1 + 1), which gives 4 + 2 + 2 + 4 = 12
// bytes.
struct EngineMaterialTextureDescriptor {
    std::int32_t tex_handle;
    std::uint16_t NoMipMapLevels : 4;
    std::uint16_t texture_mode : 4;
    // Six bits, so palettes 0 to 63 can be selected.
    std::uint16_t pal_index : 6;
    std::uint16_t not_wrapping_u : 1;
    std::uint16_t not_wrapping_v : 1;
    std::uint16_t texture_id;
    float mipmapbias;
};
static_assert(sizeof(EngineMaterialTextureDescriptor) == 12);  // no padding: passes compare byte for byte

struct EngineMaterial {
    static constexpr std::uint32_t kSentinel = 0x454D4154;
    static constexpr int kPasses = 8;

    // Leaves the fields of a plainly declared material indeterminate, so Construct has to run
    // before they are read; EngineMaterial{} zeroes them instead.
    EngineMaterial() = default;
    // Every field but rstate's prim and reserved2 and the rendered bit takes its starting value.
    void Construct(std::int16_t id, std::int32_t texture, std::uint16_t layer);

    std::uint32_t EngineMaterialSentinel;
    RENDERSTATE_BUNDLE rstate;
    std::uint32_t texturesUsedMask : 10;
    // Holds 0 to 255, although Construct takes a 16-bit layer.
    std::uint32_t layer : 8;
    std::uint32_t rendered : 1;
    // Counts to 1023 at most; one more would wrap to 0 and make a material in use look
    // unreferenced.
    std::uint32_t refcount : 10;
    std::uint32_t irreducible : 1;
    std::uint32_t sort_type : 2;
    std::int16_t material_id;
    std::int16_t zbias;
    EngineMaterialTextureDescriptor texture_list[kPasses];
    void (*custom_shader)();
    std::uint32_t pixel_shader_handle;
    // Plain assignment of a material copies both links too, leaving a copy that points at the
    // neighbours without their pointing back.
    EngineMaterial* mMatchingHashPrev;
    EngineMaterial* mMatchingHashNext;
};
