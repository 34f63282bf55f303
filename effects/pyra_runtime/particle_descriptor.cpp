/*
 * Fills in the values that loaded descriptors do not carry ready-made. DescriptorBuild drives the
 * work: it has MaterialBuild settle the mesh and frame counts and register the material, takes the
 * descriptor flags from that result, then runs BehaviourBuild over the linked behaviours for
 * colour ranges, packed colour steps and a radius. BehaviourLerp mixes two keyframes field by
 * field through the member-pointer tables and ends in the same BehaviourBuild, so a blended
 * behaviour gets its derived values the same way as a loaded one. Results are written back into
 * the records through their Set accessors.
 */
#include "effects/pyra_runtime/particle_descriptor.h"

#include <algorithm>
#include <cmath>

#include "effects/pyra_runtime/particle_render.h"
#include "foundation/maths/colour8.h"
#include "foundation/memory/pyra_small_alloc.h"

namespace Pyra {

using Bin::cParticleBehaviour;

namespace {

// Channel 0 is the lowest byte of the word, so for 0x40302010 channel 1 is 0x20.
[[nodiscard]] std::uint32_t Channel(std::uint32_t rgba, int i) {
    return (rgba >> (8 * i)) & 0xFFu;
}

// The comparison also sends a NaN sum to 0, since NaN > 0 is false.
[[nodiscard]] float Length(const cVector& v) {
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    return l2 > 0.0f ? std::sqrt(l2) : 0.0f;
}

// Fields a keyframe blend interpolates.
constexpr Bin::Vec cParticleBehaviour::*kBlendVectors[] = {
    &cParticleBehaviour::mAccBase,
    &cParticleBehaviour::mAccVariance,
    &cParticleBehaviour::mAxisBase,
    &cParticleBehaviour::mOffsetRotXYZBase,
    &cParticleBehaviour::mOffsetRotXYZVariance,
    &cParticleBehaviour::mOffsetRotXYZVelBase,
    &cParticleBehaviour::mOffsetRotXYZVelVariance,
    &cParticleBehaviour::mOffsetRotXYZAccBase,
    &cParticleBehaviour::mOffsetRotXYZAccVariance,
    &cParticleBehaviour::mRotXYZBase,
    &cParticleBehaviour::mRotXYZVariance,
    &cParticleBehaviour::mRotXYZVelBase,
    &cParticleBehaviour::mRotXYZVelVariance,
    &cParticleBehaviour::mRotXYZAccBase,
    &cParticleBehaviour::mRotXYZAccVariance,
    &cParticleBehaviour::mPivotPoint,
    &cParticleBehaviour::mPosBase,
    &cParticleBehaviour::mPosVariance,
    &cParticleBehaviour::mRingRadius,
    &cParticleBehaviour::mSizeXYZBase,
    &cParticleBehaviour::mSizeXYZVariance,
    &cParticleBehaviour::mSizeXYZVelBase,
    &cParticleBehaviour::mSizeXYZVelVariance,
    &cParticleBehaviour::mSizeXYZAccBase,
    &cParticleBehaviour::mSizeXYZAccVariance,
    &cParticleBehaviour::mVelBase,
    &cParticleBehaviour::mVelVariance,
};
// BehaviourLerp puts each of these through Mix. A float that belongs to a keyframe but is missing
// here would keep whatever the output behaviour held before.
constexpr Bin::BeF32 cParticleBehaviour::*kBlendFloats[] = {
    &cParticleBehaviour::mAlphaFadeIn,
    &cParticleBehaviour::mAlphaFadeOut,
    &cParticleBehaviour::mCellSize,
    &cParticleBehaviour::mDragFactor,
    &cParticleBehaviour::mMass,
    &cParticleBehaviour::mSizeBase,
    &cParticleBehaviour::mSizeVariance,
    &cParticleBehaviour::mSizeVelBase,
    &cParticleBehaviour::mSizeVelVariance,
    &cParticleBehaviour::mSizeAccBase,
    &cParticleBehaviour::mSizeAccVariance,
    &cParticleBehaviour::mEmissionRateBase,
    &cParticleBehaviour::mEmissionRateVariance,
    &cParticleBehaviour::mLifeBase,
    &cParticleBehaviour::mLifeVariance,
    &cParticleBehaviour::mScale,
    &cParticleBehaviour::mEndOnAlphaFade,
    &cParticleBehaviour::mEndOnScale,
    &cParticleBehaviour::mEndOnStartAngle,
    &cParticleBehaviour::mEndOnEndAngle,
    &cParticleBehaviour::mTimeScale,
    &cParticleBehaviour::mTimeScaleVariance,
};
// Fields taken whole from the nearer keyframe.
constexpr Bin::BeU32 cParticleBehaviour::*kBlendWords[] = {
    &cParticleBehaviour::mRibbonParticleCount, &cParticleBehaviour::mColourSteps,
    &cParticleBehaviour::mEmissionCountClamp,  &cParticleBehaviour::mFlags,
    &cParticleBehaviour::mRGBAVarianceMode,
};
// Only the link is copied, so a blend duplicates no waveform record.
constexpr Bin::Link cParticleBehaviour::*kBlendLinks[] = {
    &cParticleBehaviour::mpWaveFormX,     &cParticleBehaviour::mpWaveFormY,   &cParticleBehaviour::mpWaveFormZ,
    &cParticleBehaviour::mpWaveFormAlpha, &cParticleBehaviour::mpWaveFormRGB,
};

// t is not clamped: 0 gives a, and a value outside 0 to 1 extrapolates past the two ends.
[[nodiscard]] float Mix(float a, float b, float t) {
    return a + t * (b - a);
}

// Motion and size go through the same extremes builder, both followed up to base life plus life
// variance. Life, flags and mScale must therefore be final before this runs.
void BuildRadius(cParticleBehaviour& b) {
    const float t = b.mLifeBase.Get() + b.mLifeVariance.Get();
    cParticleRadiusBuilder pos;
    pos.Build(Get(b.mPosBase), Get(b.mPosVariance), Get(b.mVelBase), Get(b.mVelVariance), Get(b.mAccBase),
              Get(b.mAccVariance), t);
    const bool xyz = (b.mFlags.Get() & kDoSizeXYZ) != 0;
    // With kDoSizeXYZ the three sizes count as one vector length; without it only the x component
    // is read, and y and z are ignored.
    const auto size = [xyz](const Bin::Vec& v) { return xyz ? Length(Get(v)) : v.x.Get(); };
    cParticleRadiusBuilder s;
    s.Build(size(b.mSizeXYZBase), size(b.mSizeXYZVariance), size(b.mSizeXYZVelBase), size(b.mSizeXYZVelVariance),
            size(b.mSizeXYZAccBase), size(b.mSizeXYZAccVariance), t);
    const cVector lo(pos.mVecMin.x + s.mMin, pos.mVecMin.y + s.mMin, pos.mVecMin.z + s.mMin);
    const cVector hi(pos.mVecMax.x + s.mMax, pos.mVecMax.y + s.mMax, pos.mVecMax.z + s.mMax);
    b.mRadius.Set(b.mScale.Get() * std::max(Length(lo), Length(hi)));
}

}  // namespace

::cParticleWaveForm NativeWaveForm(const Bin::cParticleWaveForm& w) {
    // The values are matched by position, so this order has to follow the member order of the
    // native struct.
    return ::cParticleWaveForm{w.mID.Get(),           w.mType.Get(),          w.mBase.Get(),
                               w.mPhase.Get(),        w.mFreq.Get(),          w.mAmp.Get(),
                               w.mClampMin.Get(),     w.mClampMax.Get(),      w.mBaseVariance.Get(),
                               w.mPhaseVariance.Get(), w.mFreqVariance.Get(), w.mAmpVariance.Get(),
                               w.mClampMinVariance.Get(), w.mClampMaxVariance.Get()};
}

bool WaveForm(const Bin::Link& link, ::cParticleWaveForm& out) {
    const auto* w = Follow<const Bin::cParticleWaveForm>(link);
    if (w == nullptr) {
        // out is left untouched here, so a caller must test the result before reading it.
        return false;
    }
    out = NativeWaveForm(*w);
    return true;
}

void cParticleRadiusBuilder::Build(float base, float variance, float velBase, float velVariance, float accBase,
                                   float accVariance, float t) {
    // Each pair holds the two ends of a range. The variance may be negative, which is why the
    // smaller and larger ends are found by comparison rather than assumed.
    const float p[2] = {base, base + variance};
    const float v[2] = {velBase, velBase + velVariance};
    const float a[2] = {accBase, accBase + accVariance};
    mMin = std::min(p[0], p[1]);
    mMax = std::max(p[0], p[1]);
    const auto include = [this](float x) {
        mMin = std::min(mMin, x);
        mMax = std::max(mMax, x);
    };
    // The eight mixes of ends evaluated at time t; together with the two starting values above
    // they cover both ends of the time span.
    for (const float pp : p) {
        for (const float vv : v) {
            for (const float aa : a) {
                include(pp + vv * t + aa * t * t);
            }
        }
    }
    for (const float aa : a) {
        for (const float vv : v) {
            // Zero acceleration would divide by zero and has no turning point; with zero velocity
            // the turning point is at time 0, which the starting values already cover.
            if (aa == 0.0f || vv == 0.0f) {
                continue;
            }
            // The slope v + 2at is zero here. With p = 0, v = 10, a = -5 and t = 2 the path starts
            // and ends at 0, but it turns at 1 with value 5, which the end points alone would
            // miss.
            const float turn = -vv / (2.0f * aa);
            if (turn > 0.0f && turn < t) {
                include(p[0] + vv * turn + aa * turn * turn);
                include(p[1] + vv * turn + aa * turn * turn);
            }
        }
    }
}

void cParticleRadiusBuilder::Build(const cVector& base, const cVector& variance, const cVector& velBase,
                                   const cVector& velVariance, const cVector& accBase, const cVector& accVariance,
                                   float t) {
    // The scalar overload reuses mMin and mMax for each axis, so they are copied out before the
    // next call. Afterwards those two members hold the z axis only.
    float lo[3];
    float hi[3];
    const float cVector::*axes[3] = {&cVector::x, &cVector::y, &cVector::z};
    for (int i = 0; i < 3; ++i) {
        const float cVector::*c = axes[i];
        Build(base.*c, variance.*c, velBase.*c, velVariance.*c, accBase.*c, accVariance.*c, t);
        lo[i] = mMin;
        hi[i] = mMax;
    }
    mVecMin = cVector(lo[0], lo[1], lo[2]);
    mVecMax = cVector(hi[0], hi[1], hi[2]);
}

void BehaviourBuild(cParticleBehaviour& b) {
    const std::uint32_t c0 = b.mRGBA0.Get();
    const std::uint32_t c1 = b.mRGBA1.Get();
    float diff[4];
    std::uint32_t base = 0;
    std::uint32_t range = 0;
    for (int i = 0; i < 4; ++i) {
        // The difference keeps its sign, while base and range are the unsigned low end and width.
        // A channel of 200 in mRGBA0 and 50 in mRGBA1 gives difference -150, base 50 and range
        // 150.
        diff[i] = static_cast<float>(Channel(c1, i)) - static_cast<float>(Channel(c0, i));
        const std::uint32_t lo = std::min(Channel(c0, i), Channel(c1, i));
        const std::uint32_t hi = std::max(Channel(c0, i), Channel(c1, i));
        base |= lo << (8 * i);
        range |= (hi - lo) << (8 * i);
    }
    b.mRGBADiff.Set(diff[0], diff[1], diff[2], diff[3]);
    b.mRGBABase.Set(base);
    b.mRGBAVar.Set(range);

    std::uint32_t steps = 0;
    // Enabled steps are packed to the front in their original order. With only steps 0 and 2
    // switched on, they land in entries 0 and 1 and the count is 2; entries past the count are not
    // cleared.
    for (std::uint32_t k = 0; k < 4; ++k) {
        if ((b.mFlags.Get() & (kDoColourStep0 << k)) != 0) {
            b.mColourStepRGBA[steps].Set(b.mColour[k].Get());
            b.mRGBATime[steps].Set(b.mColourTime[k].Get());
            ++steps;
        }
    }
    b.mColourSteps.Set(steps);
    BuildRadius(b);
}

// Fields that are in no table and not named below, such as mpNext, keep the value out already had,
// so a blend does not relink the scratch behaviour.
void BehaviourLerp(cParticleBehaviour& out, const cParticleBehaviour& a, const cParticleBehaviour& b, float t) {
    for (const auto field : kBlendVectors) {
        const Bin::Vec& va = a.*field;
        const Bin::Vec& vb = b.*field;
        Bin::Vec& vo = out.*field;
        vo.x.Set(Mix(va.x.Get(), vb.x.Get(), t));
        vo.y.Set(Mix(va.y.Get(), vb.y.Get(), t));
        vo.z.Set(Mix(va.z.Get(), vb.z.Get(), t));
    }
    for (const auto field : kBlendFloats) {
        (out.*field).Set(Mix((a.*field).Get(), (b.*field).Get(), t));
    }
    for (int k = 0; k < 4; ++k) {
        out.mColourTime[k].Set(Mix(a.mColourTime[k].Get(), b.mColourTime[k].Get(), t));
        // A colour word packs four channels, so it is blended as a colour; mixing it as one number
        // would carry between neighbouring channels.
        out.mColour[k].Set(cColour8::Lerp(cColour8(a.mColour[k].Get()), cColour8(b.mColour[k].Get()), t).m_RGBA);
    }
    for (Bin::BeU32 cParticleBehaviour::*field :
         {&cParticleBehaviour::mRGBA0, &cParticleBehaviour::mRGBA1, &cParticleBehaviour::mRGBAVar}) {
        (out.*field).Set(cColour8::Lerp(cColour8((a.*field).Get()), cColour8((b.*field).Get()), t).m_RGBA);
    }
    // These fields cannot be mixed, so they switch at the midpoint: t = 0.49 takes a, and 0.5
    // already takes b.
    const cParticleBehaviour& nearer = t < 0.5f ? a : b;
    for (const auto field : kBlendWords) {
        (out.*field).Set((nearer.*field).Get());
    }
    for (const auto field : kBlendLinks) {
        (out.*field).Set((nearer.*field).Get());
    }
    // This has to come last, because it derives from the flags, colours, step times, life and
    // motion written above.
    BehaviourBuild(out);
}

void MaterialInit(Bin::cParticleMaterial& m) {
    // Overwrites every link without freeing what it pointed to, so a material that owns names
    // needs MaterialDeInit first.
    m = Bin::cParticleMaterial{};
    m.mXFrames = 1;
    m.mYFrames = 1;
    m.mFlags.Set(0x14);  // alpha test, depth test
    m.mFPS = 15;
    m.mAlphaTestMode = 6;  // greater
    m.mBlendMode = 1;      // source alpha
    m.mZTestMode = 2;      // greater or equal
    m.mRibbonStretch.Set(1.0f);
    m.mDistortionFactor.Set(0.9f);
    for (Bin::BeF32& interval : m.mMeshIntervals) {
        interval.Set(1.0f);
    }
}

void MaterialDeInit(Bin::cParticleMaterial& m) {
    // The text must have come from PyraSmallAlloc. The link is zeroed afterwards so that it does
    // not go on pointing at freed memory.
    const auto release = [](Bin::Link& name) {
        if (void* const text = Follow<void>(name)) {
            PyraSmallAlloc::DeAlloc(text);
        }
        name.Set(0);
    };
    for (Bin::Link* name : {&m.mpTextureName, &m.mpLayerGroupName, &m.mpNormalMapName, &m.mpMeshName}) {
        release(*name);
    }
    for (Bin::Link& name : m.mpMeshNames) {
        release(name);
    }
}

void MaterialBuild(Bin::cParticleMaterial& m) {
    std::uint32_t meshes = 0;
    for (std::uint32_t i = 0; i < Bin::kMaxMeshes; ++i) {
        meshes += (m.mFlags.Get() & (kMaterialDoMesh0 << i)) != 0 ? 1 : 0;
    }
    m.mMeshCount.Set(meshes);
    // The weights become running sums, so each mesh owns the stretch up to its interval.
    // Percentages 1 and 3 total 4 and give 0.25 and 1.0; they need not add up to 100.
    if (meshes > 1) {
        float total = 0.0f;
        for (std::uint32_t i = 0; i < meshes; ++i) {
            total += static_cast<float>(m.mMeshPercentages[i].Get());
        }
        // Avoids dividing by zero when the weights total nothing; intervals made from all-zero
        // weights then stay 0.
        if (total == 0.0f) {
            total = 1.0f;
        }
        float sum = 0.0f;
        for (std::uint32_t i = 0; i < meshes; ++i) {
            sum += static_cast<float>(m.mMeshPercentages[i].Get()) / total;
            m.mMeshIntervals[i].Set(sum);
        }
    } else {
        m.mMeshIntervals[0].Set(1.0f);
    }
    const std::int32_t frames = static_cast<std::int32_t>(m.mXFrames) * m.mYFrames;
    // A grid of 4 by 2 gives 8 frames; a zero in either direction still counts as one frame.
    m.mFrameCount.Set(frames == 0 ? 1 : frames);
    if ((m.mFlags.Get() & Bin::kMaterialMultiFrame) == 0) {
        // The cleared bit is stored in the record, so setting the multi-frame flag later does not
        // bring blending back by itself.
        m.mFlags.Set(m.mFlags.Get() & ~kMaterialInterFrameBlend);
    }
    // Registration follows the counts, intervals and flags, so the renderer is handed a material
    // with its derived values in place.
    cParticleRenderMaterial::Register(m);
}

void DescriptorBuild(Bin::cParticleDescriptor& d) {
    std::uint32_t flags = d.mFlags.Get();
    const std::uint32_t shape = d.mShape.Get();
    // The flag is set or cleared from the shape alone, whatever value the loaded record had.
    flags = shape == kRibbonQuad || shape == kRibbonTilt || shape == kRibbonAxis ? flags | kRibbon : flags & ~kRibbon;
    auto* const material = Follow<Bin::cParticleMaterial>(d.mpMaterial);
    if (material != nullptr) {
        MaterialBuild(*material);
    }
    // Reads the count MaterialBuild has just written, so it must stay after that call. A mesh
    // shape with no material or no enabled mesh loses kMesh.
    const bool meshes = material != nullptr && material->mMeshCount.Get() != 0;
    flags = meshes && (shape == kMeshShape || shape == kMeshSprites) ? flags | kMesh : flags & ~kMesh;
    d.mFlags.Set(flags);
    std::int32_t count = 0;
    for (auto* b = Follow<cParticleBehaviour>(d.mpBehaviours); b != nullptr;
         b = Follow<cParticleBehaviour>(b->mpNext)) {
        BehaviourBuild(*b);
        ++count;
    }
    d.mBehaviourCount.Set(count);
    // The scratch behaviour is built as well but adds nothing to the count.
    if (auto* temp = Follow<cParticleBehaviour>(d.mpBehaviourTemp)) {
        BehaviourBuild(*temp);
    }
}

// Undoes only the registration; derived values and flags stay in the records. Without a material
// there is nothing to do.
void DescriptorUnBuild(Bin::cParticleDescriptor& d) {
    if (auto* const material = Follow<Bin::cParticleMaterial>(d.mpMaterial)) {
        cParticleRenderMaterial::UnRegister(*material);
    }
}

}  // namespace Pyra
