/*
 * Describes the groper records to a keyword-driven reader: which keyword belongs to which field,
 * at what byte offset, with what type and, for enumerated fields, with which set of names. Name
 * arrays become key string tables, the member lists point at those tables, and token tables wrap
 * the member lists. Two directories at the end gather both kinds of table, and the two functions
 * hand them out together with their lengths. The offsets come from the record structs, so a change
 * of a field's type or meaning there has to be followed here.
 */
#include "effects/gropers/groper_keyword_tables.h"

#include <cstddef>
#include <iterator>

#include "effects/gropers/groper_records.h"
#include "effects/pyra_runtime/pyra_token_build.h"

namespace GroperKeywordDetail {

using namespace PyraTokenBuild;
using namespace Groper::Bin;
using T = ePyraMember;
// A value-initialised token that closes the member lists written out below. No count is passed
// along with a list, so this entry has to stay last when keywords are added.
constexpr sPyraMemberToken kEnd{};

auto gAlphaTests = KeyStringsOf(kAlphaTestNames);
auto gZTests = KeyStringsOf(kZTestNames);
auto gBlends = KeyStringsOf(kBlendModeNames);
auto gWaves = KeyStringsOf(kWaveTypeNames);
// These arrays hold names without numbers, so a name's place in the array is what ties it to a
// value. Add new names in the order of the matching constants.
constexpr const char* kCullNames[] = {"DEFAULT", "DOUBLESIDED", "BACKFACED", "FRONTFACED"};
auto gCulls = KeyStringsOf(kCullNames);
// PassBuildRGBA and Compose compare the fields that use these names with GROPE_CONST and
// GROPE_WAVE, so the list must stay in step with those constants.
constexpr const char* kGropeNames[] = {"NONE", "CONST", "WAVE"};
auto gGropes = KeyStringsOf(kGropeNames);
constexpr const char* kShaderNames[] = {"DEFAULT", "VLIT", "MASK_VLIT"};
auto gShaders = KeyStringsOf(kShaderNames);
constexpr const char* kSurfaceNames[] = {"TEXTURE", "ENVMAP"};
auto gSurfaces = KeyStringsOf(kSurfaceNames);
constexpr const char* kTextureModeNames[] = {"POINTSAMPLE",
                                             "BILINEAR",
                                             "POINTSAMPLE_MIPMAPPED",
                                             "POINTSAMPLE_LINEARMIPMAPPED",
                                             "BILINEAR_MIPMAPPED",
                                             "TRILINEAR_MIPMAPPED",
                                             "ANISOTROPIC2_MIPMAPPED",
                                             "ANISOTROPIC4_MIPMAPPED"};
auto gTextureModes = KeyStringsOf(kTextureModeNames);
// Apart from the first, each name has its case in UVBuild's switch. The first has none and leaves
// the matrix as it was.
constexpr const char* kUVTypeNames[] = {"none", "ROTATE", "SCALE", "SCROLL", "STRETCH", "TRANSFORM", "PROJECTED"};
auto gUVTypes = KeyStringsOf(kUVTypeNames);
// Parallels the PASSWAVE constants that index a pass's mpWaveForms. No member list below refers to
// this set; it is reachable only through the directory of key tables.
constexpr const char* kPassWaveNames[] = {"ALPHA", "ALPHATEST", "MIPMAPBIAS", "RGB"};
auto gPassWaves = KeyStringsOf(kPassWaveNames);

}  // namespace GroperKeywordDetail

// constinit makes the compiler reject an initialiser that would have to run at start-up, so these
// tables are ready before any dynamic initialiser can use them. Unlike constexpr, it leaves the
// objects modifiable. They are defined ahead of the member lists, which take their addresses.
constinit cKeyStringTable gGroperAlphaTestModeTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gAlphaTests);
constinit cKeyStringTable gGroperZTestModeTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gZTests);
constinit cKeyStringTable gGroperBlendModeTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gBlends);
constinit cKeyStringTable gGroperWaveTypeTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gWaves);
constinit cKeyStringTable gGroperCullTypeTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gCulls);
constinit cKeyStringTable gGroperGropeTypeTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gGropes);
constinit cKeyStringTable gGroperShaderTypeTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gShaders);
constinit cKeyStringTable gGroperSurfaceTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gSurfaces);
constinit cKeyStringTable gGroperTextureModeTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gTextureModes);
constinit cKeyStringTable gGroperUVTypeTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gUVTypes);
constinit cKeyStringTable gGroperPassWaveTokenTable = PyraTokenBuild::Keys(GroperKeywordDetail::gPassWaves);

