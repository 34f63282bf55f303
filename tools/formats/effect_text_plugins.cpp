/*
 * Holds the keyword tables that say which member of a geometry or post-processing record a
 * property line writes, and finds the table that goes with a plug-in name. Simple records have
 * constexpr arrays, while records whose keywords repeat by axis, trajectory or mip level have
 * theirs put together by a BuiltTable inside a function-local static, built on the first call and
 * shared by later ones. The four functions at the end hand out spans and pointers into that static
 * storage, so callers may keep them but own nothing. Offsets come from offsetof and sizeof, so the
 * tables follow the records when members move.
 */
#include "tools/formats/effect_text_plugins.h"

#include <strings.h>
#include <array>
#include <cstddef>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "effects/pyra_runtime/geom/pyra_geom_records.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_records.h"
#include "effects/pyra_runtime/pyra_image.h"
#include "effects/pyra_runtime/pyra_wave_suffixes.h"

namespace Tools::Effect {
// Named, not anonymous: a unity build joins this file with the effect text reader.
namespace plugin_keywords {

using namespace Pyra::Bin;
using Pyra::Geom::cPyraGeomBehaviourCube;
using Pyra::Geom::cPyraGeomBehaviourCylinder;
using Pyra::Geom::cPyraGeomBehaviourQuad;
using Pyra::Geom::cPyraGeomBehaviourSphere;
using Pyra::Geom::cPyraGeomBehaviourSpline;
using namespace Pyra::PostPro;

// A name's index is the value it stands for, so NONE is 0 and TRIANGLE is 7. A name put in the
// middle would shift the value of those after it. The geometry trajectories use this list, while
// the camera shake waves use kWaveTypeNames.
constexpr const char* kGeomWaveTypes[] = {"NONE",     "NOISE",        "NOISE_SMOOTH", "SQUARE",
                                          "SAWTOOTH", "SAWTOOTH_INV", "SIN",          "TRIANGLE"};
// Here too the index is the value: FULL is 0, QUADRANT 1 and PROCEDRUAL 2.
constexpr const char* kTintTypes[] = {"FULL", "QUADRANT", "PROCEDRUAL"};  // spelled so in every file

// A keyword's suffix and where its member lies.
struct Suffix {
    // The tail of a keyword, except in kTrajectories, where it is the front part that other
    // suffixes are joined to.
    const char* text;
    // Relative to the structure the suffix belongs to, so nested offsets must be added up to get
    // the place in the whole record.
    std::size_t offset;
};

// A table whose later keywords are built from prefixes; the texts live as long as the table.
class BuiltTable {
public:
    BuiltTable() = default;
    // The keywords passed here are string literals, so they need no entry in mTexts; only the
    // joined ones do.
    explicit BuiltTable(std::initializer_list<Token> fixed) : mTokens(fixed) {}
    // Adds a float keyword for each entry of kWaveSuffixes and then the TYPE keyword, with at as
    // the waveform's offset in the whole record. types is kept as a span, so the array behind it
    // must outlive the table; both callers pass arrays with static storage.
    void Wave(const std::string& prefix, std::size_t at, std::span<const char* const> types) {
        for (const PyraTokenBuild::WaveSuffix& s : PyraTokenBuild::kWaveSuffixes) {
            Add(Member::FP32, at + s.mOffset, prefix + "_" + s.mSuffix);
        }
        // The 0 fills the mask, which matters for flags only, so that the names can follow it. The
        // prefix POS_WAVEX gives the keyword POS_WAVEX_TYPE.
        mTokens.push_back({Member::U32, static_cast<std::uint32_t>(at + offsetof(cParticleWaveForm, mType)),
                           Keep(prefix + "_TYPE"), 0, types});
    }
    // Mask and names keep their defaults, so this suits plain members but not flags or enumerated
    // ones.
    void Add(Member type, std::size_t at, const std::string& keyword) {
        mTokens.push_back({type, static_cast<std::uint32_t>(at), Keep(keyword)});
    }
    // The span looks straight into mTokens, and a later Add or Wave may reallocate that vector.
    // Take it only once the table is complete, as the const references returned below ensure.
    [[nodiscard]] std::span<const Token> Tokens() const { return mTokens; }

private:
    // Returns the address of the characters inside the stored string. A short string may hold its
    // characters within the object itself, so a container that moved its strings while growing
    // would leave earlier tokens dangling.
    const char* Keep(const std::string& text) { return mTexts.emplace_back(text).c_str(); }
    // Some tokens point into mTexts of the same table. Moving a table takes the stored strings
    // along in place, but the tokens of a copy would still point at the original's texts.
    std::vector<Token> mTokens;
    std::deque<std::string> mTexts;  // stays put as it grows
};

using GD = cPyraGeomDescriptor;
// The eleven flag keywords share the offset of mFlags and differ by their mask, one bit each from
// 0x1 to 0x400. The plain members follow, and the trajectory keywords are joined on at the end.
const BuiltTable& GeomDescriptorTable() {
    static const BuiltTable table = [] {
        BuiltTable t{
            {Member::Flag, offsetof(GD, mFlags), "FLAG_INFINITE", 0x1},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_REPEAT", 0x2},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_TRAJ_POS", 0x4},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_TRAJ_SCALE", 0x8},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_TRAJ_ROT", 0x10},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_PIVOT", 0x20},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_AXIS", 0x40},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_DOTPROD", 0x80},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_CAMFACE", 0x100},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_DISABLED", 0x200},
            {Member::Flag, offsetof(GD, mFlags), "FLAG_LIT", 0x400},
            {Member::U32, offsetof(GD, mFrameLerpMode), "FRAME_LERP_MODE"},
            {Member::S32, offsetof(GD, mPriority), "PRIORITY"},
            {Member::FP32, offsetof(GD, mDotProdAdd), "DOTPROD_ADD"},
            {Member::FP32, offsetof(GD, mDotProdBase), "DOTPROD_BASE"},
            {Member::FP32, offsetof(GD, mDotProdMax), "DOTPROD_MAX"},
            {Member::FP32, offsetof(GD, mDotProdMin), "DOTPROD_MIN"},
            {Member::FP32, offsetof(GD, mDotProdMul), "DOTPROD_MUL"},
            {Member::FP32, offsetof(GD, mDuration), "DURATION"},
            {Member::FP32, offsetof(GD, mFadeInTime), "FADE_IN_TIME"},
            {Member::FP32, offsetof(GD, mFadeOutTime), "FADE_OUT_TIME"},
            {Member::FP32, offsetof(GD, mLoopTime), "LOOP_TIME"},
            {Member::FP32, offsetof(GD, mPauseTime), "PAUSE_TIME"},
        };
        // Position, scale and rotation are each laid out as a cPyraTrajectory, which is what lets
        // one set of suffixes serve all three.
        constexpr Suffix kTrajectories[] = {
            {"POS", offsetof(GD, mPos)}, {"SCALE", offsetof(GD, mScale)}, {"ROT", offsetof(GD, mRot)}};
        // The member names say Pos whichever trajectory they are in: SCALE_BASE writes mPosBase
        // inside mScale.
        constexpr Suffix kVectors[] = {{"_BASE", offsetof(cPyraTrajectory, mPosBase)},
                                       {"_VARIANCE", offsetof(cPyraTrajectory, mPosVariance)},
                                       {"_VEL_BASE", offsetof(cPyraTrajectory, mVelBase)},
                                       {"_VEL_VARIANCE", offsetof(cPyraTrajectory, mVelVariance)},
                                       {"_ACC_BASE", offsetof(cPyraTrajectory, mAccBase)},
                                       {"_ACC_VARIANCE", offsetof(cPyraTrajectory, mAccVariance)}};
        constexpr Suffix kWaves[] = {{"_WAVEX", offsetof(cPyraTrajectory, mWaveFormX)},
                                     {"_WAVEY", offsetof(cPyraTrajectory, mWaveFormY)},
                                     {"_WAVEZ", offsetof(cPyraTrajectory, mWaveFormZ)}};
        // Three trajectories with six vectors each make 18 vector keywords, and with three axes
        // each make nine waveforms. SCALE_VEL_BASE, for example, gets offsetof(GD, mScale) +
        // offsetof(cPyraTrajectory, mVelBase).
        for (const Suffix& trajectory : kTrajectories) {
            for (const Suffix& v : kVectors) {
                t.Add(Member::Vector, trajectory.offset + v.offset, std::string(trajectory.text) + v.text);
            }
            for (const Suffix& w : kWaves) {
                t.Wave(std::string(trajectory.text) + w.text, trajectory.offset + w.offset, kGeomWaveTypes);
            }
        }
        return t;
    }();
    return table;
}

