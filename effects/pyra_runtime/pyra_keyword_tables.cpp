/*
 * Builds the keyword vocabulary for effect records: lists of value names, and member tables that
 * tie a keyword to a type, a byte offset in a binary record and, where needed, a flag mask or a
 * list of value names. The name lists become key string tables first, because the member tables
 * point at them. Repeated sections, such as waveforms and trajectories, are generated at compile
 * time, with static assertions holding the totals. Lookups at the end pick a member table by chunk
 * kind or plug-in name, and two more hand out the full sets of tables with their counts.
 */
#include "effects/pyra_runtime/pyra_keyword_tables.h"

#include <strings.h>
#include <array>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <span>

#include "effects/gropers/groper_keyword_tables.h"
#include "effects/pyra_runtime/pyra_image.h"
#include "effects/pyra_runtime/pyra_token_build.h"
#include "effects/pyra_runtime/pyra_wave_suffixes.h"

namespace PyraKeywordDetail {

using namespace Pyra::Bin;
using namespace PyraTokenBuild;
using T = ePyraMember;
// The value-initialised entry closes each hand-written member list. A table built from .data()
// receives a pointer and no length, so a list without its closing entry gives a reader nothing to
// stop at. The static assertions below write their sizes as n + 1 to count this entry apart from
// the real keywords.
constexpr sPyraMemberToken kEnd{};

// ---- names of enumerated values ----

constexpr const char* kShapeNames[] = {"SPRITE",      "QUAD",        "BOX",  "TILT",         "AXIS", "RIBBON_QUAD",
                                       "RIBBON_TILT", "RIBBON_AXIS", "MESH", "MESH_SPRITES", "TILT2"};
// Only the text goes in, so a name's position is the only number it carries. SPRITE stands at 0,
// MESH at 8 and TILT2 at 10, well away from TILT at 3. Putting a new name in the middle would
// shift the position of those after it, so additions belong at the end.
auto gShapes = KeyStringsOf(kShapeNames);
auto gParticleAlphaTests = KeyStringsOf(kAlphaTestNames);
auto gParticleZTests = KeyStringsOf(kZTestNames);
// The same blend names feed three variables, one for each table that uses them, so particle
// materials, the flexible tint and the texture tint each have their own entries behind their own
// table.
auto gParticleBlends = KeyStringsOf(kBlendModeNames);
auto gFlexibleTintBlends = KeyStringsOf(kBlendModeNames);
auto gTextureTintBlends = KeyStringsOf(kBlendModeNames);
// These eight waves stand in the same order as kGeomWaveNames but are spelled differently:
// position 0 is null here and NONE there, and position 4 is SAW here and SAWTOOTH there. Text
// written for one kind of record will not match the other list, so the two can't be merged.
constexpr const char* kParticleWaveNames[] = {"null", "NOISE",   "NOISE_SMOOTH", "SQUARE",
                                              "SAW",  "SAW_INV", "SIN",          "TRIANGLE"};
auto gParticleWaves = KeyStringsOf(kParticleWaveNames);
auto gLightWaves = KeyStringsOf(kWaveTypeNames);
auto gCameraShakeWaves = KeyStringsOf(kWaveTypeNames);
constexpr const char* kGeomWaveNames[] = {"NONE",     "NOISE",        "NOISE_SMOOTH", "SQUARE",
                                          "SAWTOOTH", "SAWTOOTH_INV", "SIN",          "TRIANGLE"};
auto gGeomWaves = KeyStringsOf(kGeomWaveNames);
constexpr const char* kRgbaVarianceNames[] = {"NONE", "INDEPENDENT", "LINEAR"};
auto gRgbaVariance = KeyStringsOf(kRgbaVarianceNames);
// One list serves both texture directions: U_COORD_OPTION and V_COORD_OPTION in the material table
// point at the same key string table.
constexpr const char* kUVOptionNames[] = {"NORMAL", "FLIPPED", "RANDOM"};
auto gUVOptions = KeyStringsOf(kUVOptionNames);
// Used by the TYPE keyword of the light descriptor. NONE takes position 0, so AMBIENT is 1 and
// SPOTLIGHT is 4.
constexpr const char* kLightTypeNames[] = {"NONE", "AMBIENT", "DIRECTIONAL", "POINT", "SPOTLIGHT"};
auto gLightTypes = KeyStringsOf(kLightTypeNames);
constexpr const char* kTintTypeNames[] = {"FULL", "QUADRANT", "PROCEDRUAL"};  // spelled so in every file
auto gTintTypes = KeyStringsOf(kTintTypeNames);

// ---- chunk kinds and section names ----

constexpr const char* kChunkTypeNames[] = {"unknown",
                                           "PYRA_EFFECT",
                                           "PYRA_GEOM",
                                           "PYRA_FORCES",
                                           "PYRA_PARTICLES",
                                           "PYRA_POSTPRO",
                                           "PYRA_LIGHTS",
                                           "PYRA_TRAILS",
                                           "DESCRIPTOR",
                                           "BEHAVIOUR",
                                           "MATERIAL",
                                           "WAVEFORM_ALPHA",
                                           "WAVEFORM_RGB",
                                           "WAVEFORM_X",
                                           "WAVEFORM_Y",
                                           "WAVEFORM_Z",
                                           "POSTPRO_BEHAVIOUR",
                                           "POSTPRO_DESCRIPTOR",
                                           "LIGHT_BEHAVIOUR",
                                           "LIGHT_DESCRIPTOR",
                                           "GROPER",
                                           "GROPER_PASS",
                                           "GROPER_UV",
                                           "GROPER_BINDGROUP",
                                           "GROPER_BINDING",
                                           "GROPER_STATE",
                                           "GROPER_WAVEFORM_ALPHA",
                                           "GROPER_WAVEFORM_ALPHATEST",
                                           "GROPER_WAVEFORM_MIPMAPBIAS",
                                           "GROPER_WAVEFORM_RGB",
                                           "GROPER_WAVEFORM_UV",
                                           "GEOM_DESCRIPTOR",
                                           "GEOM_BEHAVIOUR"};
// The positions in this list are the chunk kinds that PyraChunkTypeTokenTable switches on:
// DESCRIPTOR is 8, WAVEFORM_ALPHA is 11, GROPER is 20 and GEOM_DESCRIPTOR is 31. The assertion
// catches a name added or dropped, but two names exchanged would still compile, so the order has
// to be kept together with the case numbers.
static_assert(std::size(kChunkTypeNames) == kPyraChunkTypeCount);
auto gChunkTypes = KeyStringsOf(kChunkTypeNames);

// A numbering of its own that must not be mixed with the chunk kinds above. BEHAVIOUR is 8 and
// DESCRIPTOR is 9 here, while in kChunkTypeNames DESCRIPTOR is 8 and BEHAVIOUR is 9. There is also
// a single WAVEFORM entry here, where the chunk kinds have one for each channel.
constexpr const char* kTextParserChunkNames[] = {"NULL",
                                                 "PYRA_EFFECT",
                                                 "PYRA_FORCES",
                                                 "PYRA_GEOM_EFFECT",
                                                 "PYRA_LIGHT_EFFECT",
                                                 "PYRA_PARTICLES",
                                                 "PYRA_POSTPRO_EFFECT",
                                                 "PYRA_EDITOR_METADATA",
                                                 "BEHAVIOUR",
                                                 "DESCRIPTOR",
                                                 "MATERIAL",
                                                 "WAVEFORM"};
auto gTextParserChunks = KeyStringsOf(kTextParserChunkNames);
// A third numbering of the particle section names, with null at 0 and DESCRIPTOR at 1. A position
// from this list means something else in the two lists above.
constexpr const char* kParticleParserNames[] = {"null", "DESCRIPTOR", "BEHAVIOUR", "MATERIAL", "WAVEFORM"};
auto gParticleParser = KeyStringsOf(kParticleParserNames);
// This list has no null entry, so position 0 is already a real waveform. The five names follow the
// order of chunk kinds 11 to 15: WAVEFORM_Y at position 3 corresponds to kind 14.
constexpr const char* kBehWaveNames[] = {"WAVEFORM_ALPHA", "WAVEFORM_RGB", "WAVEFORM_X", "WAVEFORM_Y", "WAVEFORM_Z"};
auto gBehWaves = KeyStringsOf(kBehWaveNames);
// The three parser lists for geometry, lights and post-processing have one shape: null at 0, the
// punctuation marks at 1 to 5, then ANIM, BEHAVIOUR, CHANNEL, EFFECT and DESCRIPTOR at 6 to 10.
// Only the prefix of the section names differs, so a position such as 9 for EFFECT means the same
// in all three. A change to one list should be weighed against the other two.
constexpr const char* kGeomParserNames[] = {"null",
                                            "<",
                                            ">",
                                            "{",
                                            "}",
                                            "=",
                                            "PYRA_GEOM_ANIM",
                                            "PYRA_GEOM_BEHAVIOUR",
                                            "PYRA_GEOM_CHANNEL",
                                            "PYRA_GEOM_EFFECT",
                                            "PYRA_GEOM_DESCRIPTOR"};
auto gGeomParser = KeyStringsOf(kGeomParserNames);
constexpr const char* kLightParserNames[] = {"null",
                                             "<",
                                             ">",
                                             "{",
                                             "}",
                                             "=",
                                             "PYRA_LIGHT_ANIM",
                                             "PYRA_LIGHT_BEHAVIOUR",
                                             "PYRA_LIGHT_CHANNEL",
                                             "PYRA_LIGHT_EFFECT",
                                             "PYRA_LIGHT_DESCRIPTOR"};
auto gLightParser = KeyStringsOf(kLightParserNames);
constexpr const char* kPostProParserNames[] = {"null",
                                               "<",
                                               ">",
                                               "{",
                                               "}",
                                               "=",
                                               "PYRA_POSTPRO_ANIM",
                                               "PYRA_POSTPRO_BEHAVIOUR",
                                               "PYRA_POSTPRO_CHANNEL",
                                               "PYRA_POSTPRO_EFFECT",
                                               "PYRA_POSTPRO_DESCRIPTOR"};
auto gPostProParser = KeyStringsOf(kPostProParserNames);

}  // namespace PyraKeywordDetail

