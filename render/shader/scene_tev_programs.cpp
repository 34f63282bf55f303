// The colour-combiner programs of the pixel-shader types, with the two stages that rebuild a 32-bit
// palette entry placed before the stage that reads such a texture.
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "render/shader/engine_material.h"
#include "render/shader/platform_trace.h"
#include "render/shader/scene.h"
#include "render/shader/scene_state.h"

namespace scene_tev_programs {
namespace {

using namespace SceneState;

// The four inputs of a combiner stage, which yields d + (1 - c) * a + c * b, then scaled. The
// programs below read by this formula: {Z, x, y, Z} is a product, {Z, Z, Z, x} passes x on, and
// {Z, x, y, prev} adds a product to the previous result.
struct Inputs {
    std::uint32_t a, b, c, d;
};

// One stage, both results clamped into out.
void Stage(std::uint32_t stage, std::uint32_t coord, std::uint32_t map, std::uint32_t channel, Inputs colour,
           GXTevScale scale, Inputs alpha, GXTevRegID out = GX_TEVPREV) {
    // Any indirect lookup an earlier program left on this stage is switched off, so a caller that
    // wants one has to set it after Stage.
    GXSetTevDirect(stage);
    GXSetTevOrder(stage, coord, map, channel);
    GXSetTevColorIn(stage, colour.a, colour.b, colour.c, colour.d);
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, scale, true, out);
    GXSetTevAlphaIn(stage, alpha.a, alpha.b, alpha.c, alpha.d);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, out);
}

// A program being built: passes take texture maps in pass order, a 32-bit palette two of them.
class Program {
public:
    Program(const EngineMaterialTextureDescriptor* list, std::uint32_t& word) : mList(list), mWord(word) {
        std::uint32_t map = 0;
        for (std::uint32_t i = 0; i < EngineMaterial::kPasses; ++i) {
            // Each pass's first map is the sum of the maps before it. If only pass 1 has a 32-bit
            // palette, passes 0, 1 and 2 start at maps 0, 1 and 3.
            mMaps[i] = map;
            map += list != nullptr && Scene::Uses32BitClut(list[i]) ? 2 : 1;
        }
        mParams = Scene::TevColourParams{0, GX_TEXCOORD0, GX_TEXMAP0, GX_CC_TEXC, GX_CC_TEXA, GX_CA_TEXA, 0};
    }

    // Pass `pass` read through coordinate `coord` at the next stage; returns that stage.
    std::uint32_t Place(std::uint32_t pass, std::uint32_t coord) {
        // Place sets where the texture is read but does not use up the stage for the caller; Emit
        // does that. For a 32-bit palette at stage 0, stages 0 and 1 rebuild the colour and 2 is
        // returned, so a caller must use the returned number rather than count stages itself.
        mParams.mTexCoords = coord;
        mParams.mTexMap = mMaps[pass];
        if (mList != nullptr) {
            Scene::SetupTevForTexture(&mList[pass], mParams, mWord);
        }
        return mParams.mTev;
    }
    [[nodiscard]] std::uint32_t MapOf(std::uint32_t pass) const { return mMaps[pass]; }
    [[nodiscard]] const Scene::TevColourParams& Params() const { return mParams; }
    // The texture's colour, its alpha in a colour stage, its alpha in an alpha stage.
    [[nodiscard]] std::uint32_t C() const { return mParams.mTexCColourReg; }
    [[nodiscard]] std::uint32_t CA() const { return mParams.mTexCAlphaReg; }
    [[nodiscard]] std::uint32_t A() const { return mParams.mTexAAlphaReg; }
    void Emit(std::uint32_t channel, Inputs colour, GXTevScale scale, Inputs alpha, GXTevRegID out = GX_TEVPREV) {
        Stage(mParams.mTev, mParams.mTexCoords, mParams.mTexMap, channel, colour, scale, alpha, out);
        ++mParams.mTev;
    }
    // A stage that reads no texture.
    void EmitUntextured(Inputs colour, GXTevScale scale, Inputs alpha) {
        // The coordinate and map stay null afterwards, which does no harm because Place sets both
        // again for the next texture.
        SendSwapMode(mParams.mTev, 0, 0);
        mParams.mTexCoords = GX_TEXCOORD_NULL;
        mParams.mTexMap = GX_TEXMAP_NULL;
        Emit(GX_COLOR0A0, colour, scale, alpha);
    }
    void Skip() { ++mParams.mTev; }
    [[nodiscard]] std::uint8_t Stages() const { return mParams.mTev; }

private:
    const EngineMaterialTextureDescriptor* mList;
    std::uint32_t& mWord;
    std::uint32_t mMaps[EngineMaterial::kPasses] = {};
    Scene::TevColourParams mParams{};
};