using PD = cPyraPostProDescriptor;
// The flag bits do not match the geometry descriptor's: disabled is 0x1 here and 0x200 there,
// infinite is 0x2 here and 0x1 there. This is also the only table in which members are of type
// String.
constexpr Token kPostProDescriptorTokens[] = {
    {Member::Flag, offsetof(PD, mFlags), "DO_DISABLED", 0x1},
    {Member::Flag, offsetof(PD, mFlags), "DO_INFINITE", 0x2},
    {Member::Flag, offsetof(PD, mFlags), "DO_LOOPING", 0x4},
    {Member::U32, offsetof(PD, mRenderGroup), "RENDER_GROUP"},
    {Member::S32, offsetof(PD, mPriority), "PRIORITY"},
    {Member::FP32, offsetof(PD, mDuration), "DURATION"},
    {Member::FP32, offsetof(PD, mFadeInTime), "FADE_IN_TIME"},
    {Member::FP32, offsetof(PD, mFadeOutTime), "FADE_OUT_TIME"},
    {Member::FP32, offsetof(PD, mPauseTime), "PAUSE_TIME"},
    {Member::FP32, offsetof(PD, mLoopTime), "LOOP_TIME"},
    {Member::String, offsetof(PD, mpTextureName), "TEXTURENAME"},
    {Member::String, offsetof(PD, mpLayerGroupName), "LAYERGROUPNAME"},
};