// The key string tables live outside the detail namespace because the member tables, and code
// elsewhere, refer to them by address. With constinit the build fails if a table object would need
// run-time construction, so start-up code in another source file can't meet one that is not yet
// constructed.
constinit cKeyStringTable gPyraParticleShapeTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gShapes);
constinit cKeyStringTable gPyraParticleAlphaTestModeTokenTable =
    PyraTokenBuild::Keys(PyraKeywordDetail::gParticleAlphaTests);
constinit cKeyStringTable gPyraParticleZTestModeTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gParticleZTests);
constinit cKeyStringTable gPyraParticleBlendModeTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gParticleBlends);
constinit cKeyStringTable gPyraFlexibleTintBlendModeTokenTable =
    PyraTokenBuild::Keys(PyraKeywordDetail::gFlexibleTintBlends);
constinit cKeyStringTable gPyraTextureTintBlendModeTokenTable =
    PyraTokenBuild::Keys(PyraKeywordDetail::gTextureTintBlends);
constinit cKeyStringTable gPyraParticleWaveTypeTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gParticleWaves);
// Lights and the camera shake both start from kWaveTypeNames but have separate tables. The
// particle and geometry waves use their own spellings, which is why four wave type tables exist.
constinit cKeyStringTable gPyraLightBehaviourWaveTypeTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gLightWaves);
constinit cKeyStringTable gPyraLightPostProPluginCameraShakeWaveTypeTokenTable =
    PyraTokenBuild::Keys(PyraKeywordDetail::gCameraShakeWaves);
constinit cKeyStringTable gPyraGeomWaveTypeTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gGeomWaves);
constinit cKeyStringTable gPyraParticleBehRgbaVarTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gRgbaVariance);
constinit cKeyStringTable gPyraParticleUVOptionTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gUVOptions);
constinit cKeyStringTable gPyraLightTypeTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gLightTypes);
constinit cKeyStringTable gPyraTextureTintTypeTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gTintTypes);
constinit cKeyStringTable gPyraChunkTypeTable = PyraTokenBuild::Keys(PyraKeywordDetail::gChunkTypes);
constinit cKeyStringTable gPyraTextParserChunkTable = PyraTokenBuild::Keys(PyraKeywordDetail::gTextParserChunks);
constinit cKeyStringTable gPyraParticleParserTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gParticleParser);
constinit cKeyStringTable gPyraParticleBehWaveTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gBehWaves);
constinit cKeyStringTable gPyraGeomParserTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gGeomParser);
constinit cKeyStringTable gPyraLightParserTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gLightParser);
constinit cKeyStringTable gPyraPostProParserTokenTable = PyraTokenBuild::Keys(PyraKeywordDetail::gPostProParser);