namespace GroperKeywordDetail {

// Only the name has a keyword. The pass count and the link to the passes, which the iterator
// follows, are not set through this list.
sPyraMemberToken gGroper[] = {Tok(T::String, offsetof(cGroper, mpName), "NAME"), kEnd};

using P = cGroperPass;
// The material settings are nested in the pass, while token offsets count from the start of the
// pass. Each settings field therefore adds this base to its own offset; without it the keyword
// would land on some unrelated pass field.
constexpr std::size_t kSettings = offsetof(P, mMaterialSettings);
using S = cGroperMaterialSettings;
// Flag entries that share a field each stand for one bit of it, and texture n's base flag is bit
// n, so FLAG_TEXTURE5_BASE is 0x20. The type given to Tok has to match the width of the field: a
// U32 on a byte field would reach into its neighbours. Texture names are 4 bytes apart, which puts
// TEXTURE5 at 5 * 4 = 20. The mRGBAVar and mRGBAVec0 values that PassBuildRGBA reads have no
// keyword in this list.
sPyraMemberToken gPass[] = {
    Flag(offsetof(P, mFlags), "FLAG_DISABLED", FLAG_DISABLED),
    Flag(offsetof(P, mFlags), "FLAG_ANIM_PINGPONG", FLAG_ANIM_PINGPONG),
    Flag(offsetof(P, mFlags), "FLAG_INFINITE", FLAG_INFINITE),
    Flag(offsetof(P, mFlags), "FLAG_INTERFRAMEBLEND", FLAG_INTERFRAMEBLEND),
    Flag(offsetof(P, mFlags), "FLAG_LOOPING", FLAG_LOOPING),
    Flag(offsetof(P, mFlags), "FLAG_FOG", FLAG_FOG),
    Flag(offsetof(P, mFlags), "FLAG_INTERFRAMECROSS", FLAG_INTERFRAMECROSS),
    Flag(offsetof(P, mFlags), "FLAG_HOLD", FLAG_HOLD),
    Flag(offsetof(P, mBaseTextureFlags), "FLAG_TEXTURE0_BASE", 0x01),
    Flag(offsetof(P, mBaseTextureFlags), "FLAG_TEXTURE1_BASE", 0x02),
    Flag(offsetof(P, mBaseTextureFlags), "FLAG_TEXTURE2_BASE", 0x04),
    Flag(offsetof(P, mBaseTextureFlags), "FLAG_TEXTURE3_BASE", 0x08),
    Flag(offsetof(P, mBaseTextureFlags), "FLAG_TEXTURE4_BASE", 0x10),
    Flag(offsetof(P, mBaseTextureFlags), "FLAG_TEXTURE5_BASE", 0x20),
    Flag(offsetof(P, mBaseTextureFlags), "FLAG_TEXTURE6_BASE", 0x40),
    Flag(offsetof(P, mBaseTextureFlags), "FLAG_TEXTURE7_BASE", 0x80),
    Flag(kSettings + offsetof(S, mFlags), "FLAG_ALPHATESTENABLE", FLAG_ALPHATESTENABLE),
    Flag(kSettings + offsetof(S, mFlags), "FLAG_ALPHAWRITEDISABLE", FLAG_ALPHAWRITEDISABLE),
    Flag(kSettings + offsetof(S, mFlags), "FLAG_BIND", FLAG_BIND),
    Flag(kSettings + offsetof(S, mFlags), "FLAG_LAYERGROUP", FLAG_LAYERGROUP),
    Flag(kSettings + offsetof(S, mFlags), "FLAG_RGBWRITEDISABLE", FLAG_RGBWRITEDISABLE),
    Flag(kSettings + offsetof(S, mFlags), "FLAG_VERTEXMOD", FLAG_VERTEXMOD),
    Flag(kSettings + offsetof(S, mFlags), "FLAG_WRAPU", FLAG_WRAPU),
    Flag(kSettings + offsetof(S, mFlags), "FLAG_WRAPV", FLAG_WRAPV),
    Flag(kSettings + offsetof(S, mFlags), "FLAG_ZWRITE", FLAG_ZWRITE),
    Tok(T::U8, kSettings + offsetof(S, mAlphaTestMode), "ALPHATESTMODE", &gGroperAlphaTestModeTokenTable),
    Tok(T::U16, kSettings + offsetof(S, mBlendMode), "BLENDMODE", &gGroperBlendModeTokenTable),
    Tok(T::U32, kSettings + offsetof(S, mSurface), "SURFACE", &gGroperSurfaceTokenTable),
    Tok(T::U8, kSettings + offsetof(S, mTextureMode), "TEXTUREMODE", &gGroperTextureModeTokenTable),
    Tok(T::U8, kSettings + offsetof(S, mZTestMode), "ZTESTMODE", &gGroperZTestModeTokenTable),
    Tok(T::U8, offsetof(P, mCullType), "CULLTYPE", &gGroperCullTypeTokenTable),
    Tok(T::U8, offsetof(P, mShaderType), "SHADERTYPE", &gGroperShaderTypeTokenTable),
    Tok(T::U8, offsetof(P, mAlphaGrope), "ALPHAGROPE", &gGroperGropeTypeTokenTable),
    Tok(T::U8, offsetof(P, mAlphaTestGrope), "ALPHATESTGROPE", &gGroperGropeTypeTokenTable),
    Tok(T::U8, offsetof(P, mMipMapBiasGrope), "MIPMAPBIASGROPE", &gGroperGropeTypeTokenTable),
    Tok(T::U8, offsetof(P, mRGBGrope), "RGBGROPE", &gGroperGropeTypeTokenTable),
    Tok(T::U8, kSettings + offsetof(S, mAlphaTestValue), "ALPHATESTVALUE"),
    Tok(T::U8, offsetof(P, mTextureCount), "TEXTURECOUNT"),
    Tok(T::U16, kSettings + offsetof(S, mBindWidth), "BINDWIDTH"),
    Tok(T::U16, kSettings + offsetof(S, mBindHeight), "BINDHEIGHT"),
    Tok(T::S32, kSettings + offsetof(S, mLayer), "LAYER"),
    Tok(T::S32, kSettings + offsetof(S, mZBias), "ZBIAS"),
    Tok(T::FP32, kSettings + offsetof(S, mMipMapBias), "MIPMAPBIAS"),
    Tok(T::FP32, offsetof(P, mAnimSpeed), "ANIMSPEED"),
    Tok(T::FP32, offsetof(P, mDuration), "DURATION"),
    Tok(T::FP32, offsetof(P, mFadeInTime), "FADEINTIME"),
    Tok(T::FP32, offsetof(P, mFadeOutTime), "FADEOUTTIME"),
    Tok(T::FP32, offsetof(P, mLoopTime), "LOOPTIME"),
    Tok(T::FP32, offsetof(P, mPauseTime), "PAUSETIME"),
    Tok(T::Rgba, offsetof(P, mRGBA0), "RGBA0"),
    Tok(T::Rgba, offsetof(P, mRGBA1), "RGBA1"),
    Tok(T::String, kSettings + offsetof(S, mpLayerGroupName), "LAYERGROUPNAME"),
    Tok(T::String, kSettings + offsetof(S, mpRenderRegionName), "RENDERREGIONNAME"),
    Tok(T::String, offsetof(P, mpTextureNames) + 0, "TEXTURE0"),
    Tok(T::String, offsetof(P, mpTextureNames) + 4, "TEXTURE1"),
    Tok(T::String, offsetof(P, mpTextureNames) + 8, "TEXTURE2"),
    Tok(T::String, offsetof(P, mpTextureNames) + 12, "TEXTURE3"),
    Tok(T::String, offsetof(P, mpTextureNames) + 16, "TEXTURE4"),
    Tok(T::String, offsetof(P, mpTextureNames) + 20, "TEXTURE5"),
    Tok(T::String, offsetof(P, mpTextureNames) + 24, "TEXTURE6"),
    Tok(T::String, offsetof(P, mpTextureNames) + 28, "TEXTURE7"),
    kEnd};
// Counts 25 flags and 36 other keywords plus the closing entry. Adding or removing a keyword means
// changing the 61 as well, so an entry dropped by accident stops the build.
static_assert(std::size(gPass) == 61 + 1);

using U = cGroperUV;
// Which keywords matter depends on TYPE, as UVBuild shows: MATRIX is read only by TRANSFORM, the
// quantise steps only by SCROLL, and ROTATE uses just the U base and speed. SCALE, SCROLL and
// STRETCH use base and speed for both axes, and PROJECTED uses none of them.
sPyraMemberToken gUV[] = {Tok(T::U32, offsetof(U, mType), "TYPE", &gGroperUVTypeTokenTable),
                          Tok(T::Matrix, offsetof(U, mMatrix), "MATRIX"),
                          Tok(T::FP32, offsetof(U, mBaseU), "BASEU"),
                          Tok(T::FP32, offsetof(U, mBaseV), "BASEV"),
                          Tok(T::FP32, offsetof(U, mSpeedU), "SPEEDU"),
                          Tok(T::FP32, offsetof(U, mSpeedV), "SPEEDV"),
                          Tok(T::FP32, offsetof(U, mQuantiseU), "QUANTISEU"),
                          Tok(T::FP32, offsetof(U, mQuantiseV), "QUANTISEV"),
                          kEnd};

using G = cGroperBindGroup;
// FLAG_BASEMATERIAL is the one PassBuild tests: it makes the base material an answer of its own,
// ahead of the groper passes.
sPyraMemberToken gBindGroup[] = {Flag(offsetof(G, mFlags), "FLAG_GLOBAL", FLAG_GLOBAL),
                                 Flag(offsetof(G, mFlags), "FLAG_INSTANCING", FLAG_INSTANCING),
                                 Flag(offsetof(G, mFlags), "FLAG_BASEMATERIAL", FLAG_BASEMATERIAL),
                                 Tok(T::String, offsetof(G, mpBaseTextureName), "BASE_TEXTURE"),
                                 Tok(T::String, offsetof(G, mpScubiNodeName), "SCUBI_NODE"),
                                 kEnd};
// FLAG_CROSSFADE has no effect alone: ControlInit also wants a non-zero CROSSFADETIME, which it
// compares with times in seconds.
sPyraMemberToken gBinding[] = {Flag(offsetof(cGroperBinding, mFlags), "FLAG_CROSSFADE", FLAG_CROSSFADE),
                               Tok(T::FP32, offsetof(cGroperBinding, mCrossFadeTime), "CROSSFADETIME"),
                               Tok(T::String, offsetof(cGroperBinding, mpScubiVarName), "SCUBI_VAR"), kEnd};
// The keyword fills the groper's name, while Show follows the separate mpGroper link. The name
// therefore has to be turned into that link before a state can show anything.
sPyraMemberToken gState[] = {Tok(T::String, offsetof(cGroperState, mpGroperName), "GROPER"), kEnd};
// The wave keywords come from the shared builder, with this file's wave type names plugged in,
// instead of being listed by hand. The result is kept in a namespace-scope object because the
// token table below holds on to its data pointer.
auto gWave = Join(WaveSection(0, &gGroperWaveTypeTokenTable));

}  // namespace GroperKeywordDetail