using Cube = cPyraGeomBehaviourCube;
// A keyword need only be unique within its own table. HEIGHT occurs in four of the shapes, each
// time with the offset of that shape's record.
constexpr Token kCube[] = {{Member::FP32, offsetof(Cube, mHeight), "HEIGHT"},
                           {Member::FP32, offsetof(Cube, mWidth), "WIDTH"},
                           {Member::FP32, offsetof(Cube, mDepth), "DEPTH"}};
using Cylinder = cPyraGeomBehaviourCylinder;
constexpr Token kCylinder[] = {{Member::U32, offsetof(Cylinder, mSubdivisions), "SUBDIVISIONS"},
                               {Member::FP32, offsetof(Cylinder, mHeight), "HEIGHT"},
                               {Member::FP32, offsetof(Cylinder, mTopWidth), "TOP_WIDTH"},
                               {Member::FP32, offsetof(Cylinder, mBotWidth), "BOT_WIDTH"}};
using Quad = cPyraGeomBehaviourQuad;
// DOTPROD_BASE is a keyword of the geometry descriptor as well, so the section a line stands in
// decides which record it writes.
constexpr Token kQuad[] = {{Member::FP32, offsetof(Quad, mDotProdBase), "DOTPROD_BASE"},
                           {Member::FP32, offsetof(Quad, mDotProdScale), "DOTPROD_SCALE"},
                           {Member::FP32, offsetof(Quad, mHeight), "HEIGHT"},
                           {Member::FP32, offsetof(Quad, mWidth), "WIDTH"}};
using Spline = cPyraGeomBehaviourSpline;
constexpr Token kSpline[] = {{Member::U32, offsetof(Spline, mControlPointCount), "CONTROL_POINT_COUNT"},
                             {Member::FP32, offsetof(Spline, mWobble), "WOBBLE"},
                             {Member::FP32, offsetof(Spline, mWidth), "WIDTH"}};
using Sphere = cPyraGeomBehaviourSphere;
constexpr Token kSphere[] = {{Member::U32, offsetof(Sphere, mSubdivisions), "SUBDIVISIONS"},
                             {Member::FP32, offsetof(Sphere, mHeight), "HEIGHT"},
                             {Member::FP32, offsetof(Sphere, mRadius), "RADIUS"},
                             {Member::FP32, offsetof(Sphere, mU0), "U0"},
                             {Member::FP32, offsetof(Sphere, mU1), "U1"},
                             {Member::FP32, offsetof(Sphere, mV0), "V0"},
                             {Member::FP32, offsetof(Sphere, mV1), "V1"}};