namespace PyraKeywordDetail {

// ---- keyword tables ----

sPyraMemberToken gForce[] = {Tok(T::Vector, offsetof(cParticleForce, mVector), "VECTOR"), kEnd};

using D = cParticleDescriptor;
// A flag keyword stands for one bit of a shared word, so the first ten entries have the same
// offset and differ only in their mask: DO_LIGHTING and DO_REPEAT together make 0x5. The bits 0x2
// and 0x200 to 0x1000 have no keyword in this table. The remaining entries name a whole field, and
// their type has to agree with the width of that field. SHAPE also carries a key string table, so
// its value can be written as a name.
sPyraMemberToken gDescriptor[] = {Flag(offsetof(D, mFlags), "DO_LIGHTING", 0x1),
                                  Flag(offsetof(D, mFlags), "DO_REPEAT", 0x4),
                                  Flag(offsetof(D, mFlags), "CELL_RENDER_FLAG", 0x8),
                                  Flag(offsetof(D, mFlags), "DYNAMIC_PLACEMENT_FLAG", 0x10),
                                  Flag(offsetof(D, mFlags), "DO_USE_MATRICES", 0x20),
                                  Flag(offsetof(D, mFlags), "ORIENT_TO_CAMERA_FLAG", 0x40),
                                  Flag(offsetof(D, mFlags), "DO_WORLD_ACC", 0x80),
                                  Flag(offsetof(D, mFlags), "DO_IGNORE_ROT", 0x100),
                                  Flag(offsetof(D, mFlags), "DO_PREFORM", 0x2000),
                                  Flag(offsetof(D, mFlags), "DISABLED_FLAG", 0x4000),
                                  Tok(T::U32, offsetof(D, mEmitterLifeInfiniteFlag), "EMITTER_LIFE_INFINITE"),
                                  Tok(T::U32, offsetof(D, mLodGroup), "LODGROUP"),
                                  Tok(T::U32, offsetof(D, mRenderGroup), "RENDERGROUP"),
                                  Tok(T::U32, offsetof(D, mShape), "SHAPE", &gPyraParticleShapeTokenTable),
                                  Tok(T::FP32, offsetof(D, mEmitterLifeBase), "EMITTER_LIFE_BASE"),
                                  Tok(T::FP32, offsetof(D, mEmitterLifeVariance), "EMITTER_LIFE_VARIANCE"),
                                  Tok(T::FP32, offsetof(D, mPauseTime), "PAUSE_TIME"),
                                  Tok(T::FP32, offsetof(D, mPauseTimeVariance), "PAUSE_TIME_VARIANCE"),
                                  Tok(T::FP32, offsetof(D, mRepeatTime), "REPEAT_TIME"),
                                  Tok(T::FP32, offsetof(D, mRepeatTimeVariance), "REPEAT_TIME_VARIANCE"),
                                  Tok(T::String, offsetof(D, mpName), "NAME"),
                                  kEnd};
// Ten flags, four integers, six floats and a string make 21, and the closing entry is counted
// apart. Adding a keyword means changing this number too.
static_assert(std::size(gDescriptor) == 21 + 1);

using B = cParticleBehaviour;
// The text in quotes is the file spelling and need not follow the field name:
// mEmissionCountClampVariance is written EMISSION_CLAMP_VARIANCE. Elements of an array get one
// keyword each, addressed by adding bytes to the start of the array, so COLOUR_TIME2 is
// mColourTime + 8 and COLOUR3 is mColour + 12, both with steps of four bytes. The masks 0x2, 0x4
// and 0x400 have no keyword here.
sPyraMemberToken gBehaviour[] = {
    Flag(offsetof(B, mFlags), "DO_ROTATE", 0x1),
    Flag(offsetof(B, mFlags), "DO_REVERSE", 0x8),
    Flag(offsetof(B, mFlags), "DO_RADIAL", 0x10),
    Flag(offsetof(B, mFlags), "DO_OFFSETROT", 0x20),
    Flag(offsetof(B, mFlags), "DO_ROTXYZ", 0x40),
    Flag(offsetof(B, mFlags), "DO_SIZEXYZ", 0x80),
    Flag(offsetof(B, mFlags), "DO_DRAG", 0x100),
    Flag(offsetof(B, mFlags), "DO_BURST", 0x200),
    Flag(offsetof(B, mFlags), "DO_INHERITVEL", 0x800),
    Flag(offsetof(B, mFlags), "DO_CLONE", 0x1000),
    Flag(offsetof(B, mFlags), "DO_WAVEALPHA", 0x2000),
    Flag(offsetof(B, mFlags), "DO_WAVERGB", 0x4000),
    Flag(offsetof(B, mFlags), "DO_WAVEX", 0x8000),
    Flag(offsetof(B, mFlags), "DO_WAVEY", 0x10000),
    Flag(offsetof(B, mFlags), "DO_WAVEZ", 0x20000),
    Flag(offsetof(B, mFlags), "DO_COLOURSTEP0", 0x40000),
    Flag(offsetof(B, mFlags), "DO_COLOURSTEP1", 0x80000),
    Flag(offsetof(B, mFlags), "DO_COLOURSTEP2", 0x100000),
    Flag(offsetof(B, mFlags), "DO_COLOURSTEP3", 0x200000),
    Flag(offsetof(B, mFlags), "DO_ENDON_SPRITE", 0x400000),
    Flag(offsetof(B, mFlags), "DO_ENDON_ACTIVE", 0x800000),
    Flag(offsetof(B, mFlags), "DO_PROPORTIONAL", 0x1000000),
    Tok(T::U32, offsetof(B, mRGBAVarianceMode), "RGBA_VARIANCE_MODE", &gPyraParticleBehRgbaVarTokenTable),
    Tok(T::U32, offsetof(B, mRibbonParticleCount), "RIBBON_PARTICLE_COUNT"),
    Tok(T::U32, offsetof(B, mEmissionCountClamp), "EMISSION_COUNT_CLAMP"),
    Tok(T::U32, offsetof(B, mEmissionCountClampVariance), "EMISSION_CLAMP_VARIANCE"),
    Tok(T::FP32, offsetof(B, mEndOnAlphaFade), "END_ON_ALPHA_FADE"),
    Tok(T::FP32, offsetof(B, mEndOnScale), "END_ON_SCALE"),
    Tok(T::FP32, offsetof(B, mEndOnStartAngle), "END_ON_START_ANGLE"),
    Tok(T::FP32, offsetof(B, mEndOnEndAngle), "END_ON_END_ANGLE"),
    Tok(T::FP32, offsetof(B, mColourTime) + 0, "COLOUR_TIME0"),
    Tok(T::FP32, offsetof(B, mColourTime) + 4, "COLOUR_TIME1"),
    Tok(T::FP32, offsetof(B, mColourTime) + 8, "COLOUR_TIME2"),
    Tok(T::FP32, offsetof(B, mColourTime) + 12, "COLOUR_TIME3"),
    Tok(T::FP32, offsetof(B, mAlphaFadeIn), "ALPHA_FADEIN"),
    Tok(T::FP32, offsetof(B, mAlphaFadeOut), "ALPHA_FADEOUT"),
    Tok(T::FP32, offsetof(B, mCellSize), "CELL_SIZE"),
    Tok(T::FP32, offsetof(B, mCloneScaleInTime), "CLONE_SCALEIN_TIME"),
    Tok(T::FP32, offsetof(B, mDragFactor), "DRAG_FACTOR"),
    Tok(T::FP32, offsetof(B, mMass), "MASS"),
    Tok(T::FP32, offsetof(B, mEmissionRateBase), "EMISSION_RATE_BASE"),
    Tok(T::FP32, offsetof(B, mEmissionRateVariance), "EMISSION_RATE_VARIANCE"),
    Tok(T::FP32, offsetof(B, mLifeBase), "LIFE_BASE"),
    Tok(T::FP32, offsetof(B, mLifeVariance), "LIFE_VARIANCE"),
    Tok(T::FP32, offsetof(B, mRadius), "RADIUS"),
    Tok(T::FP32, offsetof(B, mScale), "SCALE"),
    Tok(T::FP32, offsetof(B, mTimeScale), "TIME_SCALE"),
    Tok(T::FP32, offsetof(B, mTimeScaleVariance), "TIME_SCALE_VARIANCE"),
    Tok(T::Rgba, offsetof(B, mColour) + 0, "COLOUR0"),
    Tok(T::Rgba, offsetof(B, mColour) + 4, "COLOUR1"),
    Tok(T::Rgba, offsetof(B, mColour) + 8, "COLOUR2"),
    Tok(T::Rgba, offsetof(B, mColour) + 12, "COLOUR3"),
    Tok(T::Rgba, offsetof(B, mRGBA0), "RGBA0"),
    Tok(T::Rgba, offsetof(B, mRGBA1), "RGBA1"),
    Tok(T::Vector, offsetof(B, mAccBase), "ACC_BASE"),
    Tok(T::Vector, offsetof(B, mAccVariance), "ACC_VARIANCE"),
    Tok(T::Vector, offsetof(B, mAxisBase), "AXIS_BASE"),
    Tok(T::Vector, offsetof(B, mOffsetRotXYZBase), "OFFSETROTXYZ_BASE"),
    Tok(T::Vector, offsetof(B, mOffsetRotXYZVariance), "OFFSETROTXYZ_VARIANCE"),
    Tok(T::Vector, offsetof(B, mOffsetRotXYZVelBase), "OFFSETROTXYZ_VEL_BASE"),
    Tok(T::Vector, offsetof(B, mOffsetRotXYZVelVariance), "OFFSETROTXYZ_VEL_VARIANCE"),
    Tok(T::Vector, offsetof(B, mOffsetRotXYZAccBase), "OFFSETROTXYZ_ACC_BASE"),
    Tok(T::Vector, offsetof(B, mOffsetRotXYZAccVariance), "OFFSETROTXYZ_ACC_VARIANCE"),
    Tok(T::Vector, offsetof(B, mPosBase), "POS_BASE"),
    Tok(T::Vector, offsetof(B, mPosVariance), "POS_VARIANCE"),
    Tok(T::Vector, offsetof(B, mPivotPoint), "PIVOT_POINT"),
    Tok(T::Vector, offsetof(B, mRingRadius), "RING_RADIUS"),
    Tok(T::Vector, offsetof(B, mRotXYZBase), "ROTXYZ_BASE"),
    Tok(T::Vector, offsetof(B, mRotXYZVariance), "ROTXYZ_VARIANCE"),
    Tok(T::Vector, offsetof(B, mRotXYZVelBase), "ROTXYZ_VEL_BASE"),
    Tok(T::Vector, offsetof(B, mRotXYZVelVariance), "ROTXYZ_VEL_VARIANCE"),
    Tok(T::Vector, offsetof(B, mRotXYZAccBase), "ROTXYZ_ACC_BASE"),
    Tok(T::Vector, offsetof(B, mRotXYZAccVariance), "ROTXYZ_ACC_VARIANCE"),
    Tok(T::Vector, offsetof(B, mSizeXYZBase), "SIZEXYZ_BASE"),
    Tok(T::Vector, offsetof(B, mSizeXYZVariance), "SIZEXYZ_VARIANCE"),
    Tok(T::Vector, offsetof(B, mSizeXYZVelBase), "SIZEXYZ_VEL_BASE"),
    Tok(T::Vector, offsetof(B, mSizeXYZVelVariance), "SIZEXYZ_VEL_VARIANCE"),
    Tok(T::Vector, offsetof(B, mSizeXYZAccBase), "SIZEXYZ_ACC_BASE"),
    Tok(T::Vector, offsetof(B, mSizeXYZAccVariance), "SIZEXYZ_ACC_VARIANCE"),
    Tok(T::Vector, offsetof(B, mVelBase), "VEL_BASE"),
    Tok(T::Vector, offsetof(B, mVelVariance), "VEL_VARIANCE"),
    kEnd};
// 22 flags and 59 fields give 81. The count guards against a lost or doubled row during an edit,
// but not against a wrong offset or type, which would compile just as well.
static_assert(std::size(gBehaviour) == 81 + 1);

using M = cParticleMaterial;
// The modes, frame counts and test value are single bytes, so they are T::U8; a wider type at
// those offsets would take in the neighbouring fields. MESH0 to MESH4 are five string slots four
// bytes apart, the size of a link in the binary record, with matching MESH_PERCENT values and
// DO_MESH flags. MESH is a separate field, mpMeshName, and not another way to write MESH0. The
// masks 0x8 and 0x40 have no keyword here.
sPyraMemberToken gMaterial[] = {
    Flag(offsetof(M, mFlags), "FLAG_MULTIFRAME", 0x1),
    Flag(offsetof(M, mFlags), "FLAG_INTERFRAMEBLEND", 0x2),
    Flag(offsetof(M, mFlags), "ALPHA_TEST_ENABLE", 0x4),
    Flag(offsetof(M, mFlags), "Z_TEST_ENABLE", 0x10),
    Flag(offsetof(M, mFlags), "Z_WRITE_ENABLE", 0x20),
    Flag(offsetof(M, mFlags), "FLAG_LAYERGROUP", 0x80),
    Flag(offsetof(M, mFlags), "FLAG_WRAP_U", 0x100),
    Flag(offsetof(M, mFlags), "FLAG_WRAP_V", 0x200),
    Flag(offsetof(M, mFlags), "FLAG_DISTORTION", 0x400),
    Flag(offsetof(M, mFlags), "DO_MESH0", 0x800),
    Flag(offsetof(M, mFlags), "DO_MESH1", 0x1000),
    Flag(offsetof(M, mFlags), "DO_MESH2", 0x2000),
    Flag(offsetof(M, mFlags), "DO_MESH3", 0x4000),
    Flag(offsetof(M, mFlags), "DO_MESH4", 0x8000),
    Flag(offsetof(M, mFlags), "FLAG_UVANIMNORMALISE", 0x10000),
    Flag(offsetof(M, mFlags), "FLAG_PLAYONCE", 0x20000),
    Tok(T::U8, offsetof(M, mAlphaTestMode), "ALPHA_TEST_MODE", &gPyraParticleAlphaTestModeTokenTable),
    Tok(T::U8, offsetof(M, mBlendMode), "BLEND_MODE", &gPyraParticleBlendModeTokenTable),
    Tok(T::U8, offsetof(M, mZTestMode), "Z_TEST_MODE", &gPyraParticleZTestModeTokenTable),
    Tok(T::U8, offsetof(M, mFPS), "FPS"),
    Tok(T::U8, offsetof(M, mXFrames), "XFRAMES"),
    Tok(T::U8, offsetof(M, mYFrames), "YFRAMES"),
    Tok(T::U8, offsetof(M, mAlphaTestValue), "ALPHA_TEST_VALUE"),
    Tok(T::U8, offsetof(M, mUCoordOption), "U_COORD_OPTION", &gPyraParticleUVOptionTokenTable),
    Tok(T::U8, offsetof(M, mVCoordOption), "V_COORD_OPTION", &gPyraParticleUVOptionTokenTable),
    Tok(T::U32, offsetof(M, mMeshPercentages) + 0, "MESH_PERCENT0"),
    Tok(T::U32, offsetof(M, mMeshPercentages) + 4, "MESH_PERCENT1"),
    Tok(T::U32, offsetof(M, mMeshPercentages) + 8, "MESH_PERCENT2"),
    Tok(T::U32, offsetof(M, mMeshPercentages) + 12, "MESH_PERCENT3"),
    Tok(T::U32, offsetof(M, mMeshPercentages) + 16, "MESH_PERCENT4"),
    Tok(T::S32, offsetof(M, mFrameBase), "FRAME_BASE"),
    Tok(T::S32, offsetof(M, mFrameVariance), "FRAME_VARIANCE"),
    Tok(T::FP32, offsetof(M, mRibbonStretch), "RIBBON_TEX_STRETCH"),
    Tok(T::FP32, offsetof(M, mDistortionFactor), "DISTORTION_FACTOR"),
    Tok(T::String, offsetof(M, mpMeshNames) + 0, "MESH0"),
    Tok(T::String, offsetof(M, mpMeshNames) + 4, "MESH1"),
    Tok(T::String, offsetof(M, mpMeshNames) + 8, "MESH2"),
    Tok(T::String, offsetof(M, mpMeshNames) + 12, "MESH3"),
    Tok(T::String, offsetof(M, mpMeshNames) + 16, "MESH4"),
    Tok(T::String, offsetof(M, mpMeshName), "MESH"),
    Tok(T::String, offsetof(M, mpTextureName), "TEXTURE"),
    Tok(T::String, offsetof(M, mpLayerGroupName), "LAYERGROUPNAME"),
    kEnd};
// 16 flags, nine bytes, five percentages, two signed integers, two floats and eight strings add up
// to 42.
static_assert(std::size(gMaterial) == 42 + 1);

// A waveform that is a record in its own right, so its offsets start at 0. The same section is
// placed inside a larger record by passing another base, as the light behaviour does next.
auto gWave = Join(WaveSection(0, &gPyraParticleWaveTypeTokenTable));

using LB = cPyraLightBehaviour;
// Six fields of the light itself, followed by the waveform keywords moved to where mRGBAWave lies
// in the record. The light wave type table goes along, so the type names are looked up in the list
// for lights and not in the one for particles.
auto gLightBehaviour =
    Join(std::array{Tok(T::FP32, offsetof(LB, mSize), "SIZE"), Tok(T::FP32, offsetof(LB, mConeAngle), "CONEANGLE"),
                    Tok(T::Rgba, offsetof(LB, mRGBA0), "RGBA0"), Tok(T::Rgba, offsetof(LB, mRGBA1), "RGBA1"),
                    Tok(T::Vector, offsetof(LB, mDir), "DIR"), Tok(T::Vector, offsetof(LB, mPos), "POS")},
         WaveSection(offsetof(LB, mRGBAWave), &gPyraLightBehaviourWaveTypeTokenTable));
// Six fields and 13 waveform keywords make 19. The extra entry comes from Join, since neither
// input list has a closing entry of its own.
static_assert(std::size(gLightBehaviour) == 19 + 1);

using LD = cPyraLightDescriptor;
// Two different words hold flags here, so a mask means nothing without its offset: 0x1 is
// DO_INFINITE in mFlags but FLAG_LS_GLOBAL in mSet. When adding a flag, check for a free bit only
// within its own word.
sPyraMemberToken gLightDescriptor[] = {Flag(offsetof(LD, mFlags), "DO_INFINITE", 0x1),
                                       Flag(offsetof(LD, mFlags), "DO_REPEAT", 0x2),
                                       Flag(offsetof(LD, mSet), "FLAG_LS_GLOBAL", 0x1),
                                       Flag(offsetof(LD, mSet), "FLAG_LS_PEOPLE", 0x2),
                                       Flag(offsetof(LD, mSet), "FLAG_LS_CREATURE", 0x4),
                                       Flag(offsetof(LD, mSet), "FLAG_LS_PROP", 0x8),
                                       Flag(offsetof(LD, mSet), "FLAG_LS_TARGET", 0x10),
                                       Tok(T::U32, offsetof(LD, mType), "TYPE", &gPyraLightTypeTokenTable),
                                       Tok(T::S32, offsetof(LD, mPriority), "PRIORITY"),
                                       Tok(T::FP32, offsetof(LD, mDuration), "DURATION"),
                                       Tok(T::FP32, offsetof(LD, mFadeInTime), "FADE_IN_TIME"),
                                       Tok(T::FP32, offsetof(LD, mFadeOutTime), "FADE_OUT_TIME"),
                                       kEnd};
// Two flags in mFlags, five in mSet and five plain fields.
static_assert(std::size(gLightDescriptor) == 12 + 1);

// The effect records for geometry and post-processing each offer one keyword, spelled RENDER_GROUP
// with an underscore, while the particle descriptor spells its own RENDERGROUP.
sPyraMemberToken gGeomEffect[] = {Tok(T::U32, offsetof(cPyraGeomEffect, mRenderGroup), "RENDER_GROUP"), kEnd};
sPyraMemberToken gPostProEffect[] = {Tok(T::U32, offsetof(cPyraPostProEffect, mRenderGroup), "RENDER_GROUP"), kEnd};

using W = Pyra::Bin::cParticleWaveForm;

// Storage for a keyword put together at compile time. A fixed array inside a struct can be
// returned by value from a constexpr function, which a pointer to a local buffer could not
// usefully do.
struct KeywordText {
    // Zero-filled, so the bytes after the copied text end the string. A keyword may have at most
    // 31 characters, because the last byte has to stay zero.
    char mText[32]{};
};
// Joins up to four parts from left to right, and parts left out are empty strings that add
// nothing. Cat("SCALE", "_VEL_BASE") gives SCALE_VEL_BASE. The position runs on across the parts,
// and during constant evaluation a write beyond the 32 bytes is a compile error instead of an
// overrun.
constexpr KeywordText Cat(const char* a, const char* b, const char* c = "", const char* d = "") {
    KeywordText k;
    std::size_t at = 0;
    for (const char* part : {a, b, c, d}) {
        for (; *part != '\0'; ++part) {
            k.mText[at++] = *part;
        }
    }
    return k;
}

// The three trajectories of a geometry descriptor: six vectors and three waveforms each.
struct Trajectory {
    // Goes in front of the shared suffixes, so POS with _BASE becomes POS_BASE.
    const char* mPrefix;
    // Where this trajectory starts within cPyraGeomDescriptor. Offsets inside the trajectory are
    // added to it.
    std::size_t mOffset;
};
// The order here decides the order of the generated names and tokens: the POS keywords take
// positions 0 to 44, SCALE 45 to 89 and ROT 90 to 134.
constexpr Trajectory kTrajectories[] = {{"POS", offsetof(cPyraGeomDescriptor, mPos)},
                                        {"SCALE", offsetof(cPyraGeomDescriptor, mScale)},
                                        {"ROT", offsetof(cPyraGeomDescriptor, mRot)}};
// The offsets count from the start of a cPyraTrajectory, and the three trajectories share that
// layout. The field is called mPosBase even when it serves scale or rotation, so SCALE_BASE lands
// at the offset of mScale plus that of mPosBase.
constexpr WaveSuffix kTrajectoryVectors[] = {
    {"_BASE", offsetof(cPyraTrajectory, mPosBase)},     {"_VARIANCE", offsetof(cPyraTrajectory, mPosVariance)},
    {"_VEL_BASE", offsetof(cPyraTrajectory, mVelBase)}, {"_VEL_VARIANCE", offsetof(cPyraTrajectory, mVelVariance)},
    {"_ACC_BASE", offsetof(cPyraTrajectory, mAccBase)}, {"_ACC_VARIANCE", offsetof(cPyraTrajectory, mAccVariance)}};
// These suffixes end in an underscore because the parts that follow, such as TYPE, are written
// without one. The camera shake does it the other way round and adds the underscore while joining.
constexpr WaveSuffix kTrajectoryWaves[] = {{"_WAVEX_", offsetof(cPyraTrajectory, mWaveFormX)},
                                           {"_WAVEY_", offsetof(cPyraTrajectory, mWaveFormY)},
                                           {"_WAVEZ_", offsetof(cPyraTrajectory, mWaveFormZ)}};
// A waveform takes 13 keywords: the entries of kWaveSuffixes, which therefore have to be 12, and
// the type. That makes 6 + 3 * 13 = 45 for one trajectory.
constexpr std::size_t kPerTrajectory = std::size(kTrajectoryVectors) + std::size(kTrajectoryWaves) * 13;
constexpr std::size_t kTrajectoryKeywords = std::size(kTrajectories) * kPerTrajectory;
// Three trajectories of 45 keywords. The arrays below are sized from the computed value, so this
// line is the check that a suffix list has not changed length unnoticed.
static_assert(kTrajectoryKeywords == 135);

// The texts are built once, as a constant with static storage, so the character pointers handed to
// Tok stay valid for the whole run and can be used in constant expressions. A name made inside
// TrajectoryTokens would vanish when that function returns. The order is six vectors and then
// three waveforms for each prefix.
constexpr auto kTrajectoryNames = [] {
    std::array<KeywordText, kTrajectoryKeywords> names{};
    std::size_t at = 0;
    for (const Trajectory& t : kTrajectories) {
        for (const WaveSuffix& v : kTrajectoryVectors) {
            names[at++] = Cat(t.mPrefix, v.mSuffix);
        }
        for (const WaveSuffix& w : kTrajectoryWaves) {
            for (const WaveSuffix& s : kWaveSuffixes) {
                names[at++] = Cat(t.mPrefix, w.mSuffix, s.mSuffix);
            }
            // The type comes after the number suffixes and has a line to itself, because
            // kWaveSuffixes leaves it out. With the POS prefix, POS_WAVEX_TYPE falls at position
            // 18, after six vectors and twelve suffixes.
            names[at++] = Cat(t.mPrefix, w.mSuffix, "TYPE");
        }
    }
    return names;
}();

// Runs through the same nested loops as kTrajectoryNames and uses one index for both arrays. The
// two must stay in step: reorder a loop here without doing the same there and keywords would be
// paired with the offsets of other fields, while the total of 135 would still be right.
constexpr std::array<sPyraMemberToken, kTrajectoryKeywords> TrajectoryTokens() {
    std::array<sPyraMemberToken, kTrajectoryKeywords> tokens{};
    std::size_t at = 0;
    for (const Trajectory& t : kTrajectories) {
        for (const WaveSuffix& v : kTrajectoryVectors) {
            // Two offsets suffice for a vector: the trajectory within the descriptor and the field
            // within the trajectory.
            tokens[at] = Tok(T::Vector, t.mOffset + v.mOffset, kTrajectoryNames[at].mText);
            ++at;
        }
        for (const WaveSuffix& w : kTrajectoryWaves) {
            for (const WaveSuffix& s : kWaveSuffixes) {
                // A waveform adds a third level: trajectory, then waveform, then the number inside
                // the waveform.
                tokens[at] = Tok(T::FP32, t.mOffset + w.mOffset + s.mOffset, kTrajectoryNames[at].mText);
                ++at;
            }
            // Unlike the numbers before it, the type is an unsigned integer written as a name, so
            // it needs the geometry wave names. With another wave table, spellings such as
            // SAWTOOTH_INV would be looked up in the wrong list.
            tokens[at] = Tok(T::U32, t.mOffset + w.mOffset + offsetof(W, mType), kTrajectoryNames[at].mText,
                             &gPyraGeomWaveTypeTokenTable);
            ++at;
        }
    }
    return tokens;
}

using GD = cPyraGeomDescriptor;
// The 23 keywords that belong to the descriptor itself come first and the generated ones follow,
// so trajectory keyword n sits at position 23 + n. FLAG_TRAJ_POS, FLAG_TRAJ_SCALE and
// FLAG_TRAJ_ROT are separate bits beside the trajectory values, not derived from them.
auto gGeomDescriptor = Join(std::array{Flag(offsetof(GD, mFlags), "FLAG_INFINITE", 0x1),
                                       Flag(offsetof(GD, mFlags), "FLAG_REPEAT", 0x2),
                                       Flag(offsetof(GD, mFlags), "FLAG_TRAJ_POS", 0x4),
                                       Flag(offsetof(GD, mFlags), "FLAG_TRAJ_SCALE", 0x8),
                                       Flag(offsetof(GD, mFlags), "FLAG_TRAJ_ROT", 0x10),
                                       Flag(offsetof(GD, mFlags), "FLAG_PIVOT", 0x20),
                                       Flag(offsetof(GD, mFlags), "FLAG_AXIS", 0x40),
                                       Flag(offsetof(GD, mFlags), "FLAG_DOTPROD", 0x80),
                                       Flag(offsetof(GD, mFlags), "FLAG_CAMFACE", 0x100),
                                       Flag(offsetof(GD, mFlags), "FLAG_DISABLED", 0x200),
                                       Flag(offsetof(GD, mFlags), "FLAG_LIT", 0x400),
                                       Tok(T::U32, offsetof(GD, mFrameLerpMode), "FRAME_LERP_MODE"),
                                       Tok(T::S32, offsetof(GD, mPriority), "PRIORITY"),
                                       Tok(T::FP32, offsetof(GD, mDotProdAdd), "DOTPROD_ADD"),
                                       Tok(T::FP32, offsetof(GD, mDotProdBase), "DOTPROD_BASE"),
                                       Tok(T::FP32, offsetof(GD, mDotProdMax), "DOTPROD_MAX"),
                                       Tok(T::FP32, offsetof(GD, mDotProdMin), "DOTPROD_MIN"),
                                       Tok(T::FP32, offsetof(GD, mDotProdMul), "DOTPROD_MUL"),
                                       Tok(T::FP32, offsetof(GD, mDuration), "DURATION"),
                                       Tok(T::FP32, offsetof(GD, mFadeInTime), "FADE_IN_TIME"),
                                       Tok(T::FP32, offsetof(GD, mFadeOutTime), "FADE_OUT_TIME"),
                                       Tok(T::FP32, offsetof(GD, mLoopTime), "LOOP_TIME"),
                                       Tok(T::FP32, offsetof(GD, mPauseTime), "PAUSE_TIME")},
                            TrajectoryTokens());
// 11 flags and 12 fields, plus the 135 trajectory keywords, make 158.
static_assert(std::size(gGeomDescriptor) == 158 + 1);

// Plug-in behaviour records: the link at 0, then the plug-in's own fields at these offsets.
sPyraMemberToken gCube[] = {Tok(T::FP32, 8, "HEIGHT"), Tok(T::FP32, 4, "WIDTH"), Tok(T::FP32, 12, "DEPTH"), kEnd};
// Rows need not follow the record: here they run from offset 16 down to 4. The offset alone
// decides which field is meant, so sorting the rows changes no meaning.
sPyraMemberToken gCylinder[] = {Tok(T::U32, 16, "SUBDIVISIONS"), Tok(T::FP32, 12, "HEIGHT"),
                                Tok(T::FP32, 8, "TOP_WIDTH"), Tok(T::FP32, 4, "BOT_WIDTH"), kEnd};
// The DOTPROD_BASE and HEIGHT spellings occur in other tables too, at other offsets. A keyword is
// only unique within its table, so the right table has to be chosen before a keyword is looked up.
sPyraMemberToken gQuad[] = {Tok(T::FP32, 12, "DOTPROD_BASE"), Tok(T::FP32, 16, "DOTPROD_SCALE"),
                            Tok(T::FP32, 8, "HEIGHT"), Tok(T::FP32, 4, "WIDTH"), kEnd};
// CONTROL_POINT_COUNT is the first field after the link, and its unsigned type sets it apart from
// the two floats behind it.
sPyraMemberToken gSpline[] = {Tok(T::U32, 4, "CONTROL_POINT_COUNT"), Tok(T::FP32, 12, "WOBBLE"),
                              Tok(T::FP32, 8, "WIDTH"), kEnd};
// Seven fields of four bytes fill offsets 4 to 28 without a gap, with SUBDIVISIONS last in the
// record though first in the list.
sPyraMemberToken gSphere[] = {
    Tok(T::U32, 28, "SUBDIVISIONS"), Tok(T::FP32, 8, "HEIGHT"), Tok(T::FP32, 4, "RADIUS"), Tok(T::FP32, 12, "U0"),
    Tok(T::FP32, 16, "U1"),          Tok(T::FP32, 20, "V0"),    Tok(T::FP32, 24, "V1"),    kEnd};

using PD = cPyraPostProDescriptor;
// Flag bits are not shared between kinds of record. Disabled is 0x1 here, 0x200 in the geometry
// descriptor and 0x4000 in the particle descriptor, so a mask can't be carried over from one table
// to another.
sPyraMemberToken gPostProDescriptor[] = {Flag(offsetof(PD, mFlags), "DO_DISABLED", 0x1),
                                         Flag(offsetof(PD, mFlags), "DO_INFINITE", 0x2),
                                         Flag(offsetof(PD, mFlags), "DO_LOOPING", 0x4),
                                         Tok(T::U32, offsetof(PD, mRenderGroup), "RENDER_GROUP"),
                                         Tok(T::S32, offsetof(PD, mPriority), "PRIORITY"),
                                         Tok(T::FP32, offsetof(PD, mDuration), "DURATION"),
                                         Tok(T::FP32, offsetof(PD, mFadeInTime), "FADE_IN_TIME"),
                                         Tok(T::FP32, offsetof(PD, mFadeOutTime), "FADE_OUT_TIME"),
                                         Tok(T::FP32, offsetof(PD, mPauseTime), "PAUSE_TIME"),
                                         Tok(T::FP32, offsetof(PD, mLoopTime), "LOOP_TIME"),
                                         Tok(T::String, offsetof(PD, mpTextureName), "TEXTURENAME"),
                                         Tok(T::String, offsetof(PD, mpLayerGroupName), "LAYERGROUPNAME"),
                                         kEnd};
// Three flags, seven numbers and two strings.
static_assert(std::size(gPostProDescriptor) == 12 + 1);

// The floats lie at 4 to 16 and the step counts at 28 and 32, so the bytes from 20 to 27 have no
// keyword. The offsets are plain numbers, and the compiler will not notice if the record they
// describe changes.
sPyraMemberToken gBulge[] = {Tok(T::S32, 32, "ARCSTEPS"),
                             Tok(T::S32, 28, "RADSTEPS"),
                             Tok(T::FP32, 12, "AMP"),
                             Tok(T::FP32, 4, "BASE"),
                             Tok(T::FP32, 8, "FREQ"),
                             Tok(T::FP32, 16, "SIZE"),
                             kEnd};
sPyraMemberToken gFastTint[] = {Tok(T::Rgba, 4, "RGBA"), kEnd};
// Starts like the fast tint, with the colour at 4, and adds a blend mode at 8 that is written by
// name.
sPyraMemberToken gFlexibleTint[] = {Tok(T::U32, 8, "BLENDMODE", &gPyraFlexibleTintBlendModeTokenTable),
                                    Tok(T::Rgba, 4, "RGBA"), kEnd};
// The colour and blend mode keep the offsets they have in the flexible tint, and the other five
// fields continue from 12 to 28. Both TINTTYPE and BLENDMODE take names, each from its own table.
sPyraMemberToken gTextureTint[] = {Tok(T::U32, 12, "TINTTYPE", &gPyraTextureTintTypeTokenTable),
                                   Tok(T::U32, 8, "BLENDMODE", &gPyraTextureTintBlendModeTokenTable),
                                   Tok(T::U32, 16, "DIVISIONS"),
                                   Tok(T::U32, 28, "TEXREPEAT"),
                                   Tok(T::FP32, 20, "INNERRADIUS"),
                                   Tok(T::FP32, 24, "OUTERRADIUS"),
                                   Tok(T::Rgba, 4, "RGBA"),
                                   kEnd};
// The two floats come first in the record, at 4 and 8, and the step counts after them, the reverse
// of the order in this list.
sPyraMemberToken gLens[] = {Tok(T::U32, 12, "STEPSX"), Tok(T::U32, 16, "STEPSY"), Tok(T::FP32, 4, "STRETCH"),
                            Tok(T::FP32, 8, "ZOOM"), kEnd};
sPyraMemberToken gMotionBlur[] = {Tok(T::FP32, 4, "BLURRINESS"), kEnd};

// Camera shake: six waveforms from offset 60, position x, y, z then rotation x, y, z.
constexpr const char* kShakePrefixes[] = {"POS_WAVEX", "POS_WAVEY", "POS_WAVEZ", "ROT_WAVEX", "ROT_WAVEY", "ROT_WAVEZ"};
// The first waveform follows the flag word at 56, which the joined list below names FLAG_DECAY.
// Changing the fields before the waveforms means changing this number as well.
constexpr std::size_t kShakeWaves = 60;
// Six waveforms with 13 keywords each, 78 in all.
constexpr std::size_t kShakeKeywords = std::size(kShakePrefixes) * 13;
// Kept as a static constant for the same reason as kTrajectoryNames: the tokens are built from
// pointers into it. The prefixes have no trailing underscore, so it is passed as a part of its
// own, and ROT_WAVEX with TYPE becomes ROT_WAVEX_TYPE.
constexpr auto kShakeNames = [] {
    std::array<KeywordText, kShakeKeywords> names{};
    std::size_t at = 0;
    for (const char* prefix : kShakePrefixes) {
        for (const WaveSuffix& s : kWaveSuffixes) {
            names[at++] = Cat(prefix, "_", s.mSuffix);
        }
        names[at++] = Cat(prefix, "_TYPE");
    }
    return names;
}();
// Fills its array in the order of kShakeNames, prefix by prefix with the type last, because both
// are read with the same index. ROT_WAVEX is prefix 3, so its keywords start at position 39.
constexpr std::array<sPyraMemberToken, kShakeKeywords> ShakeWaveTokens() {
    std::array<sPyraMemberToken, kShakeKeywords> tokens{};
    std::size_t at = 0;
    for (std::size_t wave = 0; wave < std::size(kShakePrefixes); ++wave) {
        // The waveforms lie back to back, so the distance between them is the size of the waveform
        // record. Prefix 0 starts at 60 and prefix 3 at 60 + 3 * sizeof(W); the order of
        // kShakePrefixes therefore has to be the order in the record.
        const std::size_t base = kShakeWaves + wave * sizeof(W);
        for (const WaveSuffix& s : kWaveSuffixes) {
            tokens[at] = Tok(T::FP32, base + s.mOffset, kShakeNames[at].mText);
            ++at;
        }
        tokens[at] = Tok(T::U32, base + offsetof(W, mType), kShakeNames[at].mText,
                         &gPyraLightPostProPluginCameraShakeWaveTypeTokenTable);
        ++at;
    }
    return tokens;
}
// The vectors lie 16 bytes apart, at 16 and 32, followed by the two radii at 48 and 52 and the
// flags at 56. The generated waveform keywords continue from there.
auto gCameraShake =
    Join(std::array{Flag(56, "FLAG_DECAY", 0x1), Tok(T::Vector, 16, "POS_BASE"), Tok(T::Vector, 32, "ROT_BASE"),
                    Tok(T::FP32, 48, "DECAY_RADIUS_MIN"), Tok(T::FP32, 52, "DECAY_RADIUS_MAX")},
         ShakeWaveTokens());
// Five fields and 78 waveform keywords. A changed number of prefixes or a changed number of
// hand-written rows would stop the build here.
static_assert(std::size(gCameraShake) == 83 + 1);

// Bloom and gloom: four mips of 20 bytes from offset 4 (U0, U1, V0, V1, colour), the luminance at 84.
constexpr const char* kMipNames[] = {"0_U0",   "0_U1", "0_V0",   "0_V1", "0_RGBA", "1_U0",  "1_U1",
                                     "1_V0",   "1_V1", "1_RGBA", "2_U0", "2_U1",   "2_V0",  "2_V1",
                                     "2_RGBA", "3_U0", "3_U1",   "3_V0", "3_V1",   "3_RGBA"};
// Works out the type and offset from the position of a name alone, so kMipNames must keep groups
// of five in the order U0, U1, V0, V1, RGBA. The array has one place more than there are names,
// for the luminance.
constexpr auto MipTokens() {
    std::array<sPyraMemberToken, std::size(kMipNames) + 1> tokens{};
    for (std::size_t i = 0; i < std::size(kMipNames); ++i) {
        // Dividing by 5 gives the mip and the remainder gives the field. Name 7 is 1_V0: mip 1,
        // field 2, so 4 + 20 + 8 = 32. Name 9 is 1_RGBA, whose remainder of 4 makes it a colour at
        // 40. The last one, 3_RGBA, is at 80, which puts the luminance straight after it at 84.
        tokens[i] = Tok(i % 5 == 4 ? T::Rgba : T::FP32, 4 + 20 * (i / 5) + 4 * (i % 5), kMipNames[i]);
    }
    tokens[std::size(kMipNames)] = Tok(T::FP32, 84, "LUMINANCE");
    return tokens;
}
// Bloom and gloom have the same layout but each gets its own list. They come from the same call,
// so the size check on one covers the other.
auto gBloom = Join(MipTokens());
auto gGloom = Join(MipTokens());
static_assert(std::size(gBloom) == 21 + 1);

}  // namespace PyraKeywordDetail

