/*
 * Turns the text form of an effect into an Effect whose records hold big-endian fields.
 * SplitEffectLine cuts a line into upper-cased tokens, TextReader keeps the non-empty lines and
 * walks the nested sections by recursion, and MemberBuild stores one property line through a
 * keyword table. The section readers share one cursor, mAt, and go through Body, which steps over
 * headers, braces and properties. Defaults go into a record before its body is read, so a keyword
 * the text omits keeps its default. Unknown keywords are passed over, but an unknown section ends
 * the read with an error.
 */
#include "tools/formats/effect_text.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <functional>
#include <span>

#include "effects/pyra_runtime/geom/pyra_geom_records.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_effect.h"
#include "foundation/hash/elf_hash.h"
#include "tools/formats/effect_text_plugins.h"

namespace Tools::Effect {
namespace {

using namespace Pyra::Bin;

// MemberBuild stores a name's position in its table, so the order of these lists is part of the
// binary format: SHAPE = MESH writes 8 and TILT2 writes 10. Add new names at the end, since an
// insertion would renumber those after it.
constexpr const char* kShapes[] = {"SPRITE", "QUAD", "BOX", "TILT", "AXIS", "RIBBON_QUAD",
                                   "RIBBON_TILT", "RIBBON_AXIS", "MESH", "MESH_SPRITES", "TILT2"};
constexpr const char* kAlphaTests[] = {"NEVER", "ALWAYS", "LESS", "LEQUAL", "EQUAL", "GEQUAL", "GREATER", "NOTEQUAL"};
// The order differs from kAlphaTests, so the two tables can't be shared: GEQUAL is 2 here but 5
// there.
constexpr const char* kZTests[] = {"NEVER", "ALWAYS", "GEQUAL", "GREATER", "LEQUAL", "LESS"};
constexpr const char* kParticleWaves[] = {"null", "NOISE", "NOISE_SMOOTH", "SQUARE", "SAW", "SAW_INV", "SIN", "TRIANGLE"};
constexpr const char* kRgbaVariance[] = {"NONE", "INDEPENDENT", "LINEAR"};
constexpr const char* kUVOptions[] = {"NORMAL", "FLIPPED", "RANDOM"};
constexpr const char* kLightTypes[] = {"NONE", "AMBIENT", "DIRECTIONAL", "POINT", "SPOTLIGHT"};
// Section names, not stored values. Behaviour maps each position to an index in mWaves through its
// kSlotOf, so the two arrays have to be changed together.
constexpr const char* kWaveSlots[] = {"WAVEFORM_ALPHA", "WAVEFORM_RGB", "WAVEFORM_X", "WAVEFORM_Y", "WAVEFORM_Z"};

using D = cParticleDescriptor;
// A row gives the storage type, the byte offset in the record, the keyword, then a bit mask for
// flags or a name list for enumerated members. Several flag rows share one offset because each
// changes only its own bit of that word. Bits without a row, such as 0x2, can't be reached from
// text and keep what the record already held.
const Token kDescriptorTokens[] = {
    {Member::Flag, offsetof(D, mFlags), "DO_LIGHTING", 0x1},
    {Member::Flag, offsetof(D, mFlags), "DO_REPEAT", 0x4},
    {Member::Flag, offsetof(D, mFlags), "CELL_RENDER_FLAG", 0x8},
    {Member::Flag, offsetof(D, mFlags), "DYNAMIC_PLACEMENT_FLAG", 0x10},
    {Member::Flag, offsetof(D, mFlags), "DO_USE_MATRICES", 0x20},
    {Member::Flag, offsetof(D, mFlags), "ORIENT_TO_CAMERA_FLAG", 0x40},
    {Member::Flag, offsetof(D, mFlags), "DO_WORLD_ACC", 0x80},
    {Member::Flag, offsetof(D, mFlags), "DO_IGNORE_ROT", 0x100},
    {Member::Flag, offsetof(D, mFlags), "DO_PREFORM", 0x2000},
    {Member::Flag, offsetof(D, mFlags), "DISABLED_FLAG", 0x4000},
    {Member::U32, offsetof(D, mEmitterLifeInfiniteFlag), "EMITTER_LIFE_INFINITE"},
    {Member::U32, offsetof(D, mLodGroup), "LODGROUP"},
    {Member::U32, offsetof(D, mRenderGroup), "RENDERGROUP"},
    {Member::U32, offsetof(D, mShape), "SHAPE", 0, kShapes},
    {Member::FP32, offsetof(D, mEmitterLifeBase), "EMITTER_LIFE_BASE"},
    {Member::FP32, offsetof(D, mEmitterLifeVariance), "EMITTER_LIFE_VARIANCE"},
    {Member::FP32, offsetof(D, mPauseTime), "PAUSE_TIME"},
    {Member::FP32, offsetof(D, mPauseTimeVariance), "PAUSE_TIME_VARIANCE"},
    {Member::FP32, offsetof(D, mRepeatTime), "REPEAT_TIME"},
    {Member::FP32, offsetof(D, mRepeatTimeVariance), "REPEAT_TIME_VARIANCE"},
    {Member::String, offsetof(D, mpName), "NAME"},
};

using B = cParticleBehaviour;
// Array members get one row per element with the byte distance added by hand: the COLOUR_TIME and
// COLOUR rows step by 4 because each element is one 32-bit word. There is no String row, which is
// why Behaviour can pass a null string callback; adding one would require a real callback there.
const Token kBehaviourTokens[] = {
    {Member::Flag, offsetof(B, mFlags), "DO_ROTATE", 0x1},
    {Member::Flag, offsetof(B, mFlags), "DO_REVERSE", 0x8},
    {Member::Flag, offsetof(B, mFlags), "DO_RADIAL", 0x10},
    {Member::Flag, offsetof(B, mFlags), "DO_OFFSETROT", 0x20},
    {Member::Flag, offsetof(B, mFlags), "DO_ROTXYZ", 0x40},
    {Member::Flag, offsetof(B, mFlags), "DO_SIZEXYZ", 0x80},
    {Member::Flag, offsetof(B, mFlags), "DO_DRAG", 0x100},
    {Member::Flag, offsetof(B, mFlags), "DO_BURST", 0x200},
    {Member::Flag, offsetof(B, mFlags), "DO_INHERITVEL", 0x800},
    {Member::Flag, offsetof(B, mFlags), "DO_CLONE", 0x1000},
    {Member::Flag, offsetof(B, mFlags), "DO_WAVEALPHA", 0x2000},
    {Member::Flag, offsetof(B, mFlags), "DO_WAVERGB", 0x4000},
    {Member::Flag, offsetof(B, mFlags), "DO_WAVEX", 0x8000},
    {Member::Flag, offsetof(B, mFlags), "DO_WAVEY", 0x10000},
    {Member::Flag, offsetof(B, mFlags), "DO_WAVEZ", 0x20000},
    {Member::Flag, offsetof(B, mFlags), "DO_COLOURSTEP0", 0x40000},
    {Member::Flag, offsetof(B, mFlags), "DO_COLOURSTEP1", 0x80000},
    {Member::Flag, offsetof(B, mFlags), "DO_COLOURSTEP2", 0x100000},
    {Member::Flag, offsetof(B, mFlags), "DO_COLOURSTEP3", 0x200000},
    {Member::Flag, offsetof(B, mFlags), "DO_ENDON_SPRITE", 0x400000},
    {Member::Flag, offsetof(B, mFlags), "DO_ENDON_ACTIVE", 0x800000},
    {Member::Flag, offsetof(B, mFlags), "DO_PROPORTIONAL", 0x1000000},
    {Member::U32, offsetof(B, mRGBAVarianceMode), "RGBA_VARIANCE_MODE", 0, kRgbaVariance},
    {Member::U32, offsetof(B, mRibbonParticleCount), "RIBBON_PARTICLE_COUNT"},
    {Member::U32, offsetof(B, mEmissionCountClamp), "EMISSION_COUNT_CLAMP"},
    {Member::U32, offsetof(B, mEmissionCountClampVariance), "EMISSION_CLAMP_VARIANCE"},
    {Member::FP32, offsetof(B, mEndOnAlphaFade), "END_ON_ALPHA_FADE"},
    {Member::FP32, offsetof(B, mEndOnScale), "END_ON_SCALE"},
    {Member::FP32, offsetof(B, mEndOnStartAngle), "END_ON_START_ANGLE"},
    {Member::FP32, offsetof(B, mEndOnEndAngle), "END_ON_END_ANGLE"},
    {Member::FP32, offsetof(B, mColourTime) + 0, "COLOUR_TIME0"},
    {Member::FP32, offsetof(B, mColourTime) + 4, "COLOUR_TIME1"},
    {Member::FP32, offsetof(B, mColourTime) + 8, "COLOUR_TIME2"},
    {Member::FP32, offsetof(B, mColourTime) + 12, "COLOUR_TIME3"},
    {Member::FP32, offsetof(B, mAlphaFadeIn), "ALPHA_FADEIN"},
    {Member::FP32, offsetof(B, mAlphaFadeOut), "ALPHA_FADEOUT"},
    {Member::FP32, offsetof(B, mCellSize), "CELL_SIZE"},
    {Member::FP32, offsetof(B, mCloneScaleInTime), "CLONE_SCALEIN_TIME"},
    {Member::FP32, offsetof(B, mDragFactor), "DRAG_FACTOR"},
    {Member::FP32, offsetof(B, mMass), "MASS"},
    {Member::FP32, offsetof(B, mEmissionRateBase), "EMISSION_RATE_BASE"},
    {Member::FP32, offsetof(B, mEmissionRateVariance), "EMISSION_RATE_VARIANCE"},
    {Member::FP32, offsetof(B, mLifeBase), "LIFE_BASE"},
    {Member::FP32, offsetof(B, mLifeVariance), "LIFE_VARIANCE"},
    {Member::FP32, offsetof(B, mRadius), "RADIUS"},
    {Member::FP32, offsetof(B, mScale), "SCALE"},
    {Member::FP32, offsetof(B, mTimeScale), "TIME_SCALE"},
    {Member::FP32, offsetof(B, mTimeScaleVariance), "TIME_SCALE_VARIANCE"},
    {Member::Rgba, offsetof(B, mColour) + 0, "COLOUR0"},
    {Member::Rgba, offsetof(B, mColour) + 4, "COLOUR1"},
    {Member::Rgba, offsetof(B, mColour) + 8, "COLOUR2"},
    {Member::Rgba, offsetof(B, mColour) + 12, "COLOUR3"},
    {Member::Rgba, offsetof(B, mRGBA0), "RGBA0"},
    {Member::Rgba, offsetof(B, mRGBA1), "RGBA1"},
    {Member::Vector, offsetof(B, mAccBase), "ACC_BASE"},
    {Member::Vector, offsetof(B, mAccVariance), "ACC_VARIANCE"},
    {Member::Vector, offsetof(B, mAxisBase), "AXIS_BASE"},
    {Member::Vector, offsetof(B, mOffsetRotXYZBase), "OFFSETROTXYZ_BASE"},
    {Member::Vector, offsetof(B, mOffsetRotXYZVariance), "OFFSETROTXYZ_VARIANCE"},
    {Member::Vector, offsetof(B, mOffsetRotXYZVelBase), "OFFSETROTXYZ_VEL_BASE"},
    {Member::Vector, offsetof(B, mOffsetRotXYZVelVariance), "OFFSETROTXYZ_VEL_VARIANCE"},
    {Member::Vector, offsetof(B, mOffsetRotXYZAccBase), "OFFSETROTXYZ_ACC_BASE"},
    {Member::Vector, offsetof(B, mOffsetRotXYZAccVariance), "OFFSETROTXYZ_ACC_VARIANCE"},
    {Member::Vector, offsetof(B, mPosBase), "POS_BASE"},
    {Member::Vector, offsetof(B, mPosVariance), "POS_VARIANCE"},
    {Member::Vector, offsetof(B, mPivotPoint), "PIVOT_POINT"},
    {Member::Vector, offsetof(B, mRingRadius), "RING_RADIUS"},
    {Member::Vector, offsetof(B, mRotXYZBase), "ROTXYZ_BASE"},
    {Member::Vector, offsetof(B, mRotXYZVariance), "ROTXYZ_VARIANCE"},
    {Member::Vector, offsetof(B, mRotXYZVelBase), "ROTXYZ_VEL_BASE"},
    {Member::Vector, offsetof(B, mRotXYZVelVariance), "ROTXYZ_VEL_VARIANCE"},
    {Member::Vector, offsetof(B, mRotXYZAccBase), "ROTXYZ_ACC_BASE"},
    {Member::Vector, offsetof(B, mRotXYZAccVariance), "ROTXYZ_ACC_VARIANCE"},
    {Member::Vector, offsetof(B, mSizeXYZBase), "SIZEXYZ_BASE"},
    {Member::Vector, offsetof(B, mSizeXYZVariance), "SIZEXYZ_VARIANCE"},
    {Member::Vector, offsetof(B, mSizeXYZVelBase), "SIZEXYZ_VEL_BASE"},
    {Member::Vector, offsetof(B, mSizeXYZVelVariance), "SIZEXYZ_VEL_VARIANCE"},
    {Member::Vector, offsetof(B, mSizeXYZAccBase), "SIZEXYZ_ACC_BASE"},
    {Member::Vector, offsetof(B, mSizeXYZAccVariance), "SIZEXYZ_ACC_VARIANCE"},
    {Member::Vector, offsetof(B, mVelBase), "VEL_BASE"},
    {Member::Vector, offsetof(B, mVelVariance), "VEL_VARIANCE"},
};
// The row counts are pinned because a lost row would otherwise show up only as a keyword silently
// passed over. Adding a keyword means raising the number too.
static_assert(std::size(kBehaviourTokens) == 81);

using M = cParticleMaterial;
// Mode and frame members are single bytes, so a number above 255 keeps only its low eight bits.
// The String rows don't write to the record: their offsets tell the callback in Material which
// name was read. MESH and MESH0 to MESH4 don't clash, since keywords are matched over their full
// length.
const Token kMaterialTokens[] = {
    {Member::Flag, offsetof(M, mFlags), "FLAG_MULTIFRAME", 0x1},
    {Member::Flag, offsetof(M, mFlags), "FLAG_INTERFRAMEBLEND", 0x2},
    {Member::Flag, offsetof(M, mFlags), "ALPHA_TEST_ENABLE", 0x4},
    {Member::Flag, offsetof(M, mFlags), "Z_TEST_ENABLE", 0x10},
    {Member::Flag, offsetof(M, mFlags), "Z_WRITE_ENABLE", 0x20},
    {Member::Flag, offsetof(M, mFlags), "FLAG_LAYERGROUP", 0x80},
    {Member::Flag, offsetof(M, mFlags), "FLAG_WRAP_U", 0x100},
    {Member::Flag, offsetof(M, mFlags), "FLAG_WRAP_V", 0x200},
    {Member::Flag, offsetof(M, mFlags), "FLAG_DISTORTION", 0x400},
    {Member::Flag, offsetof(M, mFlags), "DO_MESH0", 0x800},
    {Member::Flag, offsetof(M, mFlags), "DO_MESH1", 0x1000},
    {Member::Flag, offsetof(M, mFlags), "DO_MESH2", 0x2000},
    {Member::Flag, offsetof(M, mFlags), "DO_MESH3", 0x4000},
    {Member::Flag, offsetof(M, mFlags), "DO_MESH4", 0x8000},
    {Member::Flag, offsetof(M, mFlags), "FLAG_UVANIMNORMALISE", 0x10000},
    {Member::Flag, offsetof(M, mFlags), "FLAG_PLAYONCE", 0x20000},
    {Member::U8, offsetof(M, mAlphaTestMode), "ALPHA_TEST_MODE", 0, kAlphaTests},
    {Member::U8, offsetof(M, mBlendMode), "BLEND_MODE", 0, kBlendModeNames},
    {Member::U8, offsetof(M, mZTestMode), "Z_TEST_MODE", 0, kZTests},
    {Member::U8, offsetof(M, mFPS), "FPS"},
    {Member::U8, offsetof(M, mXFrames), "XFRAMES"},
    {Member::U8, offsetof(M, mYFrames), "YFRAMES"},
    {Member::U8, offsetof(M, mAlphaTestValue), "ALPHA_TEST_VALUE"},
    {Member::U8, offsetof(M, mUCoordOption), "U_COORD_OPTION", 0, kUVOptions},
    {Member::U8, offsetof(M, mVCoordOption), "V_COORD_OPTION", 0, kUVOptions},
    {Member::U32, offsetof(M, mMeshPercentages) + 0, "MESH_PERCENT0"},
    {Member::U32, offsetof(M, mMeshPercentages) + 4, "MESH_PERCENT1"},
    {Member::U32, offsetof(M, mMeshPercentages) + 8, "MESH_PERCENT2"},
    {Member::U32, offsetof(M, mMeshPercentages) + 12, "MESH_PERCENT3"},
    {Member::U32, offsetof(M, mMeshPercentages) + 16, "MESH_PERCENT4"},
    {Member::S32, offsetof(M, mFrameBase), "FRAME_BASE"},
    {Member::S32, offsetof(M, mFrameVariance), "FRAME_VARIANCE"},
    {Member::FP32, offsetof(M, mRibbonStretch), "RIBBON_TEX_STRETCH"},
    {Member::FP32, offsetof(M, mDistortionFactor), "DISTORTION_FACTOR"},
    {Member::String, offsetof(M, mpMeshNames) + 0, "MESH0"},
    {Member::String, offsetof(M, mpMeshNames) + 4, "MESH1"},
    {Member::String, offsetof(M, mpMeshNames) + 8, "MESH2"},
    {Member::String, offsetof(M, mpMeshNames) + 12, "MESH3"},
    {Member::String, offsetof(M, mpMeshNames) + 16, "MESH4"},
    {Member::String, offsetof(M, mpMeshName), "MESH"},
    {Member::String, offsetof(M, mpTextureName), "TEXTURE"},
    {Member::String, offsetof(M, mpLayerGroupName), "LAYERGROUPNAME"},
};
static_assert(std::size(kMaterialTokens) == 42);

using W = cParticleWaveForm;
// Used for the separate waveform sections inside a particle behaviour. The same keywords occur
// again in kLightBehaviourTokens, where the waveform is embedded in the light's own record.
const Token kWaveTokens[] = {
    {Member::U32, offsetof(W, mType), "TYPE", 0, kParticleWaves},
    {Member::FP32, offsetof(W, mAmp), "AMP"},
    {Member::FP32, offsetof(W, mBase), "BASE"},
    {Member::FP32, offsetof(W, mClampMin), "CLAMP_MIN"},
    {Member::FP32, offsetof(W, mClampMax), "CLAMP_MAX"},
    {Member::FP32, offsetof(W, mFreq), "FREQ"},
    {Member::FP32, offsetof(W, mPhase), "PHASE"},
    {Member::FP32, offsetof(W, mAmpVariance), "AMP_VARIANCE"},
    {Member::FP32, offsetof(W, mBaseVariance), "BASE_VARIANCE"},
    {Member::FP32, offsetof(W, mClampMinVariance), "CLAMPMIN_VARIANCE"},
    {Member::FP32, offsetof(W, mClampMaxVariance), "CLAMPMAX_VARIANCE"},
    {Member::FP32, offsetof(W, mFreqVariance), "FREQ_VARIANCE"},
    {Member::FP32, offsetof(W, mPhaseVariance), "PHASE_VARIANCE"},
};
static_assert(std::size(kWaveTokens) == 13);

using LB = cPyraLightBehaviour;
// The waveform is a member of the light behaviour, so each of its rows adds the field's offset
// within the waveform to the offset of mRGBAWave. TYPE takes its names from kWaveTypeNames here,
// not from kParticleWaves, so a name's stored number has to be looked up in the right list.
const Token kLightBehaviourTokens[] = {
    {Member::U32, offsetof(LB, mRGBAWave) + offsetof(W, mType), "TYPE", 0, kWaveTypeNames},
    {Member::FP32, offsetof(LB, mSize), "SIZE"},
    {Member::FP32, offsetof(LB, mConeAngle), "CONEANGLE"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mAmp), "AMP"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mBase), "BASE"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mClampMin), "CLAMP_MIN"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mClampMax), "CLAMP_MAX"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mFreq), "FREQ"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mPhase), "PHASE"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mAmpVariance), "AMP_VARIANCE"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mBaseVariance), "BASE_VARIANCE"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mClampMinVariance), "CLAMPMIN_VARIANCE"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mClampMaxVariance), "CLAMPMAX_VARIANCE"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mFreqVariance), "FREQ_VARIANCE"},
    {Member::FP32, offsetof(LB, mRGBAWave) + offsetof(W, mPhaseVariance), "PHASE_VARIANCE"},
    {Member::Rgba, offsetof(LB, mRGBA0), "RGBA0"},
    {Member::Rgba, offsetof(LB, mRGBA1), "RGBA1"},
    {Member::Vector, offsetof(LB, mDir), "DIR"},
    {Member::Vector, offsetof(LB, mPos), "POS"},
};
static_assert(std::size(kLightBehaviourTokens) == 19);