using Bulge = cPyraPostProBehaviourBulge;
// The step counts are signed here, while Lens holds STEPSX and STEPSY unsigned, so the token types
// differ on purpose of the record's members.
constexpr Token kBulge[] = {
    {Member::S32, offsetof(Bulge, mArcSteps), "ARCSTEPS"}, {Member::S32, offsetof(Bulge, mRadSteps), "RADSTEPS"},
    {Member::FP32, offsetof(Bulge, mAmp), "AMP"},          {Member::FP32, offsetof(Bulge, mBase), "BASE"},
    {Member::FP32, offsetof(Bulge, mFreq), "FREQ"},        {Member::FP32, offsetof(Bulge, mSize), "SIZE"}};
using FastTint = cPyraPostProBehaviourFastTint;
constexpr Token kFastTint[] = {{Member::Rgba, offsetof(FastTint, mRGBA), "RGBA"}};
using FlexibleTint = cPyraPostProBehaviourFlexibleTint;
// Shares kBlendModeNames with TextureTint, so a blend mode's name means the same number in both
// records.
constexpr Token kFlexibleTint[] = {{Member::U32, offsetof(FlexibleTint, mBlendMode), "BLENDMODE", 0, kBlendModeNames},
                                   {Member::Rgba, offsetof(FlexibleTint, mRGBA), "RGBA"}};
using TextureTint = cPyraPostProBehaviourTextureTint;
constexpr Token kTextureTint[] = {{Member::U32, offsetof(TextureTint, mTintType), "TINTTYPE", 0, kTintTypes},
                                  {Member::U32, offsetof(TextureTint, mBlendMode), "BLENDMODE", 0, kBlendModeNames},
                                  {Member::U32, offsetof(TextureTint, mDivisions), "DIVISIONS"},
                                  {Member::U32, offsetof(TextureTint, mTexRepeat), "TEXREPEAT"},
                                  {Member::FP32, offsetof(TextureTint, mInnerRadius), "INNERRADIUS"},
                                  {Member::FP32, offsetof(TextureTint, mOuterRadius), "OUTERRADIUS"},
                                  {Member::Rgba, offsetof(TextureTint, mRGBA), "RGBA"}};
using Lens = cPyraPostProBehaviourLens;
constexpr Token kLens[] = {{Member::U32, offsetof(Lens, mStepsX), "STEPSX"},
                           {Member::U32, offsetof(Lens, mStepsY), "STEPSY"},
                           {Member::FP32, offsetof(Lens, mStretch), "STRETCH"},
                           {Member::FP32, offsetof(Lens, mZoom), "ZOOM"}};
using MotionBlur = cPyraPostProBehaviourMotionBlur;
constexpr Token kMotionBlur[] = {{Member::FP32, offsetof(MotionBlur, mBlurriness), "BLURRINESS"}};

using Shake = cPyraPostProBehaviourCameraShake;
// The fixed members come first, then six waveforms whose keywords are built from the prefixes
// below.
const BuiltTable& CameraShakeTable() {
    static const BuiltTable table = [] {
        BuiltTable t{{Member::Flag, offsetof(Shake, mFlags), "FLAG_DECAY", Shake::kFlagDecay},
                     {Member::Vector, offsetof(Shake, mPosBase), "POS_BASE"},
                     {Member::Vector, offsetof(Shake, mRotBase), "ROT_BASE"},
                     {Member::FP32, offsetof(Shake, mDecayRadiusMin), "DECAY_RADIUS_MIN"},
                     {Member::FP32, offsetof(Shake, mDecayRadiusMax), "DECAY_RADIUS_MAX"}};
        // The order must match the mWaveForms array, since a prefix's index picks its element.
        constexpr const char* kPrefixes[] = {"POS_WAVEX", "POS_WAVEY", "POS_WAVEZ",
                                             "ROT_WAVEX", "ROT_WAVEY", "ROT_WAVEZ"};
        for (std::size_t i = 0; i < std::size(kPrefixes); ++i) {
            // ROT_WAVEX has index 3, so its keywords start three whole cParticleWaveForm records
            // into mWaveForms.
            t.Wave(kPrefixes[i], offsetof(Shake, mWaveForms) + i * sizeof(cParticleWaveForm), kWaveTypeNames);
        }
        return t;
    }();
    return table;
}