// The public member tables. Hand-written lists are passed by name and joined ones through .data();
// both rely on the closing entry. As with the key string tables, constinit rules out run-time
// construction of the table objects.
constinit cPyraTokenTable gPyraForceParserTokenTable{PyraKeywordDetail::gForce};
constinit cPyraTokenTable gPyraParticleParserDesTokenTable{PyraKeywordDetail::gDescriptor};
constinit cPyraTokenTable gPyraParticleParserBehTokenTable{PyraKeywordDetail::gBehaviour};
constinit cPyraTokenTable gPyraParticleParserMatTokenTable{PyraKeywordDetail::gMaterial};
constinit cPyraTokenTable gPyraParticleParserWaveTokenTable{PyraKeywordDetail::gWave.data()};
constinit cPyraTokenTable gPyraGeomParserEffTokenTable{PyraKeywordDetail::gGeomEffect};
constinit cPyraTokenTable gPyraGeomParserDesTokenTable{PyraKeywordDetail::gGeomDescriptor.data()};
constinit cPyraTokenTable gPyraGeomPluginCubeTokenTable{PyraKeywordDetail::gCube};
constinit cPyraTokenTable gPyraGeomPluginCylinderTokenTable{PyraKeywordDetail::gCylinder};
constinit cPyraTokenTable gPyraGeomPluginQuadTokenTable{PyraKeywordDetail::gQuad};
constinit cPyraTokenTable gPyraGeomPluginSplineTokenTable{PyraKeywordDetail::gSpline};
constinit cPyraTokenTable gPyraGeomPluginSphereTokenTable{PyraKeywordDetail::gSphere};
constinit cPyraTokenTable gPyraLightBehaviourTokenTable{PyraKeywordDetail::gLightBehaviour.data()};
constinit cPyraTokenTable gPyraLightParserDesTokenTable{PyraKeywordDetail::gLightDescriptor};
constinit cPyraTokenTable gPyraPostProParserDesTokenTable{PyraKeywordDetail::gPostProDescriptor};
constinit cPyraTokenTable gPyraPostProParserEffTokenTable{PyraKeywordDetail::gPostProEffect};
constinit cPyraTokenTable gPyraPostProPluginBloomTokenTable{PyraKeywordDetail::gBloom.data()};
constinit cPyraTokenTable gPyraPostProPluginBulgeTokenTable{PyraKeywordDetail::gBulge};
constinit cPyraTokenTable gPyraPostProPluginCameraShakeTokenTable{PyraKeywordDetail::gCameraShake.data()};
constinit cPyraTokenTable gPyraPostProPluginFastTintTokenTable{PyraKeywordDetail::gFastTint};
constinit cPyraTokenTable gPyraPostProPluginFlexibleTintTokenTable{PyraKeywordDetail::gFlexibleTint};
constinit cPyraTokenTable gPyraPostProPluginGloomTokenTable{PyraKeywordDetail::gGloom.data()};
constinit cPyraTokenTable gPyraPostProPluginLensTokenTable{PyraKeywordDetail::gLens};
constinit cPyraTokenTable gPyraPostProPluginMotionBlurTokenTable{PyraKeywordDetail::gMotionBlur};
constinit cPyraTokenTable gPyraPostProPluginTextureTintTokenTable{PyraKeywordDetail::gTextureTint};