constexpr std::uint32_t Z = GX_CC_ZERO;
constexpr std::uint32_t ZA = GX_CA_ZERO;

// Twice the texture times the vertex colour; the texture alpha times the vertex alpha.
void Modulate(Program& p, std::uint32_t pass, std::uint32_t coord) {
    p.Place(pass, coord);
    p.Emit(GX_COLOR0A0, {Z, p.C(), GX_CC_RASC, Z}, GX_CS_SCALE_2, {ZA, p.A(), GX_CA_RASA, ZA});
}

// Types 3 and 4 start alike: pass 1 under the vertex alpha, then pass 0 blended over it by that alpha.
void Decal(Program& p) {
    // The first stage leaves pass 1's colour and its alpha times the vertex alpha; the second
    // mixes by that alpha, 255 giving pass 1 alone and 0 pass 0 alone. A 32-bit palette in pass 0
    // can sit between them because its stages write only register 2 and leave the previous result
    // intact.
    p.Place(1, 1);
    p.Emit(GX_COLOR0A0, {Z, Z, Z, p.C()}, GX_CS_SCALE_1, {ZA, p.A(), GX_CA_RASA, ZA});
    p.Place(0, 0);
    p.Emit(GX_COLOR0A0, {p.C(), GX_CC_CPREV, GX_CC_APREV, Z}, GX_CS_SCALE_1, {ZA, ZA, ZA, p.A()});
}

void Build(std::uint32_t type, Program& p) {
    switch (type) {
        case 2:
            // Twice the product of both textures, with pass 0's alpha; the vertex colour plays no
            // part.
            p.Place(0, 0);
            p.Emit(GX_COLOR_NULL, {Z, Z, Z, p.C()}, GX_CS_SCALE_1, {ZA, ZA, ZA, p.A()});
            p.Place(1, 1);
            p.Emit(GX_COLOR0A0, {Z, p.C(), GX_CC_CPREV, Z}, GX_CS_SCALE_2, {ZA, ZA, ZA, GX_CA_APREV});
            break;
        case 3:
            // The vertex colour is applied after the mix, so it lights both layers alike.
            Decal(p);
            p.EmitUntextured({Z, GX_CC_RASC, GX_CC_CPREV, Z}, GX_CS_SCALE_2, {ZA, ZA, ZA, GX_CA_APREV});
            break;
        case 4:
            Decal(p);
            p.Place(2, 2);
            p.Emit(GX_COLOR0A0, {Z, p.C(), GX_CC_CPREV, Z}, GX_CS_SCALE_2, {ZA, ZA, ZA, GX_CA_APREV});
            break;
        case 5: {
            Modulate(p, 0, 0);
            const std::uint32_t stage = p.Place(1, 1);
            // Pass 1 is added, weighted by the alpha Modulate left, and the output alpha becomes a
            // constant 1. The selection belongs to a stage, so it needs the number Place returned,
            // which moves up by two when pass 1 has a 32-bit palette.
            GXSetTevKAlphaSel(stage, GX_TEV_KASEL_1);
            p.Emit(GX_COLOR0A0, {Z, p.C(), GX_CC_APREV, GX_CC_CPREV}, GX_CS_SCALE_1, {ZA, ZA, ZA, GX_CA_KONST});
            break;
        }
        case 6:
            Modulate(p, 0, 0);
            p.Place(1, 1);
            // Pass 1 is added under its own alpha, while the output alpha stays that of the
            // modulated pass 0.
            p.Emit(GX_COLOR0A0, {Z, p.C(), p.CA(), GX_CC_CPREV}, GX_CS_SCALE_1, {ZA, ZA, ZA, GX_CA_APREV});
            break;
        case 0x17:
            p.Place(0, 0);
            p.Emit(GX_COLOR_NULL, {Z, Z, Z, Z}, GX_CS_SCALE_1, {ZA, p.A(), GX_CA_RASA, ZA});
            p.Place(1, 1);
            p.Emit(GX_COLOR0A0, {Z, p.C(), GX_CC_RASC, Z}, GX_CS_SCALE_2, {ZA, ZA, ZA, GX_CA_APREV});
            break;
        case 0x18: {
            // Stage 0 only looks pass 2's map up at coordinate 0; stage 1 repeats that coordinate.
            GXSetTevDirect(0);
            GXSetTevOrder(0, GX_TEXCOORD0, p.MapOf(2), GX_COLOR_NULL);
            SendSwapMode(0, 0, 0);
            p.Skip();
            const std::uint32_t stage = p.Place(2, 1);
            // The result is kept in register 0 because Modulate below overwrites the
            // previous-stage register. The last stage then multiplies the final alpha by the one
            // saved here.
            p.Emit(GX_COLOR0A0, {Z, Z, Z, p.C()}, GX_CS_SCALE_2, {ZA, ZA, ZA, p.A()}, GX_TEVREG0);
            // This has to follow Emit, whose call to GXSetTevDirect would otherwise cancel it.
            GXSetTevIndRepeat(stage);
            Modulate(p, 0, 2);
            p.Place(1, 3);
            p.Emit(GX_COLOR0A0, {Z, p.C(), p.CA(), GX_CC_CPREV}, GX_CS_SCALE_1, {ZA, GX_CA_A0, GX_CA_APREV, ZA});
            break;
        }
        default:
            // Types 1 and 0x15 are drawn this way, and so is a type that SetupTevs warns about.
            Modulate(p, 0, 0);
            break;
    }
}

