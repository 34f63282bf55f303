/*
 * Runs the emitters of the particle system and works out what a particle looks like at a given
 * time. The manager keeps a fixed pool of emitters on a free and a used list; each update decides
 * whether an emitter is generating and inserts births into 32-slot buckets. A bucket stores little
 * more than birth time and placement, so ParticleBuild recomputes position, size, colour and frame
 * from the seed, the birth record and the current time. Sub-emitters follow a particle of an
 * ancestor emitter by rebuilding that particle the same way. The order of random draws is
 * therefore part of the data's meaning: adding, dropping or moving one changes every later value.
 */
#include "effects/pyra_runtime/particle_emitter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <new>

#include "effects/pyra_runtime/particle_bucket.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/particle_seeds.h"
#include "foundation/maths/colour8.h"
#include "foundation/maths/float_convert.h"
#include "platform/os/os_address_space.h"

cParticleEmitterManager cParticleEmitterManager::mSingleton;

namespace {

using Pyra::Follow;
using Pyra::Get;
using Pyra::Bin::cParticleBehaviour;
using Pyra::Bin::cParticleDescriptor;

[[nodiscard]] float Seconds(const cTime& t) {
    return static_cast<float>(t.mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

// There are three ticks to a millisecond and the remainder is cut off, so 3001 ticks give 1000.
[[nodiscard]] std::int32_t Milliseconds(const cTime& t) {
    return t.mTicks / 3;
}

// The acceleration term has no factor of one half: with t = 3 and t2 = 9, an acceleration of 2
// adds 18.
[[nodiscard]] cVector Mad(const cVector& p, float t, const cVector& v, float t2, const cVector& a) {
    return cVector(p.x + t * v.x + t2 * a.x, p.y + t * v.y + t2 * a.y, p.z + t * v.z + t2 * a.z);
}

// A value drawn as three base/variance pairs (start, rate, acceleration) and taken at time t.
using MotionPairs = std::array<const Pyra::Bin::Vec cParticleBehaviour::*, 6>;
constexpr MotionPairs kOffsetRotMotion = {
    &cParticleBehaviour::mOffsetRotXYZBase,    &cParticleBehaviour::mOffsetRotXYZVariance,
    &cParticleBehaviour::mOffsetRotXYZVelBase, &cParticleBehaviour::mOffsetRotXYZVelVariance,
    &cParticleBehaviour::mOffsetRotXYZAccBase, &cParticleBehaviour::mOffsetRotXYZAccVariance};
constexpr MotionPairs kRotMotion = {&cParticleBehaviour::mRotXYZBase,    &cParticleBehaviour::mRotXYZVariance,
                                    &cParticleBehaviour::mRotXYZVelBase, &cParticleBehaviour::mRotXYZVelVariance,
                                    &cParticleBehaviour::mRotXYZAccBase, &cParticleBehaviour::mRotXYZAccVariance};
constexpr MotionPairs kSizeMotion = {&cParticleBehaviour::mSizeXYZBase,    &cParticleBehaviour::mSizeXYZVariance,
                                     &cParticleBehaviour::mSizeXYZVelBase, &cParticleBehaviour::mSizeXYZVelVariance,
                                     &cParticleBehaviour::mSizeXYZAccBase, &cParticleBehaviour::mSizeXYZAccVariance};

// All three axes: nine draws.
template <class Seed>
[[nodiscard, gnu::always_inline]] inline cVector DrawnMotion(Seed& seed, const cParticleBehaviour& b, const MotionPairs& pairs, float t) {
    // Drawn in the order start, rate, acceleration, each a full vector. Picking this overload or
    // the one-axis one changes how many draws are used up, and so shifts the later ones.
    cVector v[3];
    for (int i = 0; i < 3; ++i) {
        seed.Build(v[i], Get(b.*pairs[2 * i]), Get(b.*pairs[2 * i + 1]));
    }
    return Mad(v[0], t, v[1], t * t, v[2]);
}

// One axis: three draws.
template <class Seed>
[[nodiscard, gnu::always_inline]] inline float DrawnMotion(Seed& seed, const cParticleBehaviour& b, const MotionPairs& pairs,
                                Pyra::Bin::BeF32 Pyra::Bin::Vec::*axis, float t) {
    float v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = seed.Build((b.*pairs[2 * i].*axis).Get(), (b.*pairs[2 * i + 1].*axis).Get());
    }
    return v[0] + t * v[1] + t * t * v[2];
}

// Alpha is the top byte. The value is cut to an integer and masked, not clamped, so callers have
// to keep it within 0 to 255: 256 would become 0.
[[nodiscard]] std::uint32_t WithAlpha(std::uint32_t rgba, float alpha) {
    return (rgba & 0x00FFFFFFu) | ((static_cast<std::uint32_t>(TruncateToInt32(alpha)) & 0xFFu) << 24);
}

// Index 0 or below gives the first behaviour, and an index past the end gives null.
[[nodiscard]] cParticleBehaviour* Keyframe(const cParticleDescriptor& d, std::int32_t i) {
    auto* b = Follow<cParticleBehaviour>(d.mpBehaviours);
    for (; b != nullptr && i > 0; --i) {
        b = Follow<cParticleBehaviour>(b->mpNext);
    }
    return b;
}

// Writes to the descriptor, not the emitter, so each emitter using this descriptor sees the
// change.
void SetCurrent(cParticleDescriptor& d, const cParticleBehaviour* b) {
    d.mpBehaviour.Set(static_cast<std::int32_t>(Host::AddressSpace::ToConsole(b)));
}

// The locator's matrix, or none.
[[nodiscard]] cMatrix LocatorMatrix(const cPyraBindings* bindings) {
    // Without a locator the result is the identity, which puts the emission at the origin.
    if (bindings != nullptr && bindings->mpLocator != nullptr) {
        return bindings->mpLocator->GetMat();
    }
    cMatrix m;
    m.BuildIdentity();
    return m;
}

// Drops scale as well as rotation, since all three axes come from the identity.
void KeepTranslationOnly(cMatrix& m) {
    const cVector at = m.wa;
    m.BuildIdentity();
    m.wa = at;
    m.wa.w = 1.0f;
}

}  // namespace

namespace Pyra {
// Looks at parents, grandparents and so on, but not at d itself. The limit of 64 levels ends the
// walk if the parent links form a loop.
bool IsChildOf(const cParticleDescriptor& d, const cParticleDescriptor* ancestor) {
    int depth = 0;
    for (const auto* p = Follow<const cParticleDescriptor>(d.mpParent); p != nullptr && depth < 64;
         p = Follow<const cParticleDescriptor>(p->mpParent), ++depth) {
        if (p == ancestor) {
            return true;
        }
    }
    return false;
}
}  // namespace Pyra

cParticleBehaviour* cParticleEmitter::Behaviour() const {
    return mpDescriptor != nullptr ? Follow<cParticleBehaviour>(mpDescriptor->mpBehaviour) : nullptr;
}

// Forgets mpBucket and mpNext without releasing anything, so buckets must be freed and the emitter
// unlinked beforehand, as UnRegister does. The parent seed, nucleus and time are not reset:
// SubEmitterCreate fills in the first two and Update sets the time before a sub-emitter generates.
void cParticleEmitter::Reset() {
    mForce = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mEmissionCount = 0;
    mFlags = 0;
    mNextEmissionTime = 0;
    mpDescriptor = nullptr;
    mpBindings = nullptr;
    mpBucket = nullptr;
    mpNext = nullptr;
    mBucketsUsed = 0;
    mpPrevRemovedBucket = nullptr;
    mEmitterSeed.Init();
    mUpdateLastTime = cTime{0};
    mLastTime = cTime{0};
    mSeedTimeBase = cTime{0};
    mSeedTimeSet = false;
    mParentVel = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mParentBaseMatrix.BuildIdentity();
}

void cParticleEmitter::ForceUpdate(const cParticleDescriptor& descriptor) {
    const auto* b = Follow<const cParticleBehaviour>(descriptor.mpBehaviour);
    const float mass = b != nullptr ? b->mMass.Get() : 0.0f;
    // A zero mass skips the walk over the force list. Otherwise mass multiplies the sum: a mass of
    // 2 under (0, -5, 0) gives (0, -10, 0).
    if (mass == 0.0f) {
        mForce = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const cVector sum = cPyraForceManager::mSingleton.Sum();
    mForce = cVector(sum.x * mass, sum.y * mass, sum.z * mass);
}

// Rebuilds the particle this sub-emitter hangs from, as it is at the given time; false means it
// has no parent or that particle is not alive then. It leaves the parent's force in mForce and the
// given time in msNow, so code that needs this emitter's own force must call ForceUpdate again, as
// Update does.
bool cParticleEmitter::ParentBuild(sParticle& parent, const cTime& time) {
    const auto* d = Follow<const cParticleDescriptor>(mpDescriptor->mpParent);
    if (d == nullptr) {
        return false;
    }
    ForceUpdate(*d);
    msNow = time;
    return ParticleBuild(parent, mParentBaseMatrix, mParentRandomSeed, mParentEmitterNucleus, *d, false) != 0;
}

std::uint32_t cParticleEmitter::Update(const cTime& now) {
    if (mpDescriptor == nullptr) {
        return 0;
    }
    // The first update fixes the time base, and it then holds until Reset.
    if (!mSeedTimeSet) {
        mSeedTimeBase = now;
        mSeedTimeSet = true;
    }
    if ((mFlags & kSubEmitter) != 0) {
        const auto* parent = Follow<const cParticleDescriptor>(mpDescriptor->mpParent);
        const std::uint32_t pf = parent != nullptr ? parent->mFlags.Get() : 0u;
        // With dynamic placement the parent particle keeps the matrix captured at its birth.
        // Without it the particle moves with the locator, so the base is read again at every
        // update.
        if ((pf & Pyra::kDynamicPlacement) == 0) {
            mParentBaseMatrix = LocatorMatrix(mpBindings);
            if ((pf & Pyra::kDoIgnoreRot) != 0) {
                KeepTranslationOnly(mParentBaseMatrix);
            }
        }
        sParticle p{};
        if (ParentBuild(p, now)) {
            mParentVel = cVector(0.0f, 0.0f, 0.0f, 0.0f);
            mParentTime = now;
        } else {
            // The parent particle has died. An open ribbon has its last point released so that it
            // can age, and the result becomes the number of slots still active, which is 0 once
            // none are left.
            if ((mFlags & kGenerating) != 0 && (mpDescriptor->mFlags.Get() & Pyra::kRibbon) != 0) {
                ReleaseLastRibbonPoint(now);
            }
            mFlags &= ~kGenerating;
            return GetParticleCount();
        }
    }
    ForceUpdate(*mpDescriptor);
    if ((mFlags & kActive) != 0 && (mFlags & kVisible) != 0) {
        Generate(now);
    } else {
        mFlags &= ~kGenerating;
    }
    // Set after Generate, because IsGenerating needs the time of the previous update next to the
    // current one.
    mUpdateLastTime = now;
    return 1;
}

void cParticleEmitter::Generate(const cTime& now) {
    const cParticleBehaviour* b = Behaviour();
    if (b == nullptr) {
        return;
    }
    // Draws come from a copy, so the rate, pause and life repeat from update to update until an
    // emission steps mEmitterSeed. The rate must stay the first draw, as IsGenerating goes on from
    // the same copy.
    cParticleRandomSeed local = mEmitterSeed;
    const float rate = std::max(0.1f, local.Build(b->mEmissionRateBase.Get(), b->mEmissionRateVariance.Get()));
    // Milliseconds between births: a rate of 50 gives 20. The floor of 0.1 above keeps this at
    // 10000 or less and rules out division by zero.
    const float interval = 1000.0f / rate;
    const std::int32_t nowMs = Milliseconds(now);
    if (!IsGenerating(local, mUpdateLastTime, now)) {
        if ((mFlags & kGenerating) != 0 && (mpDescriptor->mFlags.Get() & Pyra::kRibbon) != 0) {
            ReleaseLastRibbonPoint(now);
        }
        mFlags &= ~kGenerating;
        mEmissionCount = 0;
        // Keeping the next emission at the present means that no backlog builds up while idle.
        // Clearing the count gives the next run its full allowance.
        mNextEmissionTime = nowMs;
        return;
    }
    Blend();
    // Blend may have switched the current behaviour, so it is read again. The interval keeps the
    // value drawn before the blend.
    b = Behaviour();
    if (b == nullptr) {
        return;
    }
    if ((b->mFlags.Get() & Pyra::kDoBurst) != 0) {
        // A burst fires once per run, when kGenerating is not yet set. With a clamp of 10, a
        // variance draw of 4 and nothing emitted so far, 14 particles are born, all at the current
        // time.
        if ((mFlags & kGenerating) == 0) {
            std::int64_t count = static_cast<std::int64_t>(b->mEmissionCountClamp.Get()) +
                                 local.DrawScaled(static_cast<std::int32_t>(b->mEmissionCountClampVariance.Get())) -
                                 mEmissionCount;
            // A burst larger than every bucket together would only overwrite itself; a count from the file
            // must not hold the frame up.
            count = std::min<std::int64_t>(count, cParticleBucketManager::mSingleton.Capacity());
            for (std::int64_t i = 0; i < count; ++i) {
                Emit(mEmitterSeed, now);
            }
            mFlags |= kGenerating;
        }
        mNextEmissionTime = nowMs;
        return;
    }
    // On the first update of a run, emission starts one longest lifetime in the past, so the
    // effect appears already filled. A life of 2 s with a variance of 0.5 s starts 2500 ms back.
    if ((mpDescriptor->mFlags.Get() & Pyra::kDoPreform) != 0 && (mFlags & kGenerating) == 0) {
        // Held where its emission times (three ticks a millisecond) stay in range, whatever life the file gives.
        const std::int64_t back =
            static_cast<std::int64_t>(nowMs) - TruncateToInt32(1000.0f * (b->mLifeBase.Get() + b->mLifeVariance.Get()));
        mNextEmissionTime = static_cast<std::int32_t>(std::clamp<std::int64_t>(back, INT32_MIN / 3, nowMs));
    }
    const std::int32_t start = mNextEmissionTime;
    std::int64_t budget = kEmissionBudget;
    // A clamp limits the whole run, not one update: with clamp 20, a draw of 5 and 22 already
    // emitted, 3 remain. A zero clamp means no such limit, only the fixed budget per update.
    if (b->mEmissionCountClamp.Get() != 0) {
        budget = static_cast<std::int64_t>(b->mEmissionCountClamp.Get()) +
                 local.DrawScaled(static_cast<std::int32_t>(b->mEmissionCountClampVariance.Get())) - mEmissionCount;
        // As for a burst: more than every bucket together only overwrites itself, and a clamp from the file
        // must not hold the frame up.
        budget = std::min<std::int64_t>(budget, cParticleBucketManager::mSingleton.Capacity());
    }
    if (budget > 0) {
        float sum = 0.0f;
        while (mNextEmissionTime < nowMs && budget > 0) {
            Emit(mEmitterSeed, cTime(mNextEmissionTime * 3));
            sum += interval;
            // Worked out from the start and the running sum, so rounding does not pile up inside
            // the loop. At 150 a second the interval is 6.67 ms and the second step lands on 13;
            // adding a truncated 6 twice would give 12. Intervals under a millisecond can leave
            // the time unchanged for several births, which is why the budget must also end the
            // loop.
            mNextEmissionTime = start + TruncateToInt32(sum);
            --budget;
        }
        if (budget == 0) {
            mNextEmissionTime = nowMs;  // the backlog is dropped
        }
    }
    mFlags |= kGenerating;
}

bool cParticleEmitter::IsGenerating(cParticleRandomSeed& seed, const cTime& previous, const cTime& now) {
    const cParticleTrigger* trigger = mpBindings != nullptr ? mpBindings->mpTrigger : nullptr;
    // Nothing is emitted without a trigger, or while both its flag and its time are zero.
    if ((mFlags & kActive) == 0 || mpDescriptor == nullptr || trigger == nullptr ||
        (trigger->mFlag == 0 && trigger->mTime.mTicks == 0)) {
        return false;
    }
    const cParticleDescriptor& d = *mpDescriptor;
    // Pause and life are drawn before any branch, so the repeat draw is in the same place in the
    // sequence whichever settings are used.
    const float pause = seed.Build(d.mPauseTime.Get(), d.mPauseTimeVariance.Get());
    const float life = seed.Build(d.mEmitterLifeBase.Get(), d.mEmitterLifeVariance.Get());
    const float p = Seconds(previous - trigger->mTimeStart) - pause;
    const float q = Seconds(now - trigger->mTimeStart) - pause;
    // Emission waits until the previous update, too, lies beyond the pause.
    if (p < 0.0f) {
        return false;
    }
    if ((d.mFlags.Get() & Pyra::kDoRepeat) != 0) {
        if (trigger->mFlag == 0) {
            return false;
        }
        const float repeat = seed.Build(d.mRepeatTime.Get(), d.mRepeatTimeVariance.Get());
        if (mLastTime.mTicks == 0) {
            mLastTime = cTime(TruncateToInt32(static_cast<float>(cTime::kTicksPerSecond) * pause));
        }
        // mLastTime marks the start of the current cycle. With a repeat of 5 s and a life of 2 s,
        // emission runs for the first 2 s, rests, and starts again on the first update more than 5
        // s after the mark.
        if (Seconds(now - mLastTime) > repeat) {
            mLastTime = now;
            return true;
        }
        return Seconds(previous - mLastTime) < life;
    }
    // An endless emitter ignores its drawn life and runs for as long as the trigger flag is set.
    if (d.mEmitterLifeInfiniteFlag.Get() != 0) {
        return trigger->mFlag != 0;
    }
    return (p >= 0.0f && p <= life) || (p <= 0.0f && q >= 0.0f);
}

cParticleBucket* cParticleEmitter::TakeBucket(const cTime& time) {
    cParticleBucketManager& buckets = cParticleBucketManager::mSingleton;
    cParticleBucket* const bucket = buckets.BucketAlloc(mpDescriptor->mLodGroup.Get(), time);
    if (bucket == nullptr) {
        return nullptr;
    }
    const std::uint32_t flags = mpDescriptor->mFlags.Get();
    // Dynamic placement needs storage per slot for where each particle was born. A position is
    // enough for sprite, tilt and axis shapes unless matrices are asked for; other shapes take a
    // full matrix. Without the flag neither is attached and the locator's matrix is used instead.
    if ((flags & Pyra::kDynamicPlacement) != 0) {
        const std::uint32_t shape = mpDescriptor->mShape.Get();
        const bool vectors = (shape == Pyra::kSprite || shape == Pyra::kTilt || shape == Pyra::kAxis) &&
                             (flags & Pyra::kDoUseMatrices) == 0;
        if (vectors) {
            bucket->mpVectors = buckets.VectorBucketAlloc();
        } else {
            bucket->mpMatrices = buckets.MatrixBucketAlloc();
        }
    }
    return bucket;
}

void cParticleEmitter::Emit(cParticleRandomSeed& seed, const cTime& time) {
    // Counted before a slot is found, so a particle that is later dropped still uses up the
    // emission allowance.
    ++mEmissionCount;
    cMatrix m;
    cVector v;
    float dt = 0.0f;
    if ((mFlags & kSubEmitter) != 0) {
        ParentMatrixCurrentBuild(m, time);
        v = mParentVel;
        dt = Seconds(time - mParentTime);
    } else {
        cParticleLocator* const locator = mpBindings != nullptr ? mpBindings->mpLocator : nullptr;
        m = LocatorMatrix(mpBindings);
        v = locator != nullptr ? locator->mVel : cVector(0.0f, 0.0f, 0.0f, 0.0f);
        dt = locator != nullptr ? Seconds(time - locator->GetTime()) : 0.0f;
    }
    // Shifts the placement to where it was at the birth time, which usually differs from the time
    // the locator was sampled. At a speed of 30 units a second, a birth 0.02 s earlier is moved
    // back by 0.6 units.
    m.wa.x += v.x * dt;
    m.wa.y += v.y * dt;
    m.wa.z += v.z * dt;
    m.wa.w = 1.0f;
    // The seed passed in is mEmitterSeed itself, so these steps are what give the next emission
    // and the next bucket different random values.
    for (int i = 0; i < 3; ++i) {
        (void)seed.Step();
    }
    const bool ribbon = (mpDescriptor->mFlags.Get() & Pyra::kRibbon) != 0;
    // A ribbon's first bucket is its oldest, because its buckets are appended below. Once empty it
    // is given back here, so the insertion loop does not put a new point ahead of older ones.
    if (ribbon && mpBucket != nullptr && mpBucket->mActiveBits == 0) {
        cParticleBucketManager::mSingleton.Free(mpBucket);
    }
    for (cParticleBucket* b = mpBucket; b != nullptr; b = b->mpEmitterNext) {
        const std::uint32_t k = b->ParticleInsert(m, time, v);
        // ParticleInsert returns the slot plus one, with 0 for a full bucket.
        if (k != 0) {
            // A ribbon's newest point is held at age zero until the next one arrives. Its birth
            // time is then set to this moment, so it starts ageing from here. For k = 5 the new
            // point is in slot 4 and slot 3 is released.
            if (ribbon && k > 1) {
                b->mReleaseBits |= 1u << (k - 2);
                b->mpParticles[k - 2].mTime = time;
            }
            SpawnSubEmitter(b, k);
            return;
        }
    }
    cParticleBucket* const bucket = TakeBucket(time);
    if (bucket == nullptr) {
        return;  // dropped
    }
    cParticleBucket* last = nullptr;
    // Ribbon buckets go at the tail, so that following the chain gives the points in order of
    // birth. For other shapes order does not matter and the new bucket goes to the front.
    if (ribbon) {
        cParticleBucket** link = &mpBucket;
        while (*link != nullptr) {
            last = *link;
            link = &(*link)->mpEmitterNext;
        }
        *link = bucket;
        bucket->mpEmitterNext = nullptr;
    } else {
        bucket->mpEmitterNext = mpBucket;
        mpBucket = bucket;
    }
    bucket->mpEmitter = this;
    // The bucket's slot seeds follow from its emitter's seed as it stands, not from which bucket the manager
    // had free (that depends on every other effect running).
    bucket->mRandomSeed.mSeed = ParticleSeeds::Spread(mEmitterSeed.mSeed);
    bucket->mActiveBits = 0;
    bucket->mActiveRibbonBits = 0;
    // Deliberately cleared: release marks of the bucket's previous owner must not reach new particles.
    bucket->mReleaseBits = 0;
    const std::uint32_t k = bucket->ParticleInsert(m, time, v);
    // The point before the first one of a new bucket is slot 31 of the bucket ahead of it, which
    // the loop above could not release.
    if (ribbon && last != nullptr) {
        last->mReleaseBits |= 1u << 31;
        last->mpParticles[31].mTime = time;
    }
    SpawnSubEmitter(bucket, k);
}

void cParticleEmitter::ReleaseLastRibbonPoint(const cTime& time) {
    cParticleBucket* last = mpBucket;
    while (last != nullptr && last->mpEmitterNext != nullptr) {
        last = last->mpEmitterNext;
    }
    // The tail bucket holds the newest points. Leaving when no bits are set also keeps n - 1 below
    // from wrapping round.
    if (last == nullptr || last->mActiveRibbonBits == 0) {
        return;
    }
    // Ribbon slots fill upward from 0, so the number of set bits gives the last point: bits 0111
    // count 3 and release slot 2.
    const auto n = static_cast<std::uint32_t>(__builtin_popcount(last->mActiveRibbonBits));
    last->mReleaseBits |= 1u << (n - 1);
    last->mpParticles[n - 1].mTime = time;
}

// Chooses the current behaviour from the instance's scale, read as a position along the behaviour
// list. A scale of 1.25 mixes behaviours 1 and 2 by 0.25, and a whole number uses that behaviour
// directly. With three behaviours, 2.5 uses the last one, as there is none after it to mix with.
void cParticleEmitter::Blend() {
    cParticleDescriptor& d = *mpDescriptor;
    auto* const first = Follow<cParticleBehaviour>(d.mpBehaviours);
    // Starts from the first behaviour, because the link may still point at what another emitter of
    // this descriptor chose.
    SetCurrent(d, first);
    if (mpBindings == nullptr || mpBindings->mpScaler == nullptr) {
        return;
    }
    const float s = mpBindings->mpScaler->mScale;
    const std::int32_t i = TruncateToInt32(s);
    const float f = s - static_cast<float>(i);
    auto* const temp = Follow<cParticleBehaviour>(d.mpBehaviourTemp);
    // Without the scratch record there is nowhere to write a mix, so the first behaviour stays
    // current.
    if (temp == nullptr || i < 0) {
        d.mBlendLast.Set(s);
        return;
    }
    const std::int32_t count = d.mBehaviourCount.Get();
    if (i + 1 < count) {
        if (f == 0.0f) {
            SetCurrent(d, Keyframe(d, i));
        } else {
            // The mix is redone only when the scale differs from the last one seen; otherwise the
            // scratch record is used as it stands.
            if (s != d.mBlendLast.Get()) {
                const cParticleBehaviour* a = Keyframe(d, i);
                const cParticleBehaviour* b = Keyframe(d, i + 1);
                if (a != nullptr && b != nullptr) {
                    Pyra::BehaviourLerp(*temp, *a, *b, f);
                }
            }
            SetCurrent(d, temp);
        }
    } else if (i + 1 == count) {
        SetCurrent(d, Keyframe(d, i));
    }
    d.mBlendLast.Set(s);
}

// Starts one sub-emitter per child descriptor on the particle just born. The slot is one-based
// here, with 0 meaning nothing was inserted. In the timed loop mNextEmissionTime has not moved on
// yet, so the children begin at the particle's own birth time.
void cParticleEmitter::SpawnSubEmitter(cParticleBucket* bucket, std::uint32_t slot) {
    if (slot == 0) {
        return;
    }
    std::uint32_t place = 0;
    for (auto* child = Follow<cParticleDescriptor>(mpDescriptor->mpChild); child != nullptr;
         child = Follow<cParticleDescriptor>(child->mpNext), ++place) {
        cParticleEmitterManager::mSingleton.SubEmitterCreate(child, bucket, slot - 1, mpBindings, mNextEmissionTime,
                                                             place);
    }
}

std::uint32_t cParticleEmitter::GetParticleCount() const {
    std::uint32_t count = 0;
    for (const cParticleBucket* b = mpBucket; b != nullptr; b = b->mpEmitterNext) {
        count += static_cast<std::uint32_t>(__builtin_popcount(b->mActiveBits));
    }
    return count;
}

// Gives the parent particle's pose at the given time, placed in the parent's base matrix. If the
// particle is not alive then, the base matrix alone is used.
void cParticleEmitter::ParentMatrixCurrentBuild(cMatrix& out, const cTime& time) {
    sParticle p{};
    if (!ParentBuild(p, time)) {
        out = mParentBaseMatrix;
        return;
    }
    cMatrix local;
    local.BuildRotate(cVector(p.mRotX, p.mRotY, p.mRotZ));
    local.wa = p.mPos;
    local.wa.w = 1.0f;
    out.Mul(local, mParentBaseMatrix);
}

// Rebuilds one particle from scratch and keeps nothing between calls, so equal inputs give an
// equal particle. Returns 0 without writing out when the particle is not alive or has no
// behaviour. Two clocks run below: te, which drag bends, drives motion and rotation, while a
// drives forces, size, waves and frame rate.
std::uint32_t cParticleEmitter::ParticleBuild(sParticle& out, const cMatrix& m, cParticleRandomSeedHW particleSeed,
                                              const sParticleNucleus& birth, const cParticleDescriptor& d,
                                              bool released) const {
    cParticleSeedJumps seed{particleSeed.mSeed};
    const auto* bp = Follow<const cParticleBehaviour>(d.mpBehaviour);
    if (bp == nullptr) {
        return 0;
    }
    const cParticleBehaviour& b = *bp;
    const std::uint32_t dflags = d.mFlags.Get();
    const std::uint32_t bflags = b.mFlags.Get();
    const std::uint32_t shape = d.mShape.Get();
    const bool ribbon = (dflags & Pyra::kRibbon) != 0;

    // 1-2: age, life, and whether the particle is alive.
    float a = Seconds(msNow - birth.mTime);
    const float life = seed.Build(b.mLifeBase.Get(), b.mLifeVariance.Get());
    float strip = 1.0f;
    if (ribbon) {
        // The shortest gap between births, in seconds. Ribbon points live that much longer, so the
        // tail can shrink away after a point reaches its life.
        const float interval = 1.0f / (b.mEmissionRateBase.Get() + b.mEmissionRateVariance.Get());
        if (a > life + interval || a < 0.0f) {
            return 0;
        }
        if (!released) {
            // The newest segment grows with this fraction. At a combined rate of 10 the gap is 0.1
            // s, so 0.05 s after birth it is 0.5 while the point itself stays at age zero.
            strip = a / interval;
            a = 0.0f;
        }
    } else if (a > life || a < 0.0f) {
        return 0;
    }
    // 3-6: time scale, reversal, flips, drag.
    a *= seed.Build(b.mTimeScale.Get(), b.mTimeScaleVariance.Get());
    const bool reverse = (bflags & Pyra::kDoReverse) != 0;
    if (reverse) {
        a = life - a;
    }
    float tn = a / life;
    // Both bits are drawn whatever the flags say, which keeps the later draws in place. They are
    // packed with the released mark as bits 0, 1 and 2, and leave through mPos1.w.
    const std::uint32_t u = seed.DrawBit();
    const std::uint32_t v = seed.DrawBit();
    const std::uint32_t flips = u | (v << 1) | (released ? 4u : 0u);
    float te = a;
    if ((bflags & Pyra::kDoDrag) != 0) {
        // With a drag factor of 0.5 the motion clock reaches only half the life at the end, since
        // 1 - 0.5 * 1 = 0.5.
        float drag = tn - b.mDragFactor.Get() * tn * tn;
        if (reverse) {
            drag = 1.0f - drag;
        }
        te = drag * life;
    }
    // 7-10: start offset, velocity and acceleration.
    cVector p;
    cVector vel;
    cVector acc;
    seed.Build(p, Get(b.mPosBase), Get(b.mPosVariance));
    seed.Build(vel, Get(b.mVelBase), Get(b.mVelVariance));
    seed.Build(acc, Get(b.mAccBase), Get(b.mAccVariance));
    // Projects the acceleration on the axes of m, so that once m is applied it points the intended
    // way in the world. This relies on the axes being unit length and at right angles.
    if ((dflags & Pyra::kDoWorldAcc) != 0) {
        const auto dot = [&acc](const cVector& r) { return r.x * acc.x + r.y * acc.y + r.z * acc.z; };
        acc = cVector(dot(m.xa), dot(m.ya), dot(m.za));
    }
    if ((bflags & Pyra::kDoInheritVel) != 0) {
        // The w of the three axis rows carries the velocity at birth, so a matrix passed with this
        // flag set must hold a velocity or zeros there.
        vel.x += m.xa.w;
        vel.y += m.ya.w;
        vel.z += m.za.w;
    }
    if ((bflags & Pyra::kDoRadial) != 0) {
        cVector dir;
        seed.Build(dir, cVector(-1.0f, -1.0f, -1.0f), cVector(2.0f, 2.0f, 2.0f));
        // Scaled by velocity before normalising, so a zero component flattens the spread: with
        // velocity (3, 0, 3) the directions stay in the xz plane. A zero length gives a zero
        // direction, leaving the particle at its start offset.
        dir = cVector(dir.x * vel.x, dir.y * vel.y, dir.z * vel.z);
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        const cVector n = len != 0.0f ? cVector(dir.x / len, dir.y / len, dir.z / len) : cVector(0.0f, 0.0f, 0.0f);
        vel = cVector(vel.x * n.x, vel.y * n.y, vel.z * n.z);
        acc = cVector(acc.x * n.x, acc.y * n.y, acc.z * n.z);
        const cVector ring = Get(b.mRingRadius);
        p = cVector(p.x + n.x * ring.x, p.y + n.y * ring.y, p.z + n.z * ring.z);
    }
    // 11-16: positions.
    const float scale = b.mScale.Get();
    const bool tilt = shape == Pyra::kTilt || shape == Pyra::kTilt2 || shape == Pyra::kRibbonTilt;
    out.mPos1 = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    // Tilted shapes need a direction, so mPos1 is the position 0.05 s further along the same path.
    if (tilt) {
        const float tl = te + 0.05f;
        const float al = a + 0.05f;
        const cVector ahead = Mad(p, tl, vel, tl * tl, acc);
        out.mPos1 = cVector(ahead.x * scale + al * al * mForce.x, ahead.y * scale + al * al * mForce.y,
                            ahead.z * scale + al * al * mForce.z);
    }
    const cVector moved = Mad(p, te, vel, te * te, acc);
    // The behaviour's scale applies to its own motion but not to the outside force.
    cVector pos(moved.x * scale + a * a * mForce.x, moved.y * scale + a * a * mForce.y,
                moved.z * scale + a * a * mForce.z);
    if ((bflags & Pyra::kDoOffsetRot) != 0) {
        cMatrix mo;
        mo.BuildRotate(DrawnMotion(seed, b, kOffsetRotMotion, te));
        pos = mo.ApplyAxes(pos);
        if (tilt) {
            out.mPos1 = mo.ApplyAxes(out.mPos1);
        }
    }
    ::cParticleWaveForm wave;
    const std::pair<std::uint32_t, const Pyra::Bin::Link*> axisWaves[3] = {
        {Pyra::kDoWaveX, &b.mpWaveFormX}, {Pyra::kDoWaveY, &b.mpWaveFormY}, {Pyra::kDoWaveZ, &b.mpWaveFormZ}};
    float cVector::*const axes[3] = {&cVector::x, &cVector::y, &cVector::z};
    for (int i = 0; i < 3; ++i) {
        // Both points are multiplied, so the direction between them follows the wave. For axis
        // shapes mPos1 is replaced just below by the position plus a fixed axis.
        if ((bflags & axisWaves[i].first) != 0 && Pyra::WaveForm(*axisWaves[i].second, wave)) {
            const float w = wave.Evaluate(a);
            pos.*axes[i] *= w;
            out.mPos1.*axes[i] *= w;
        }
    }
    if (shape == Pyra::kAxis || shape == Pyra::kRibbonAxis) {
        const cVector axis = Get(b.mAxisBase);
        out.mPos1 = cVector(pos.x + axis.x, pos.y + axis.y, pos.z + axis.z, 0.0f);
    }
    out.mPos = pos;
    out.mPos.w = strip;
    // 17: rotation.
    out.mRotX = out.mRotY = out.mRotZ = 0.0f;
    // Turning about z takes precedence and uses three draws; the three-axis form uses nine.
    if ((bflags & Pyra::kDoRotate) != 0) {
        out.mRotZ = DrawnMotion(seed, b, kRotMotion, &Pyra::Bin::Vec::z, te);
    } else if ((bflags & Pyra::kDoRotXYZ) != 0) {
        const cVector r = DrawnMotion(seed, b, kRotMotion, te);
        out.mRotX = r.x;
        out.mRotY = r.y;
        out.mRotZ = r.z;
    }
    // 18: size.
    if ((bflags & Pyra::kDoSizeXYZ) != 0) {
        const cVector s = DrawnMotion(seed, b, kSizeMotion, a);
        out.mSizeX = s.x * scale;
        out.mSizeY = s.y * scale;
        out.mSizeZ = s.z * scale;
    } else {
        const float sx = DrawnMotion(seed, b, kSizeMotion, &Pyra::Bin::Vec::x, a) * scale;
        out.mSizeX = out.mSizeY = out.mSizeZ = sx;
        const cVector base = Get(b.mSizeXYZBase);
        // Proportions need a width to be proportional to; without one the particle stays square.
        if ((bflags & Pyra::kDoProportional) != 0 && base.x != 0.0f) {
            // Keeps the base proportions: with base (2, 1, 4) and a drawn width of 3, the other
            // sizes become 1.5 and 6.
            out.mSizeY = sx * base.y / base.x;
            out.mSizeZ = sx * base.z / base.x;
        }
    }
    out.mPos1.w = static_cast<float>(flips);
    // 20-24: colour and alpha.
    const std::uint32_t rgba0 = b.mRGBA0.Get();
    std::uint32_t colour = rgba0;
    switch (b.mRGBAVarianceMode.Get()) {
        case Pyra::kVarianceLinear: {
            // One weight serves all four channels, so the colour lies on the line between two
            // ends. A channel of 100 with a difference of 40 and a weight of 0.5 gives 120.
            const float w = seed.Draw();
            const cVector diff = Get(b.mRGBADiff);
            const float d4[4] = {diff.x, diff.y, diff.z, diff.w};
            colour = 0;
            for (int i = 0; i < 4; ++i) {
                const float c = static_cast<float>((rgba0 >> (8 * i)) & 0xFFu) + w * d4[i];
                colour |= (static_cast<std::uint32_t>(TruncateToInt32(c)) & 0xFFu) << (8 * i);
            }
            break;
        }
        case Pyra::kVarianceIndependent: {
            const std::uint32_t s = seed.Current();
            const std::uint32_t base = b.mRGBABase.Get();
            const std::uint32_t range = b.mRGBAVar.Get();
            colour = 0;
            for (int i = 0; i < 4; ++i) {
                // Each channel takes its own byte of the seed. With base 100, range 50 and byte
                // 128 the result is 100 + (128 * 50 >> 8) = 125.
                const std::uint32_t byte = (s >> (8 * i)) & 0xFFu;
                const std::uint32_t c = ((base >> (8 * i)) & 0xFFu) +
                                        std::min<std::uint32_t>(255u, (byte * ((range >> (8 * i)) & 0xFFu)) >> 8);
                colour |= std::min<std::uint32_t>(255u, c) << (8 * i);
            }
            break;
        }
        default:
            break;
    }
    const std::uint32_t steps = std::min<std::uint32_t>(b.mColourSteps.Get(), 4u);
    if (steps > 0) {
        std::uint32_t k = 0;
        // Finds the first key at or after tn. With keys at 0, 0.5 and 1, a tn of 0.75 stops at k =
        // 2 and blends keys 1 and 2 halfway.
        while (k < steps && b.mRGBATime[k].Get() < tn) {
            ++k;
        }
        std::uint32_t key = 0;
        if (k == 0) {
            key = b.mColourStepRGBA[0].Get();
        } else if (k == steps) {
            key = b.mColourStepRGBA[steps - 1].Get();
        } else {
            // Here t0 < tn <= t1 holds, so the division below cannot be by zero.
            const float t0 = b.mRGBATime[k - 1].Get();
            const float t1 = b.mRGBATime[k].Get();
            key = cColour8::Lerp(cColour8(b.mColourStepRGBA[k - 1].Get()), cColour8(b.mColourStepRGBA[k].Get()),
                                 (tn - t0) / (t1 - t0))
                      .m_RGBA;
        }
        colour = Pyra::ChannelScale(colour, key);
    }
    if ((bflags & Pyra::kDoWaveRGB) != 0 && Pyra::WaveForm(b.mpWaveFormRGB, wave)) {
        const std::uint32_t mul = static_cast<std::uint32_t>(TruncateToInt32(255.0f * wave.Evaluate(a))) & 0xFFu;
        // Starts again from the base colour, so variance and colour steps do not carry over. The
        // multiplier is copied into three bytes, 0x80 becoming 0x808080, and alpha is put back
        // from the base.
        colour = (Pyra::ChannelScale(rgba0, mul * 0x010101u) & 0x00FFFFFFu) | (rgba0 & 0xFF000000u);
    }
    float alpha = static_cast<float>(colour >> 24);
    if ((bflags & Pyra::kDoWaveAlpha) != 0 && Pyra::WaveForm(b.mpWaveFormAlpha, wave)) {
        colour = WithAlpha(colour, wave.Evaluate(a) * alpha);
        // Read back from the colour, so the fades below work on the waved alpha.
        alpha = static_cast<float>(colour >> 24);
    }
    // A ribbon point in its extra time counts as exactly at its end. With a fade-out from 0.8, an
    // unclamped 1.05 would turn alpha 200 into -50, which the mask makes 206.
    if (ribbon && a > life) {
        tn = 1.0f;
    }
    const float fadeIn = b.mAlphaFadeIn.Get();
    const float fadeOut = b.mAlphaFadeOut.Get();
    // Fade-in wins where the two ranges overlap. A fadeIn of 0 never enters this branch, so there
    // is no division by zero. With fadeOut 0.8, a tn of 0.9 halves the alpha.
    if (tn < fadeIn) {
        colour = WithAlpha(colour, tn / fadeIn * alpha);
    } else if (tn > fadeOut) {
        colour = WithAlpha(colour, (1.0f - (tn - fadeOut) / (1.0f - fadeOut)) * alpha);
    }
    out.mRGBA = colour;
    // 25: frame or mesh.
    out.mFrame = 0.0f;
    const auto* material = Follow<const Pyra::Bin::cParticleMaterial>(d.mpMaterial);
    if (material != nullptr && (material->mFlags.Get() & Pyra::Bin::kMaterialMultiFrame) != 0) {
        const std::uint32_t mflags = material->mFlags.Get();
        const float start = static_cast<float>(static_cast<std::int64_t>(material->mFrameBase.Get()) +
                                               seed.DrawScaled(material->mFrameVariance.Get()));
        const float count = static_cast<float>(material->mFrameCount.Get());
        float frame = 0.0f;
        if ((mflags & Pyra::kMaterialUVAnimNormalise) != 0) {
            // Spreads the frames over the life. Blending between frames needs a following frame,
            // so the span is one shorter: 16 frames from 0 end at 15, not 16.
            const float span = count - start - ((mflags & Pyra::kMaterialInterFrameBlend) != 0 ? 1.0f : 0.0f);
            frame = start + tn * span;
        } else {
            frame = start + a * static_cast<float>(material->mFPS);
            if ((mflags & Pyra::kMaterialPlayOnce) != 0 && count != 0.0f) {
                // Playing once holds on the last frame, while the branch below wraps round: frame
                // 19 of 8 becomes 19 - 2 * 8 = 3. A zero count skips both and so avoids a division
                // by zero.
                frame = frame >= count ? count - 1.0f : frame;
            } else if (count != 0.0f) {
                frame -= static_cast<float>(TruncateToInt32(frame / count)) * count;
            }
        }
        out.mFrame = frame;
    } else if (material != nullptr && (dflags & Pyra::kMesh) != 0) {
        const float pick = seed.Draw();
        std::uint32_t k = std::min<std::uint32_t>(material->mMeshCount.Get(), Pyra::Bin::kMaxMeshes);
        k = k > 0 ? k - 1 : 0;
        // The intervals are read as rising upper bounds. With 0.25 and 0.75 before the last of
        // three meshes, a pick of 0.5 steps down from 2 to 1 and stops there.
        while (k > 0 && pick < material->mMeshIntervals[k - 1].Get()) {
            --k;
        }
        out.mFrame = static_cast<float>(k);
    }
    return 1;
}

// Drops any earlier pool first, so it can be called again with another size. The manager is left
// empty when it returns false.
bool cParticleEmitterManager::AppInit(QV::Allocator::ICoreAllocator* allocator, std::uint32_t count) {
    AppDeInit();
    if (allocator == nullptr || count == 0) {
        return false;
    }
    mpEmitters = static_cast<cParticleEmitter*>(
        allocator->Alloc(sizeof(cParticleEmitter) * count, "Pyra::Emitter::", 0, alignof(cParticleEmitter), 0));
    if (mpEmitters == nullptr) {
        return false;
    }
    mpAllocator = allocator;
    mEmitterCount = count;
    // Pushed from the back, so the free list hands out the emitters in array order, starting with
    // the first.
    for (std::uint32_t i = count; i-- > 0;) {
        auto* const e = new (&mpEmitters[i]) cParticleEmitter;
        e->Reset();
        e->mpNext = mpFree;
        mpFree = e;
    }
    return true;
}

// Frees the pool as one block, after which the assignment below resets the lists and counts.
// Pointers to emitters must not be used afterwards.
void cParticleEmitterManager::AppDeInit() {
    if (mpAllocator != nullptr && mpEmitters != nullptr) {
        mpAllocator->Free(mpEmitters, 0);
    }
    *this = cParticleEmitterManager{};
}

cParticleEmitter* cParticleEmitterManager::Pop(cParticleDescriptor* descriptor) {
    cParticleEmitter* const e = mpFree;
    if (e == nullptr) {
        return nullptr;
    }
    // The link is taken before Reset, which clears it. The emitter is on neither list when this
    // returns, so the caller has to link it into mpUsed.
    mpFree = e->mpNext;
    e->Reset();
    e->mpDescriptor = descriptor;
    e->mFlags = cParticleEmitter::kActive;
    ++mUsedCount;
    return e;
}

cParticleEmitter* cParticleEmitterManager::Register(cParticleDescriptor* d) {
    // Nothing is registered for a descriptor without a current behaviour or a material.
    if (d == nullptr || d->mpBehaviours.Get() == 0 || d->mpBehaviour.Get() == 0 || d->mpMaterial.Get() == 0) {
        return nullptr;
    }
    const auto* current = Follow<const cParticleBehaviour>(d->mpBehaviour);
    // A descriptor whose current behaviour is marked as a clone shares one emitter among all its
    // instances, so an emitter already in use is returned.
    if (current != nullptr && (current->mFlags.Get() & Pyra::kDoClone) != 0) {
        for (cParticleEmitter* e = mpUsed; e != nullptr; e = e->mpNext) {
            if (e->mpDescriptor == d) {
                return e;
            }
        }
    }
    cParticleEmitter* const e = Pop(d);
    if (e != nullptr) {
        e->mpNext = mpUsed;
        mpUsed = e;
    }
    return e;
}

cParticleEmitter* cParticleEmitterManager::Register(cParticleDescriptor* d, cPyraBindings* bindings,
                                                    std::uint32_t place) {
    cParticleEmitter* const e = Register(d);
    if (e != nullptr) {
        // A fresh emitter has no bindings yet; a shared one keeps the seed it started with.
        if (e->mpBindings == nullptr && bindings != nullptr) {
            // Keyed by instance seed and place, so the descriptors of one instance draw
            // differently yet come out the same for the same instance seed.
            e->mEmitterSeed.mSeed = ParticleSeeds::Keyed(bindings->mSeed.mSeed, place);
        }
        e->mpBindings = bindings;
    }
    return e;
}

cParticleEmitter* cParticleEmitterManager::RegisterSubEmitter(cParticleDescriptor* child) {
    if (child == nullptr) {
        return nullptr;
    }
    // Takes the first used emitter whose descriptor is an ancestor at any level, not necessarily
    // the direct parent.
    cParticleEmitter* parent = mpUsed;
    while (parent != nullptr && !Pyra::IsChildOf(*child, parent->mpDescriptor)) {
        parent = parent->mpNext;
    }
    if (parent == nullptr) {
        return nullptr;
    }
    cParticleEmitter* const e = Pop(child);
    if (e != nullptr) {
        // Placed right behind that ancestor, so a walk along mpUsed meets the ancestor first.
        e->mpNext = parent->mpNext;
        parent->mpNext = e;
    }
    return e;
}

void cParticleEmitterManager::UnRegister(const cParticleDescriptor* d, const cPyraBindings* bindings,
                                         cPyraBindings* replacement) {
    if (d == nullptr) {
        return;
    }
    const auto* current = Follow<const cParticleBehaviour>(d->mpBehaviour);
    const bool clone = current != nullptr && (current->mFlags.Get() & Pyra::kDoClone) != 0;
    for (cParticleEmitter* e = mpUsed; e != nullptr;) {
        // Saved first, because UnRegister moves the emitter to the free list and overwrites its
        // mpNext.
        cParticleEmitter* const next = e->mpNext;
        const bool mine = e->mpDescriptor == d || (e->mpDescriptor != nullptr && Pyra::IsChildOf(*e->mpDescriptor, d));
        if (mine) {
            if (clone) {
                // An instance the shared emitter is not bound to leaves it with the one it is bound to.
                if (replacement == nullptr || (d->mFlags.Get() & Pyra::kDisabled) != 0) {
                    UnRegister(e);
                } else if (e->mpBindings == bindings) {
                    e->mpBindings = replacement;
                }
            } else if (e->mpBindings == bindings) {
                UnRegister(e);
            }
        }
        e = next;
    }
}

void cParticleEmitterManager::UnRegister(cParticleEmitter* emitter) {
    if (emitter == nullptr) {
        return;
    }
    // Walks the links themselves, so the first emitter needs no special case. One that is not on
    // the used list is left alone, so a repeated call cannot put it on the free list twice.
    cParticleEmitter** link = &mpUsed;
    while (*link != nullptr && *link != emitter) {
        link = &(*link)->mpNext;
    }
    if (*link == nullptr) {
        return;
    }
    *link = emitter->mpNext;
    // Must come before Reset, which would forget the buckets. The loop relies on Free taking the
    // bucket off this emitter's chain.
    while (emitter->mpBucket != nullptr) {
        cParticleBucketManager::mSingleton.Free(emitter->mpBucket);
    }
    emitter->Reset();
    emitter->mpNext = mpFree;
    mpFree = emitter;
    --mUsedCount;
}

void cParticleEmitterManager::SubEmitterCreate(cParticleDescriptor* child, cParticleBucket* bucket, std::uint32_t slot,
                                               cPyraBindings* bindings, std::int32_t nextEmissionMs,
                                               std::uint32_t place) {
    if (child == nullptr || bucket == nullptr || slot >= cParticleBucket::kSlots) {
        return;
    }
    cParticleEmitter* const e = RegisterSubEmitter(child);
    if (e == nullptr) {
        return;
    }
    e->mFlags |= cParticleEmitter::kSubEmitter;
    cParticleRandomSeed s = bucket->mRandomSeed;
    // Steps from the bucket's seed to the one belonging to this slot: slot 2 takes three steps.
    // The birth time is then mixed in, so a reused slot does not repeat its previous particle.
    for (std::uint32_t i = 0; i <= slot; ++i) {
        (void)s.Step();
    }
    e->mParentRandomSeed.mSeed = bucket->mpEmitter != nullptr
                                     ? bucket->mpEmitter->ParticleSeed(s.mSeed, bucket->mpParticles[slot].mTime)
                                     : s.mSeed + static_cast<std::uint32_t>(bucket->mpParticles[slot].mTime.mTicks);
    e->mEmitterSeed.mSeed = ParticleSeeds::Keyed(e->mParentRandomSeed.mSeed, place);
    // Copied by value, so the sub-emitter keeps its parent's birth record after the slot is
    // reused.
    e->mParentEmitterNucleus = bucket->mpParticles[slot];
    if (bucket->mpMatrices != nullptr) {
        e->mParentBaseMatrix = bucket->mpMatrices[slot];
    } else if (bucket->mpVectors != nullptr) {
        e->mParentBaseMatrix.BuildIdentity();
        // Only the birth position was stored, so the axes stay those of the identity.
        e->mParentBaseMatrix.wa = bucket->mpVectors[slot];
        e->mParentBaseMatrix.wa.w = 1.0f;
    } else {
        e->mParentBaseMatrix = LocatorMatrix(bucket->mpEmitter != nullptr ? bucket->mpEmitter->mpBindings : nullptr);
    }
    const auto* parent = Follow<const cParticleDescriptor>(child->mpParent);
    // The same rule as in Update, applied here as well because Update does not rebuild the matrix
    // of a parent with dynamic placement.
    if (parent != nullptr && (parent->mFlags.Get() & Pyra::kDoIgnoreRot) != 0) {
        KeepTranslationOnly(e->mParentBaseMatrix);
    }
    e->mpBindings = bindings;
    e->mNextEmissionTime = nextEmissionMs;
}