namespace PyraKeywordDetail {

// Pairs a plug-in name with its member table, for the search in PluginTable.
struct NamedTable {
    const char* mpName;
    const cPyraTokenTable* mpTable;
};
// Searched by name, so the order has no effect on a lookup. It is still best kept equal to
// kGeomPlugins, because kAllTables takes the record sizes from there by position.
const NamedTable kGeomPluginTables[] = {{"Cube", &gPyraGeomPluginCubeTokenTable},
                                        {"Cylinder", &gPyraGeomPluginCylinderTokenTable},
                                        {"Quad", &gPyraGeomPluginQuadTokenTable},
                                        {"Spline", &gPyraGeomPluginSplineTokenTable},
                                        {"Sphere", &gPyraGeomPluginSphereTokenTable}};
const NamedTable kPostProPluginTables[] = {{"BLOOM", &gPyraPostProPluginBloomTokenTable},
                                           {"BULGE", &gPyraPostProPluginBulgeTokenTable},
                                           {"CAMERASHAKE", &gPyraPostProPluginCameraShakeTokenTable},
                                           {"FASTTINT", &gPyraPostProPluginFastTintTokenTable},
                                           {"FLEXIBLETINT", &gPyraPostProPluginFlexibleTintTokenTable},
                                           {"GLOOM", &gPyraPostProPluginGloomTokenTable},
                                           {"LENS", &gPyraPostProPluginLensTokenTable},
                                           {"MOTIONBLUR", &gPyraPostProPluginMotionBlurTokenTable},
                                           {"TEXTURETINT", &gPyraPostProPluginTextureTintTokenTable}};
// These two checks make sure that a plug-in added to kGeomPlugins or kPostProPlugins also gets a
// member table here. They compare the number of entries, not the names.
static_assert(std::size(kGeomPluginTables) == std::size(kGeomPlugins));
static_assert(std::size(kPostProPluginTables) == std::size(kPostProPlugins));

// Goes through the rows in order and returns the first whose name matches, without regard to case:
// both cube and CUBE find the row called Cube. A name that matches no row gives null, so a caller
// has to be ready for a plug-in without a table.
const cPyraTokenTable* PluginTable(std::span<const NamedTable> tables, const char* plugin) {
    // Has to come before the loop, since strcasecmp must not be given a null pointer. A record
    // without a plug-in name thus gets the same answer as one with an unknown name.
    if (plugin == nullptr) {
        return nullptr;
    }
    for (const NamedTable& t : tables) {
        if (strcasecmp(t.mpName, plugin) == 0) {
            return t.mpTable;
        }
    }
    return nullptr;
}

// Each row adds the size of the record to its table, which gives the bound that the table's
// offsets have to stay within. Plug-in sizes are taken by position, so Quad relies on being entry
// 2 of kGeomPlugins and LENS on being entry 6 of kPostProPlugins; a reordering there has to be
// repeated here. The gGroper tables that PyraChunkTypeTokenTable can return are not in this list.
const sPyraNamedTokenTable kAllTables[] = {
    {"Force", &gPyraForceParserTokenTable, sizeof(cParticleForce)},
    {"ParticleDescriptor", &gPyraParticleParserDesTokenTable, sizeof(cParticleDescriptor)},
    {"ParticleBehaviour", &gPyraParticleParserBehTokenTable, sizeof(cParticleBehaviour)},
    {"ParticleMaterial", &gPyraParticleParserMatTokenTable, sizeof(cParticleMaterial)},
    {"ParticleWave", &gPyraParticleParserWaveTokenTable, sizeof(Pyra::Bin::cParticleWaveForm)},
    {"GeomEffect", &gPyraGeomParserEffTokenTable, sizeof(cPyraGeomEffect)},
    {"GeomDescriptor", &gPyraGeomParserDesTokenTable, sizeof(cPyraGeomDescriptor)},
    {"Cube", &gPyraGeomPluginCubeTokenTable, kGeomPlugins[0].mSize},
    {"Cylinder", &gPyraGeomPluginCylinderTokenTable, kGeomPlugins[1].mSize},
    {"Quad", &gPyraGeomPluginQuadTokenTable, kGeomPlugins[2].mSize},
    {"Spline", &gPyraGeomPluginSplineTokenTable, kGeomPlugins[3].mSize},
    {"Sphere", &gPyraGeomPluginSphereTokenTable, kGeomPlugins[4].mSize},
    {"LightBehaviour", &gPyraLightBehaviourTokenTable, sizeof(cPyraLightBehaviour)},
    {"LightDescriptor", &gPyraLightParserDesTokenTable, sizeof(cPyraLightDescriptor)},
    {"PostProDescriptor", &gPyraPostProParserDesTokenTable, sizeof(cPyraPostProDescriptor)},
    {"PostProEffect", &gPyraPostProParserEffTokenTable, sizeof(cPyraPostProEffect)},
    {"BLOOM", &gPyraPostProPluginBloomTokenTable, kPostProPlugins[0].mSize},
    {"BULGE", &gPyraPostProPluginBulgeTokenTable, kPostProPlugins[1].mSize},
    {"CAMERASHAKE", &gPyraPostProPluginCameraShakeTokenTable, kPostProPlugins[2].mSize},
    {"FASTTINT", &gPyraPostProPluginFastTintTokenTable, kPostProPlugins[3].mSize},
    {"FLEXIBLETINT", &gPyraPostProPluginFlexibleTintTokenTable, kPostProPlugins[4].mSize},
    {"GLOOM", &gPyraPostProPluginGloomTokenTable, kPostProPlugins[5].mSize},
    {"LENS", &gPyraPostProPluginLensTokenTable, kPostProPlugins[6].mSize},
    {"MOTIONBLUR", &gPyraPostProPluginMotionBlurTokenTable, kPostProPlugins[7].mSize},
    {"TEXTURETINT", &gPyraPostProPluginTextureTintTokenTable, kPostProPlugins[8].mSize},
};

// The 21 key string tables defined above, and gPyraMemberTypeNameTable as the last entry. The
// pointers themselves are constant but the tables behind them are not, so whoever receives the
// list can change the tables. A key string table added above has to be entered here by hand.
cKeyStringTable* const kKeyTables[] = {&gPyraParticleShapeTokenTable,
                                       &gPyraParticleAlphaTestModeTokenTable,
                                       &gPyraParticleZTestModeTokenTable,
                                       &gPyraParticleBlendModeTokenTable,
                                       &gPyraFlexibleTintBlendModeTokenTable,
                                       &gPyraTextureTintBlendModeTokenTable,
                                       &gPyraParticleWaveTypeTokenTable,
                                       &gPyraLightBehaviourWaveTypeTokenTable,
                                       &gPyraLightPostProPluginCameraShakeWaveTypeTokenTable,
                                       &gPyraGeomWaveTypeTokenTable,
                                       &gPyraParticleBehRgbaVarTokenTable,
                                       &gPyraParticleUVOptionTokenTable,
                                       &gPyraLightTypeTokenTable,
                                       &gPyraTextureTintTypeTokenTable,
                                       &gPyraChunkTypeTable,
                                       &gPyraTextParserChunkTable,
                                       &gPyraParticleParserTokenTable,
                                       &gPyraParticleBehWaveTokenTable,
                                       &gPyraGeomParserTokenTable,
                                       &gPyraLightParserTokenTable,
                                       &gPyraPostProParserTokenTable,
                                       &gPyraMemberTypeNameTable};


}  // namespace PyraKeywordDetail