// The texture coordinates a type generates; coordinate 0 goes through the primitive's texture matrix.
void TexGens(std::uint32_t type) {
    std::uint8_t count = 1;
    switch (type) {
        case 2:
        case 3:
        case 5:
        case 6:
            SendTexGen(1, GX_TG_MTX2x4, static_cast<GXTexGenSrc>(GX_TG_TEX0 + 1), GX_IDENTITY);
            count = 2;
            break;
        case 4:
            SendTexGen(1, GX_TG_MTX2x4, static_cast<GXTexGenSrc>(GX_TG_TEX0 + 1), GX_IDENTITY);
            SendTexGen(2, GX_TG_MTX2x4, static_cast<GXTexGenSrc>(GX_TG_TEX0 + 2), GX_IDENTITY);
            count = 3;
            break;
        case 0x17:
            SendTexGen(1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
            count = 2;
            break;
        case 0x18:
            // Here coordinate 0 comes from the vertex position through a 3x4 matrix, so this case
            // sets its own count and returns before the common set-up below would replace it.
            SendTexGen(0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX6);
            SendTexGen(1, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX4);
            SendTexGen(2, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
            SendTexGen(3, GX_TG_MTX2x4, static_cast<GXTexGenSrc>(GX_TG_TEX0 + 1), GX_IDENTITY);
            GXSetNumTexGens(4);
            return;
        default:
            break;
    }
    SendTexGen(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX6);
    GXSetNumTexGens(count);
}

[[nodiscard]] bool Implemented(std::uint32_t type) {
    return (type >= 1 && type <= 6) || type == 0x15 || type == 0x17 || type == 0x18;
}

}  // namespace
}  // namespace scene_tev_programs