using LD = cPyraLightDescriptor;
// The masks belong to two different words: DO_INFINITE and FLAG_LS_GLOBAL are both 0x1, but one is
// in mFlags and the other in mSet. TYPE picks the kind of light here, while in the behaviour
// section the same keyword picks a waveform. DO_REPEAT is 0x2 here and 0x4 in the particle
// descriptor.
const Token kLightDescriptorTokens[] = {
    {Member::Flag, offsetof(LD, mFlags), "DO_INFINITE", 0x1},
    {Member::Flag, offsetof(LD, mFlags), "DO_REPEAT", 0x2},
    {Member::Flag, offsetof(LD, mSet), "FLAG_LS_GLOBAL", 0x1},
    {Member::Flag, offsetof(LD, mSet), "FLAG_LS_PEOPLE", 0x2},
    {Member::Flag, offsetof(LD, mSet), "FLAG_LS_CREATURE", 0x4},
    {Member::Flag, offsetof(LD, mSet), "FLAG_LS_PROP", 0x8},
    {Member::Flag, offsetof(LD, mSet), "FLAG_LS_TARGET", 0x10},
    {Member::U32, offsetof(LD, mType), "TYPE", 0, kLightTypes},
    {Member::S32, offsetof(LD, mPriority), "PRIORITY"},
    {Member::FP32, offsetof(LD, mDuration), "DURATION"},
    {Member::FP32, offsetof(LD, mFadeInTime), "FADE_IN_TIME"},
    {Member::FP32, offsetof(LD, mFadeOutTime), "FADE_OUT_TIME"},
};