// Chooses by position in kChunkTypeNames. The result is null for 0 to 7, for 16 and 32, and for
// numbers beyond the list, so it has to be tested before use. Kinds 16 and 32 are
// POSTPRO_BEHAVIOUR and GEOM_BEHAVIOUR, whose fields depend on the plug-in; their tables are found
// by name through the two functions further down.
const cPyraTokenTable* PyraChunkTypeTokenTable(std::uint32_t kind) {
    switch (kind) {
        case 8:
            return &gPyraParticleParserDesTokenTable;
        case 9:
            return &gPyraParticleParserBehTokenTable;
        case 10:
            return &gPyraParticleParserMatTokenTable;
        // Ten waveform kinds share one table: 11 to 15 are the particle channels and 26 to 30 the
        // GROPER ones. The kind tells the waveforms apart, while the keywords and offsets are the
        // same for all ten.
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
            return &gPyraParticleParserWaveTokenTable;
        case 17:
            return &gPyraPostProParserDesTokenTable;
        case 18:
            return &gPyraLightBehaviourTokenTable;
        case 19:
            return &gPyraLightParserDesTokenTable;
        // Kinds 20 to 25 use tables that belong to the groper keywords and are only referred to
        // here, in the order of the names: GROPER, pass, UV, bind group, binding, state.
        case 20:
            return &gGroperTokenTable;
        case 21:
            return &gGroperPassTokenTable;
        case 22:
            return &gGroperUVTokenTable;
        case 23:
            return &gGroperBindGroupTokenTable;
        case 24:
            return &gGroperBindingTokenTable;
        case 25:
            return &gGroperStateTokenTable;
        case 31:
            return &gPyraGeomParserDesTokenTable;
        default:
            return nullptr;
    }
}