// Sets up the combiner stages and texture coordinates for a shader type, rebuilding the stages
// only when the key changes. The key is the type plus bit 16 + i for each pass i in the mask that
// has a 32-bit palette: type 3 with such a palette in pass 1 gives 0x20003.
void Scene::SetupTevs(std::uint32_t shaderType, std::uint8_t mask, const EngineMaterialTextureDescriptor* list) {
    using namespace SceneState;
    using namespace scene_tev_programs;
    if (LastMaterial_IndirectStages != 0) {
        GXSetNumIndStages(0);
    }
    const std::uint32_t type = shaderType & 0xFFFF;
    std::uint32_t key = type;
    for (std::uint32_t i = 0; list != nullptr && i < EngineMaterial::kPasses; ++i) {
        if ((mask & (1u << i)) != 0 && Uses32BitClut(list[i])) {
            key |= 1u << (16 + i);
        }
    }
    if (!Implemented(type)) {
        PlatformTrace("WARNING WARNING: Shader type %d not implemented yet!", static_cast<int>(type));
    }
    if (key != LastMaterial_ShaderType) {
        // A working copy: Setup32BitClut marks stages in its upper bits, while the key marks
        // passes there, so the two must not be mixed.
        std::uint32_t word = shaderType;
        Program program(list, word);
        Build(type, program);
        GXSetNumTevStages(program.Stages());
    }
    // This runs even when the program is unchanged, since other drawing may have altered the
    // coordinates; SendTexGen drops what is already in force.
    TexGens(type);
    LastMaterial_IndirectStages = 0;
    LastMaterial_ShaderType = key;
}

void Scene::SetupTevForTexture(const EngineMaterialTextureDescriptor* d, TevColourParams& params,
                               std::uint32_t& shaderType) {
    using namespace SceneState;
    if (Uses32BitClut(*d)) {
        // The rebuilt colour waits in register 2, so the caller's stage moves past the two
        // rebuilding stages, reads no texture itself and takes its colour and alpha from that
        // register.
        params.mTev = static_cast<std::uint8_t>(
            params.mTev + Setup32BitClut(params.mTev, params.mTexCoords, params.mTexMap, shaderType));
        params.mNextTexMap = params.mTexMap + 2;
        params.mTexCoords = GX_TEXCOORD_NULL;
        params.mTexMap = GX_TEXMAP_NULL;
        params.mTexCColourReg = GX_CC_C2;
        params.mTexCAlphaReg = GX_CC_A2;
        params.mTexAAlphaReg = GX_CA_A2;
        SendSwapMode(params.mTev, 0, 0);
        return;
    }
    SendSwapMode(params.mTev, 0, 0);
    params.mTexCColourReg = GX_CC_TEXC;
    params.mTexCAlphaReg = GX_CC_TEXA;
    params.mTexAAlphaReg = GX_CA_TEXA;
    params.mNextTexMap = params.mTexMap + 1;
}

std::uint8_t Scene::Setup32BitClut(std::uint8_t startStage, std::uint32_t texCoord, std::uint32_t texMap,
                                   std::uint32_t& shaderType) {
    using namespace SceneState;
    using scene_tev_programs::Stage;
    constexpr std::uint32_t Z = GX_CC_ZERO;
    constexpr std::uint32_t ZA = GX_CA_ZERO;
    const std::uint32_t s = startStage;
    // Both halves are IA8 palettes; table 1 reads each texel as (I, A, I, A).
    GXSetTevSwapModeTable(1, GX_CH_RED, GX_CH_ALPHA, GX_CH_RED, GX_CH_ALPHA);
    SendSwapMode(s, 0, 1);
    SendSwapMode(s + 1, 0, 1);
    // The constants act as channel masks: the first stage keeps only red, the second adds only
    // green and blue to it.
    GXSetTevKColor(0, GXColor{255, 0, 0, 255});
    GXSetTevKColor(1, GXColor{0, 255, 255, 0});
    GXSetTevKColorSel(s, GX_TEV_KCSEL_K0);
    GXSetTevKColorSel(s + 1, GX_TEV_KCSEL_K1);
    Stage(s, texCoord, texMap, GX_COLOR_NULL, {Z, GX_CC_TEXC, GX_CC_KONST, Z}, GX_CS_SCALE_1, {ZA, ZA, ZA, GX_CA_TEXA},
          GX_TEVREG2);
    Stage(s + 1, texCoord, texMap + 1, GX_COLOR_NULL, {Z, GX_CC_TEXC, GX_CC_KONST, GX_CC_C2}, GX_CS_SCALE_1,
          {ZA, ZA, ZA, GX_CA_A2}, GX_TEVREG2);
    // Marks both stages in the upper half of the word; a start at stage 2 sets bits 18 and 19.
    shaderType |= 1u << (s + 16) | 1u << (s + 17);
    LastPrim_Type = PT_32BITCLUT;
    return 2;
}