// Comparing the sizes first stops a prefix from matching, such as MESH against MESH0, and bounds
// the compare, since a string_view need not end in a zero byte.
bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The tokeniser's byte classes.
enum class Class : std::uint8_t { Ordinary, Quote, LineEnd, Separator, Single, Blank };
// Takes an unsigned char because bytes from 128 up would be negative in a signed char and fall
// under the <= 32 test as blanks. As it is, they count as ordinary, so UTF-8 text stays in one
// token.
Class ClassOf(unsigned char c) {
    switch (c) {
        case '"': return Class::Quote;
        case '\n': case '\r': return Class::LineEnd;
        case ',': return Class::Separator;
        case '<': case '=': case '>': case '{': case '}': return Class::Single;
        default: return c <= 32 ? Class::Blank : Class::Ordinary;
    }
}

// Changes ASCII letters only and ignores the locale, so other bytes pass through as they are.
// Since tokens are upper-cased here, later code can compare section names with plain ==, and names
// that are hashed give the same hash whatever their case in the text.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Text that doesn't start with a decimal number gives 0, and anything after the digits is ignored,
// so 0x10 also reads as 0. Where long has 64 bits, 4294967295 narrows to -1, whose bits are
// 0xFFFFFFFF, so U32 members can still take their full range.
std::int32_t Integer(const std::string& text) {
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Reads the longest valid number at the start, so 1.5F gives 1.5, and text with no number gives 0.
// strtof takes its decimal point from the current C locale.
float Decimal(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

// Writes the high byte first whatever the host's byte order: 0x11223344 is stored as 11 22 33 44.
// Going byte by byte also means the offset needs no alignment.
void PutWord(std::uint8_t* record, std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        record[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

std::uint32_t GetWord(const std::uint8_t* record, std::uint32_t at) {
    return (std::uint32_t{record[at]} << 24) | (std::uint32_t{record[at + 1]} << 16) |
           (std::uint32_t{record[at + 2]} << 8) | record[at + 3];
}

// Reads one property line into a record; STRING members go to the caller. False when the keyword is not
// in the table (the line is then passed over).
bool MemberBuild(std::span<const Token> table, const std::vector<std::string>& args, void* record,
                 const std::function<void(std::uint32_t, const std::string&)>& string) {
    // A property needs a keyword, the sign after it and at least one value, as in MASS = 2, which
    // splits into three tokens. The middle token is not checked.
    if (args.size() < 3) {
        return false;
    }
    const Token* token = nullptr;
    // The first row that matches wins, so if a table held the same keyword twice the later row
    // would have no effect.
    for (const Token& t : table) {
        if (SameNoCase(t.keyword, args[0])) {
            token = &t;
            break;
        }
    }
    if (token == nullptr) {
        return false;
    }
    auto* bytes = static_cast<std::uint8_t*>(record);
    // Read before the type is known, which is harmless for text values because they give 0. The
    // FP32, Rgba, Vector and String cases don't use it and read the arguments themselves.
    std::int32_t value = Integer(args[2]);
    if (!token->names.empty()) {
        // A name that isn't in the list leaves 0, the first entry, and so does a number: SHAPE = 2
        // stores SPRITE, not BOX. No error is raised for either.
        value = 0;  // enumerated members are read by name only
        for (std::size_t i = 0; i < token->names.size(); ++i) {
            if (SameNoCase(token->names[i], args[2])) {
                value = static_cast<std::int32_t>(i);
                break;
            }
        }
    }
    switch (token->type) {
        case Member::U8:
            bytes[token->offset] = static_cast<std::uint8_t>(value);
            break;
        case Member::U32:
        case Member::S32:
            PutWord(bytes, token->offset, static_cast<std::uint32_t>(value));
            break;
        case Member::FP32:
            // Stores the bit pattern of the float, not a converted integer: 1.0 is 0x3F800000 and
            // goes into the record as 3F 80 00 00.
            PutWord(bytes, token->offset, std::bit_cast<std::uint32_t>(Decimal(args[2])));
            break;
        case Member::Flag: {
            // Reads the word back and changes one bit so that flags set by earlier lines or by the
            // defaults survive. A zero clears the bit, which lets the text turn off a flag that is
            // on by default; any other number sets it.
            const std::uint32_t word = GetWord(bytes, token->offset);
            PutWord(bytes, token->offset, Integer(args[2]) != 0 ? word | token->mask : word & ~token->mask);
            break;
        }
        case Member::Rgba:
            // All four components are needed, which makes six tokens with the keyword and the
            // sign. With fewer, the colour keeps its earlier value.
            if (args.size() >= 6) {
                std::uint32_t rgba = 0;
                for (int i = 0; i < 4; ++i) {
                    // The first component goes into the lowest byte, and PutWord then writes the
                    // highest byte first, so the bytes in the record run in reverse order. For
                    // 255, 128, 0, 64 the word is 0x400080FF, stored as 40 00 80 FF. The mask
                    // keeps a component out of its neighbour's byte, so 256 becomes 0.
                    rgba |= (static_cast<std::uint32_t>(Integer(args[2 + i])) & 0xFF) << (8 * i);
                }
                PutWord(bytes, token->offset, rgba);
            }
            break;
        case Member::Vector:
            if (args.size() >= 5) {
                for (int i = 0; i < 3; ++i) {
                    PutWord(bytes, token->offset + 4 * i, std::bit_cast<std::uint32_t>(Decimal(args[2 + i])));
                }
            }
            // A vector takes 16 bytes in the record. The fourth word is written whether or not the
            // first three were, and is 0 when the line gives no fourth value.
            PutWord(bytes, token->offset + 12, std::bit_cast<std::uint32_t>(args.size() >= 6 ? Decimal(args[5]) : 0.0f));
            break;
        case Member::String:
            // The text is handed over with the member's offset because the record's own field is a
            // pointer slot that can't hold it. A caller that passes a null callback must use a
            // table without String rows, since calling an empty std::function throws.
            string(token->offset, args[2]);
            break;
    }
    return true;
}

// Tokens of one non-empty line with its 1-based number in the source text. The number is kept
// because empty lines are dropped, so an index into mLines wouldn't match what an editor shows.
struct Line {
    std::vector<std::string> args;
    std::size_t number;
};

// A header such as <WAVEFORM type="WAVEFORM_X"> splits into <, WAVEFORM, TYPE, =, WAVEFORM_X and
// >. That puts the section name at index 1 and the attribute's value at index 4, and readers index
// both without a further check. The attribute's own name, at index 2, is not tested.
bool IsHeader(const Line& line) {
    return line.args.size() >= 6 && line.args[0] == "<" && line.args[3] == "=" && line.args[5] == ">";
}

// A recursive reader over lines that are all split up front. mLines doesn't change once the
// constructor is done, so Body and its callbacks can hold references to lines while nested
// sections are being read.
class TextReader {
public:
    explicit TextReader(std::string_view text) {
        std::size_t number = 1;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            end = end == std::string_view::npos ? text.size() : end;
            // The number goes up for every source line, including those dropped just below.
            // Keeping only lines with tokens is what lets Body look at args[0] without testing for
            // an empty line.
            Line line{SplitEffectLine(text.substr(start, end - start)), number++};
            if (!line.args.empty()) {
                mLines.push_back(std::move(line));
            }
            // Steps over the newline. On a last line without one, end is the text's size, so start
            // lands past it and the loop stops.
            start = end + 1;
        }
    }

    bool Read(Effect& effect, std::string& error) {
        // Tested before the effect is reset, so text without the right header leaves the caller's
        // effect untouched. A failure further on leaves it partly filled.
        if (mLines.empty() || !IsHeader(mLines[0]) || mLines[0].args[1] != "PYRA_EFFECT") {
            return Fail(error, 1, "not an effect: the first line is no <PYRA_EFFECT name=...> header");
        }
        effect = Effect{};
        effect.mNameHash = ELFHASH::BuildHash(mLines[0].args[4].c_str());
        mAt = 0;
        // Part handles the sections inside the effect, and property lines directly in it are
        // ignored because the property callback is null. The cursor has to be at the end
        // afterwards; otherwise a second effect or stray text would go unnoticed.
        return Body(error, [&](const Line& header) { return Part(header, effect, error); }, nullptr) &&
               (mAt == mLines.size() || Fail(error, mLines[mAt].number, "text after the effect's closing brace"));
    }

private:
    using Child = std::function<bool(const Line& header)>;
    using Property = std::function<void(const Line& line)>;

    static bool Fail(std::string& error, std::size_t line, const std::string& what) {
        // Only the first message is kept. Failures are found in the innermost section and each
        // enclosing Body then calls Fail as well, so overwriting would replace the precise reason
        // with a general one about an outer section.
        if (error.empty()) {
            error = "line " + std::to_string(line) + ": " + what;
        }
        return false;
    }

    // The header at mAt, its braced body: children through child (which read their own bodies), other
    // lines through property. mAt ends after the closing brace.
    bool Body(std::string& error, const Child& child, const Property& property) {
        // The cursor must be on the section's header when Body is called, so a child callback must
        // not move it beforehand.
        const Line& header = mLines[mAt++];
        // The opening brace is either the seventh token of the header line or the first token of
        // the next non-empty line. Other tokens after it on the same line are not read, so
        // properties have to start on a line of their own.
        const bool sameLine = header.args.size() >= 7 && header.args[6] == "{";
        if (!sameLine) {
            if (mAt >= mLines.size() || mLines[mAt].args[0] != "{") {
                return Fail(error, header.number, "section " + header.args[1] + " has no { body");
            }
            ++mAt;
        }
        while (mAt < mLines.size()) {
            const Line& line = mLines[mAt];
            if (line.args[0] == "}") {
                ++mAt;
                return true;
            }
            if (IsHeader(line)) {
                // mAt still points at the child's header here. A child that returns true must have
                // read its section through Body, which moves mAt past the closing brace; returning
                // true without that would make this loop see the same header again without end. If
                // the child has already reported an error, the message here is dropped.
                if (!child || !child(line)) {
                    return Fail(error, line.number, "section " + line.args[1] + " is not read here");
                }
                continue;
            }
            if (line.args[0] == "{") {
                return Fail(error, line.number, "a { without a section header");
            }
            if (property) {
                property(line);
            }
            // Moves on even when there is no property callback or the keyword was unknown, so
            // unread properties don't stop the walk.
            ++mAt;
        }
        return Fail(error, header.number, "section " + header.args[1] + " has no closing }");
    }

    // Passes over a section of any depth by calling itself for each nested header. The braces
    // still have to match, so a missing one in a skipped section is an error all the same.
    bool Skip(std::string& error) {
        return Body(error, [&](const Line&) { return Skip(error); }, nullptr);
    }

    // Picks the reader for a top-level section. Returning false without a message makes the
    // calling Body report the section as not read here.
    bool Part(const Line& header, Effect& effect, std::string& error) {
        const std::string& name = header.args[1];
        if (name == "PYRA_PARTICLES") {
            effect.mParticleHash = ELFHASH::BuildHash(header.args[4].c_str());
            return Body(error, [&](const Line& h) {
                return h.args[1] == "DESCRIPTOR" && Descriptor(effect.mDescriptors, error);
            }, nullptr);
        }
        if (name == "PYRA_FORCES") {
            // Created before the body is read, so an empty section still counts as present. A
            // second section of this kind starts again with an empty list.
            effect.mForces.emplace();
            return Body(error, nullptr, [&](const Line& line) {
                if (line.args.size() >= 3 && line.args[0] == "VECTOR") {
                    cParticleForce force{};
                    // A table of one row at offset 0, so the line's values go to the start of the
                    // force record. Every VECTOR line with a value adds a force of its own instead
                    // of overwriting the last.
                    const Token vector{Member::Vector, 0, "VECTOR"};
                    (void)MemberBuild(std::span(&vector, 1), line.args, &force, nullptr);
                    effect.mForces->mForces.push_back(force);
                }
            });
        }
        if (name == "PYRA_LIGHT_EFFECT") {
            // A repeated light section replaces the lights read so far, unlike particle, geometry
            // and post-processing descriptors, which are added to the lists already there.
            effect.mLights.emplace();
            effect.mLights->mHash = ELFHASH::BuildHash(header.args[4].c_str());
            return Body(error, [&](const Line& h) {
                return h.args[1] == "PYRA_LIGHT_DESCRIPTOR" && LightDescriptor(*effect.mLights, error);
            }, nullptr);
        }
        if (name == "PYRA_GEOM_EFFECT" || name == "PYRA_POSTPRO_EFFECT") {
            const bool geometry = name == "PYRA_GEOM_EFFECT";
            // Collected in a local and copied after the body, so RENDER_GROUP may come before or
            // after the descriptors. Without such a line the group becomes 0, and if the section
            // is repeated the last one decides.
            std::uint32_t group = 0;
            const bool ok = Body(
                error,
                [&](const Line& h) {
                    return geometry
                               ? h.args[1] == "PYRA_GEOM_DESCRIPTOR" && GeomDescriptor(h, effect.mGeom, error)
                               : h.args[1] == "PYRA_POSTPRO_DESCRIPTOR" && PostProDescriptor(h, effect.mPostPro, error);
                },
                [&](const Line& line) {
                    if (line.args.size() >= 3 && line.args[0] == "RENDER_GROUP") {
                        group = static_cast<std::uint32_t>(Integer(line.args[2]));
                    }
                });
            (geometry ? effect.mGeomRenderGroup : effect.mPostProRenderGroup) = group;
            return ok;
        }
        if (name == "PYRA_EDITOR_METADATA") {
            return Skip(error);
        }
        return false;
    }

    // A plug-in's behaviour section: its record, the plug-in's size, read by the plug-in's keywords. An
    // unknown plug-in has no record to read into.
    bool PluginBehaviour(const PluginKeywords* plugin, const std::string& pluginName, const Line& header,
                         std::vector<std::uint8_t>& record, std::string& error) {
        // The check comes here and not at the lookup, so a descriptor that names an unknown
        // plug-in is accepted as long as it has no behaviour section.
        if (plugin == nullptr) {
            return Fail(error, header.number, "a behaviour of the unknown plug-in " + pluginName);
        }
        // The record starts as zeros and its size comes from the plug-in, so every offset in the
        // plug-in's table must lie within that size.
        record.assign(plugin->size, 0);
        return Body(error, nullptr,
                    [&](const Line& line) { (void)MemberBuild(plugin->tokens, line.args, record.data(), nullptr); });
    }

    // The header's value names the shape.
    bool GeomDescriptor(const Line& header, std::vector<PluginDescriptor<cPyraGeomDescriptor>>& list,
                        std::string& error) {
        PluginDescriptor<cPyraGeomDescriptor> d;
        Pyra::Geom::DescriptorInit(d.mRecord);
        d.mPlugin = header.args[4];
        const PluginKeywords* const plugin = GeomPlugin(d.mPlugin);
        const bool ok = Body(
            error,
            [&](const Line& h) {
                if (h.args[1] == "MATERIAL") {
                    d.mMaterial = NewMaterial();
                    return Material(*d.mMaterial, error);
                }
                if (h.args[1] != "PYRA_GEOM_BEHAVIOUR") {
                    return false;
                }
                // Tested before emplace_back adds a record in the call below; the other way round,
                // even the first behaviour would be refused.
                if (!d.mBehaviours.empty()) {
                    return Fail(error, h.number, "a shape keeps one behaviour");
                }
                // The reference from emplace_back stays valid during the call because the
                // behaviour's body accepts no nested sections, so nothing else can grow the list.
                return PluginBehaviour(plugin, d.mPlugin, h, d.mBehaviours.emplace_back(), error);
            },
            [&](const Line& line) { (void)MemberBuild(GeomDescriptorTokens(), line.args, &d.mRecord, nullptr); });
        // Added even when the body failed, so after an error the list can end with an incomplete
        // descriptor. The return value is what tells the caller.
        list.push_back(std::move(d));
        return ok;
    }

    // The header's value names the plug-in; its behaviours follow one another.
    bool PostProDescriptor(const Line& header, std::vector<PluginDescriptor<cPyraPostProDescriptor>>& list,
                           std::string& error) {
        PluginDescriptor<cPyraPostProDescriptor> d;
        // Set before the body is read, so the descriptor's own lines are applied on top of this
        // default.
        d.mRecord.mFlags.Set(Pyra::PostPro::kDoInfinite);
        d.mPlugin = header.args[4];
        const PluginKeywords* const plugin = PostProPlugin(d.mPlugin);
        const bool ok = Body(
            error,
            [&](const Line& h) {
                return h.args[1] == "PYRA_POSTPRO_BEHAVIOUR" &&
                       PluginBehaviour(plugin, d.mPlugin, h, d.mBehaviours.emplace_back(), error);
            },
            [&](const Line& line) {
                (void)MemberBuild(
                    PostProDescriptorTokens(), line.args, &d.mRecord, [&](std::uint32_t at, const std::string& text) {
                        (at == offsetof(cPyraPostProDescriptor, mpTextureName) ? d.mTexture : d.mLayerGroup) = text;
                    });
            });
        list.push_back(std::move(d));
        return ok;
    }

    // Reads one particle descriptor and, through itself, the descriptors nested in it. A child is
    // added to its parent's mChildren before the parent goes into its own list, so the whole
    // subtree is moved in one step. The types are written with their full namespace because
    // methods of the same names hide them inside this class.
    bool Descriptor(std::vector<Tools::Effect::Descriptor>& list, std::string& error) {
        Tools::Effect::Descriptor d;
        Pyra::DescriptorInit(d.mRecord);
        const bool ok = Body(
            error,
            [&](const Line& h) {
                if (h.args[1] == "DESCRIPTOR") {
                    return Descriptor(d.mChildren, error);
                }
                if (h.args[1] == "BEHAVIOUR") {
                    d.mBehaviours.push_back(NewBehaviour());
                    return Behaviour(d.mBehaviours.back(), error);
                }
                if (h.args[1] == "MATERIAL") {
                    // A second MATERIAL section replaces the first and starts from the defaults
                    // again, while BEHAVIOUR sections add up in the order they are read.
                    d.mMaterial = NewMaterial();
                    return Material(*d.mMaterial, error);
                }
                return false;
            },
            [&](const Line& line) {
                (void)MemberBuild(kDescriptorTokens, line.args, &d.mRecord,
                                  [&](std::uint32_t, const std::string& text) { d.mName = text; });
            });
        list.push_back(std::move(d));
        return ok;
    }

    static Tools::Effect::Behaviour NewBehaviour() {
        Tools::Effect::Behaviour b;
        Pyra::BehaviourInit(b.mRecord);
        return b;
    }

    // The defaults for a material, shared by particle and geometry descriptors. They have to be in
    // place before the section is read, since MemberBuild touches only what the text names.
    static Tools::Effect::Material NewMaterial() {
        Tools::Effect::Material m;
        cParticleMaterial& r = m.mRecord;
        r.mXFrames = 1;
        r.mYFrames = 1;
        // 0x14 is 0x4 plus 0x10, so ALPHA_TEST_ENABLE and Z_TEST_ENABLE start on, and the text has
        // to give them a 0 to turn them off.
        r.mFlags.Set(0x14);
        r.mFPS = 15;
        // Positions in the name tables: 6 is GREATER in kAlphaTests, and the 2 for mZTestMode
        // below is GEQUAL in kZTests. Reordering those tables would change what these defaults
        // mean.
        r.mAlphaTestMode = 6;
        r.mBlendMode = 1;
        r.mZTestMode = 2;
        r.mRibbonStretch.Set(1.0f);
        r.mDistortionFactor.Set(0.9f);
        // No row of kMaterialTokens writes these intervals, so they still hold 1.0 after the
        // section is read.
        for (BeF32& interval : r.mMeshIntervals) {
            interval.Set(1.0f);
        }
        return m;
    }

    bool Behaviour(Tools::Effect::Behaviour& b, std::string& error) {
        return Body(
            error,
            [&](const Line& h) {
                // A waveform section names its slot by its own name or by its attribute.
                const std::string& slot = h.args[1] == "WAVEFORM" ? h.args[4] : h.args[1];
                // Index i counts through kWaveSlots and the value is the place in mWaves:
                // WAVEFORM_X is i = 2 and goes to slot 0, WAVEFORM_ALPHA is i = 0 and goes to slot
                // 3.
                static constexpr std::size_t kSlotOf[] = {3, 4, 0, 1, 2};  // alpha, colour, x, y, z
                for (std::size_t i = 0; i < std::size(kWaveSlots); ++i) {
                    if (slot == kWaveSlots[i]) {
                        cParticleWaveForm wave;
                        Pyra::WaveFormInit(wave);
                        // Filling the slot before the body is read gives the lines a record to
                        // write to, and a repeated section starts again from the defaults. This
                        // doesn't touch the behaviour's DO_WAVE flags, which have keywords of
                        // their own.
                        b.mWaves[kSlotOf[i]] = wave;
                        return Body(error, nullptr, [&](const Line& line) {
                            (void)MemberBuild(kWaveTokens, line.args, &*b.mWaves[kSlotOf[i]], nullptr);
                        });
                    }
                }
                return false;
            },
            [&](const Line& line) { (void)MemberBuild(kBehaviourTokens, line.args, &b.mRecord, nullptr); });
    }

    bool Material(Tools::Effect::Material& m, std::string& error) {
        return Body(error, nullptr, [&](const Line& line) {
            (void)MemberBuild(kMaterialTokens, line.args, &m.mRecord, [&](std::uint32_t at, const std::string& text) {
                if (at == offsetof(cParticleMaterial, mpTextureName)) {
                    m.mTexture = text;
                } else if (at == offsetof(cParticleMaterial, mpMeshName)) {
                    m.mMesh = text;
                } else if (at == offsetof(cParticleMaterial, mpLayerGroupName)) {
                    m.mLayerGroup = text;
                } else {
                    // What is left are the five numbered mesh names, whose pointer slots in the
                    // record are 4 bytes apart: MESH2 is at +8, so 8 / 4 gives index 2. A new
                    // String row in kMaterialTokens needs its own branch above, or it would end up
                    // in this index calculation.
                    m.mMeshes[(at - offsetof(cParticleMaterial, mpMeshNames)) / 4] = text;
                }
            });
        });
    }

    bool LightDescriptor(Lights& lights, std::string& error) {
        Tools::Effect::LightDescriptor d;
        const bool ok = Body(
            error,
            [&](const Line& h) {
                if (h.args[1] != "PYRA_LIGHT_BEHAVIOUR") {
                    return false;
                }
                // Each behaviour section adds a record, and the lines that follow write to the
                // last one. That holds because these sections accept no nested ones.
                d.mBehaviours.emplace_back();
                return Body(error, nullptr, [&](const Line& line) {
                    (void)MemberBuild(kLightBehaviourTokens, line.args, &d.mBehaviours.back(), nullptr);
                });
            },
            [&](const Line& line) { (void)MemberBuild(kLightDescriptorTokens, line.args, &d.mRecord, nullptr); });
        lights.mDescriptors.push_back(std::move(d));
        return ok;
    }

    std::vector<Line> mLines;
    // Index in mLines of the next line to read. Body is what moves it, apart from the reset in
    // Read.
    std::size_t mAt = 0;
};

}  // namespace

std::vector<std::string> SplitEffectLine(std::string_view line) {
    // Tokens past the 32nd are dropped without an error.
    static constexpr std::size_t kMaxArgs = 32;
    std::vector<std::string> args;
    std::string current;
    // inside is true while a token is being collected, and quoted tells whether it began with a
    // quote. Both are needed because a quote ends a quoted token but is an ordinary character
    // within an unquoted one.
    bool inside = false;
    bool quoted = false;
    const auto end = [&] {
        if (args.size() < kMaxArgs) {
            args.push_back(current);
        }
        current.clear();
        inside = false;
        quoted = false;
    };
    std::size_t i = 0;
    // A zero byte ends the line, so no token contains one and the later c_str() calls see the
    // whole text.
    while (i < line.size() && line[i] != 0) {
        const char c = line[i];
        const Class type = ClassOf(static_cast<unsigned char>(c));
        if (!inside) {
            if (type == Class::Quote) {
                // Going inside at the opening quote lets "" produce an empty token. A header with
                // an empty name therefore still has its six tokens, and the value stays at index
                // 4.
                inside = quoted = true;
                ++i;
            } else if (type == Class::Ordinary) {
                inside = true;
            } else if (type == Class::LineEnd) {
                // Drops the carriage return of a CRLF line, since the constructor splits at the
                // newline only.
                break;
            } else if (type == Class::Single) {
                current = std::string(1, Upper(c));
                end();
                ++i;
            } else {
                ++i;
            }
            continue;
        }
        if (type == Class::Quote) {
            if (quoted) {
                end();
            } else {
                current += c;
            }
            ++i;
        } else if (type == Class::Ordinary || (type == Class::Blank && quoted)) {
            // Blanks are kept only within quotes, and quoted text is upper-cased like the rest, so
            // "Big Fire" becomes BIG FIRE.
            current += Upper(c);
            ++i;
        } else {
            // The character isn't consumed here. The next pass sees it outside a token, where =,
            // <, >, { and } become tokens of their own, so MASS=2 splits just like MASS = 2.
            end();  // a blank, a line end, a separator or a single character ends it, even inside quotes
        }
    }
    // Covers a token that runs to the end of the line, including a quoted one with no closing
    // quote.
    if (inside) {
        end();
    }
    return args;
}

bool ParseEffectText(std::string_view text, Effect& effect, std::string& error) {
    // Needed because Fail keeps a message that is already there: text left from an earlier call
    // would hide the new error. After a successful read the string is empty.
    error.clear();
    return TextReader(text).Read(effect, error);
}

}  // namespace Tools::Effect