// Serves chunk kind 32, where the kind alone does not settle the layout. Null means that no name
// was given or that it is not one of the five geometry plug-ins.
const cPyraTokenTable* PyraGeomPluginTokenTable(const char* plugin) {
    return PyraKeywordDetail::PluginTable(PyraKeywordDetail::kGeomPluginTables, plugin);
}

// The same search over the nine post-processing plug-ins, for chunk kind 16. The two sets are kept
// apart, so asking here for a geometry name such as Sphere gives null.
const cPyraTokenTable* PyraPostProPluginTokenTable(const char* plugin) {
    return PyraKeywordDetail::PluginTable(PyraKeywordDetail::kPostProPluginTables, plugin);
}

// Passes the array itself to Counted and no separate length, so a table added to kKeyTables needs
// no number changed here.
cKeyStringTable* const* PyraKeyStringTables(std::uint32_t* count) {
    return PyraTokenBuild::Counted(PyraKeywordDetail::kKeyTables, count);
}

// Gives the member tables together with their names and record sizes, so a caller can go through
// them all without knowing the single tables. The rows are constant, unlike the key string tables
// handed out above.
const sPyraNamedTokenTable* PyraTokenTables(std::uint32_t* count) {
    return PyraTokenBuild::Counted(PyraKeywordDetail::kAllTables, count);
}