// These wrap the lists above, so the lists need static storage for as long as the tables are in
// use.
constinit cPyraTokenTable gGroperTokenTable{GroperKeywordDetail::gGroper};
constinit cPyraTokenTable gGroperPassTokenTable{GroperKeywordDetail::gPass};
constinit cPyraTokenTable gGroperUVTokenTable{GroperKeywordDetail::gUV};
constinit cPyraTokenTable gGroperBindGroupTokenTable{GroperKeywordDetail::gBindGroup};
constinit cPyraTokenTable gGroperBindingTokenTable{GroperKeywordDetail::gBinding};
constinit cPyraTokenTable gGroperStateTokenTable{GroperKeywordDetail::gState};
constinit cPyraTokenTable gGroperWaveTokenTable{GroperKeywordDetail::gWave.data()};

namespace GroperKeywordDetail {

// Pairs each token table with a record name and the record's size. The size comes from sizeof and
// so follows the struct, but a new record type needs its own row here to be handed out.
const sPyraNamedTokenTable kAllTables[] = {
    {"Groper", &gGroperTokenTable, sizeof(cGroper)},
    {"GroperPass", &gGroperPassTokenTable, sizeof(cGroperPass)},
    {"GroperUV", &gGroperUVTokenTable, sizeof(cGroperUV)},
    {"GroperBindGroup", &gGroperBindGroupTokenTable, sizeof(cGroperBindGroup)},
    {"GroperBinding", &gGroperBindingTokenTable, sizeof(cGroperBinding)},
    {"GroperState", &gGroperStateTokenTable, sizeof(cGroperState)},
    {"GroperWave", &gGroperWaveTokenTable, sizeof(Pyra::Bin::cParticleWaveForm)},
};

// Holds all eleven key string tables defined above. A new one has to be added here too, or
// GroperKeyStringTables will not return it. The pointers are fixed, yet the tables they lead to
// stay modifiable.
cKeyStringTable* const kKeyTables[] = {
    &gGroperAlphaTestModeTokenTable, &gGroperZTestModeTokenTable, &gGroperBlendModeTokenTable,
    &gGroperWaveTypeTokenTable,      &gGroperCullTypeTokenTable,  &gGroperGropeTypeTokenTable,
    &gGroperShaderTypeTokenTable,    &gGroperSurfaceTokenTable,   &gGroperTextureModeTokenTable,
    &gGroperUVTypeTokenTable,        &gGroperPassWaveTokenTable};


}  // namespace GroperKeywordDetail

// The array has no closing row, so a caller must bound its loop by the count written through the
// pointer.
const sPyraNamedTokenTable* GroperTokenTables(std::uint32_t* count) {
    return PyraTokenBuild::Counted(GroperKeywordDetail::kAllTables, count);
}

// Here too the count is the only bound, as no null pointer ends the list.
cKeyStringTable* const* GroperKeyStringTables(std::uint32_t* count) {
    return PyraTokenBuild::Counted(GroperKeywordDetail::kKeyTables, count);
}