// Bloom and gloom: four mip levels' corners and colour, then the luminance.
using Bloom = cPyraPostProBehaviourBloom;
// One table serves both BLOOM and GLOOM, which use the same record.
const BuiltTable& BloomTable() {
    static const BuiltTable table = [] {
        BuiltTable t{};
        // Offsets within a single sMip; the loop below adds the place of the level.
        constexpr Suffix kMip[] = {{"_U0", offsetof(sMip, mU0)},
                                   {"_U1", offsetof(sMip, mU1)},
                                   {"_V0", offsetof(sMip, mV0)},
                                   {"_V1", offsetof(sMip, mV1)},
                                   {"_RGBA", offsetof(sMip, mRGBA)}};
        // The level's digit leads the keyword. For level 2 and _V1 the keyword is 2_V1, at mMips
        // plus two sMip sizes plus the offset of mV1.
        for (std::size_t level = 0; level < 4; ++level) {
            for (const Suffix& m : kMip) {
                // The colour is told from the four corner floats by its offset, as Suffix carries
                // no member type.
                t.Add(m.offset == offsetof(sMip, mRGBA) ? Member::Rgba : Member::FP32,
                      offsetof(Bloom, mMips) + level * sizeof(sMip) + m.offset, std::to_string(level) + m.text);
            }
        }
        t.Add(Member::FP32, offsetof(Bloom, mLuminance), "LUMINANCE");
        return t;
    }();
    return table;
}

// Returns a pointer into the array passed in, so that array must have static storage, as both
// callers' arrays do.
template <std::size_t N>
const PluginKeywords* Find(const std::array<PluginKeywords, N>& plugins, std::string_view name) {
    for (const PluginKeywords& plugin : plugins) {
        // The lengths are compared first because strncasecmp looks at name.size() characters only:
        // LEN would otherwise match LENS, and an empty name would match the first plug-in. The
        // view need not end in a null character, so its length has to bound the comparison.
        if (name.size() == std::strlen(plugin.name) && strncasecmp(name.data(), plugin.name, name.size()) == 0) {
            return &plugin;
        }
    }
    return nullptr;
}

}  // namespace plugin_keywords

namespace pk = plugin_keywords;

std::span<const Token> GeomDescriptorTokens() {
    return pk::GeomDescriptorTable().Tokens();
}

std::span<const Token> PostProDescriptorTokens() {
    return pk::kPostProDescriptorTokens;
}

// The names are taken from kGeomPlugins by index, so its order must stay cube, cylinder, quad,
// spline, sphere. Reordering it would pair a name with another shape's size and keywords.
const PluginKeywords* GeomPlugin(std::string_view name) {
    static const std::array<PluginKeywords, 5> kPlugins = {{
        {Pyra::Bin::kGeomPlugins[0].mName, sizeof(pk::Cube), pk::kCube},
        {Pyra::Bin::kGeomPlugins[1].mName, sizeof(pk::Cylinder), pk::kCylinder},
        {Pyra::Bin::kGeomPlugins[2].mName, sizeof(pk::Quad), pk::kQuad},
        {Pyra::Bin::kGeomPlugins[3].mName, sizeof(pk::Spline), pk::kSpline},
        {Pyra::Bin::kGeomPlugins[4].mName, sizeof(pk::Sphere), pk::kSphere},
    }};
    return pk::Find(kPlugins, name);
}

// The array is static const and not constexpr because the bloom and camera shake tables are built
// at run time. Its spans stay valid since those tables are complete before the array is filled and
// are not changed afterwards.
const PluginKeywords* PostProPlugin(std::string_view name) {
    static const std::array<PluginKeywords, 9> kPlugins = {{
        {"BLOOM", sizeof(pk::Bloom), pk::BloomTable().Tokens()},
        {"GLOOM", sizeof(pk::Bloom), pk::BloomTable().Tokens()},
        {"BULGE", sizeof(pk::Bulge), pk::kBulge},
        {"CAMERASHAKE", sizeof(pk::Shake), pk::CameraShakeTable().Tokens()},
        {"FASTTINT", sizeof(pk::FastTint), pk::kFastTint},
        {"FLEXIBLETINT", sizeof(pk::FlexibleTint), pk::kFlexibleTint},
        {"LENS", sizeof(pk::Lens), pk::kLens},
        {"MOTIONBLUR", sizeof(pk::MotionBlur), pk::kMotionBlur},
        {"TEXTURETINT", sizeof(pk::TextureTint), pk::kTextureTint},
    }};
    return pk::Find(kPlugins, name);
}

}  // namespace Tools::Effect
