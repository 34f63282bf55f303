/*
 * Steps and draws the emitters of one world for a given time. Update decides which emitters are
 * visible, then advances them and unregisters those that have finished; Render relies on the flags
 * this leaves, so it belongs after an Update of the same world. A drawn bucket is built into a
 * local particle array, coloured, handed to the renderer and counted before the next one is built.
 * Emitters out of range are not built, only stripped of particles that have outlived their life.
 * The material functions register and release textures and meshes through the renderer that
 * AppInit stores.
 */
#include "effects/pyra_runtime/particle_render.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/pyra_runtime/particle_bucket.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_handles.h"
#include "effects/pyra_runtime/particle_stats.h"
#include "effects/pyra_runtime/pyra_fog.h"
#include "foundation/maths/float_convert.h"

namespace {

using Pyra::Bin::cParticleBehaviour;

// Both operands become float before the division, so fractions of a second survive. Callers pass
// the difference of two times, which keeps the tick count small and the float precise.
[[nodiscard]] float DriverSeconds(const cTime& t) {
    return static_cast<float>(t.mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

// Besides choosing the world, a true result proves mpBindings and mpDescriptor non-null, and the
// draw functions dereference both without testing again.
[[nodiscard]] bool InWorld(const cParticleEmitter& e, std::uint32_t world) {
    return e.mpBindings != nullptr && e.mpBindings->mWorldIndex == world && e.mpDescriptor != nullptr;
}

// Builds a bucket's live particles; the count.
std::uint32_t BuildBucket(cParticleBucket& bucket, std::array<sParticle, cParticleBucket::kSlots>& particles,
                          const cTime& now) {
    std::uint32_t n = 0;
    if (bucket.GetFirst(particles[0], now)) {
        n = 1;
        // The bound is tested before GetNext is called, so a bucket with all its slots alive
        // writes nothing past the end of the array.
        while (n < cParticleBucket::kSlots && bucket.GetNext(particles[n])) {
            ++n;
        }
    }
    return n;
}

// A ribbon counts each bucket it has emptied once, so that its strip indices keep running.
std::uint32_t RibbonLow(cParticleEmitter& e, cParticleBucket& bucket, std::uint32_t& offset) {
    if ((e.mpDescriptor->mFlags.Get() & Pyra::kRibbon) == 0) {
        return 0;
    }
    // An emptied bucket could be met again on a later draw, so the last one counted is remembered
    // and not counted twice. The first one raises mBucketsUsed from 0 to 1 and moves offset to
    // kSlots, as if its slots were still there.
    if (bucket.mActiveBits == 0 && &bucket != e.mpPrevRemovedBucket) {
        e.mpPrevRemovedBucket = &bucket;
        ++e.mBucketsUsed;
        offset = cParticleBucket::kSlots * e.mBucketsUsed;
    }
    // __builtin_ctz is undefined for zero, hence the test. Active bits 0b11000 give 3, the first
    // slot still in use.
    return bucket.mActiveBits != 0 ? static_cast<std::uint32_t>(__builtin_ctz(bucket.mActiveBits)) : 0u;
}

// Every further instance sharing a clone emitter sees the same particles at its own locator, scaled in after
// its switch-on and out after its switch-off.
void CloneRender(cParticleEmitter& e, const cParticleBehaviour& b,
                 std::array<sParticle, cParticleBucket::kSlots>& particles, std::uint32_t n, std::uint32_t low,
                 const cTime& now) {
    iParticleRender* const renderer = cParticleRender::mpRenderer;
    const float s = b.mCloneScaleInTime.Get();
    std::array<sParticle, cParticleBucket::kSlots> copies;
    std::array<cMatrix*, cParticleBucket::kSlots> matrices;
    // Starts at the second instance, because EmitterRender has already drawn the first.
    for (cPyraBindings* other = e.mpBindings->mpNext; other != nullptr; other = other->mpNext) {
        cParticleLocator* const locator = other->mpLocator;
        const cParticleTrigger* const trigger = other->mpTrigger;
        if (locator == nullptr || trigger == nullptr) {
            continue;
        }
        cMatrix& at = const_cast<cMatrix&>(locator->GetMat());
        // Range is judged at this instance's own locator, so one far away is skipped while its
        // siblings are still drawn.
        if (!renderer->IsVisible(at.wa, b.mRadius.Get(), e.mpDescriptor->mLodGroup.Get()) ||
            (trigger->mFlag == 0 && trigger->mTime.mTicks / 3 == 0)) {
            continue;
        }
        enum { kFull, kIn, kOut } mode = kFull;
        float f = 1.0f;
        if (trigger->mFlag != 0) {
            const float d = DriverSeconds(now - trigger->mTimeStart);
            // With a scale-in time of 2, an instance switched on half a second ago gets f = 0.25.
            // A time of 0 leaves this range empty, and the instance shows at full size at once.
            if (d >= 0.0f && d < s) {
                mode = kIn;
                f = d / s;
            }
        } else {
            if (s == 0.0f) {
                continue;
            }
            // Decided: the scale-out counts from the switch-off, so every instance fades out over the same time.
            const float d = s - DriverSeconds(now - trigger->mTimeStop);
            // With s of 2 and half a second since the switch-off, d is 1.5 and f is 0.75. After
            // more than s seconds d is negative and the instance is no longer drawn.
            if (d < 0.0f || d >= s) {
                continue;
            }
            mode = kOut;
            f = d / s;
        }
        // Every slot points at this one locator, in place of the matrices the first instance was
        // drawn with.
        matrices.fill(&at);
        const sParticle* draw = particles.data();
        if (mode != kFull) {
            for (std::uint32_t i = 0; i < n; ++i) {
                // Works on a copy, since the next instance must start from the same unscaled
                // particles.
                sParticle c = particles[i];
                if (mode == kOut) {
                    // Fading out lowers alpha and size but leaves positions alone: f of 0.5 turns
                    // an alpha of 200 into 100.
                    const auto alpha =
                        static_cast<std::uint32_t>(TruncateToInt32(f * static_cast<float>(c.mRGBA >> 24)));
                    c.mRGBA = (c.mRGBA & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
                } else {
                    // Scaling in pulls both points towards the locator's origin, so the effect
                    // spreads out from there while its alpha stays as built.
                    c.mPos = cVector(c.mPos.x * f, c.mPos.y * f, c.mPos.z * f, 0.0f);
                    c.mPos1 = cVector(c.mPos1.x * f, c.mPos1.y * f, c.mPos1.z * f, 0.0f);
                }
                c.mSizeX *= f;
                c.mSizeY *= f;
                c.mSizeZ *= f;
                copies[i] = c;
            }
            draw = copies.data();
        }
        renderer->Render(const_cast<sParticle*>(draw), matrices.data(), n, low, &e);
    }
}

// Each particle fogged by how far its matrix's place lies from the camera; its own offset does not count.
void FogApply(iParticleRender& renderer, sParticle* particles, cMatrix* const* matrices, std::uint32_t count) {
    const cMatrix camera = renderer.GetCameraMatrix();
    for (std::uint32_t i = 0; i < count; ++i) {
        const cVector& at = matrices[i]->wa;
        const cVector d(at.x - camera.wa.x, at.y - camera.wa.y, at.z - camera.wa.z);
        particles[i].mRGBA = cPyraFog::mSingleton.GetFoggedRGBA(d.Length(), particles[i].mRGBA);
    }
}

void EmitterRender(cParticleEmitter& e, const cTime& now) {
    iParticleRender* const renderer = cParticleRender::mpRenderer;
    renderer->RenderGroupBegin(0, &e);
    if (e.Behaviour() == nullptr) {
        return;
    }
    // Blend may change the current behaviour, so it has to run before b is bound below.
    if (e.mpBucket != nullptr) {
        e.Blend();
    }
    const cParticleBehaviour& b = *e.Behaviour();
    const std::uint32_t dflags = e.mpDescriptor->mFlags.Get();
    std::uint32_t offset = cParticleBucket::kSlots * e.mBucketsUsed;
    std::array<sParticle, cParticleBucket::kSlots> particles;
    for (cParticleBucket* bucket = e.mpBucket; bucket != nullptr; bucket = bucket->mpEmitterNext) {
        const std::uint32_t n = BuildBucket(*bucket, particles, now);
        // Called ahead of the empty test, because a bucket with nothing left alive is the very
        // case RibbonLow has to count.
        const std::uint32_t low = RibbonLow(e, *bucket, offset);
        if (n == 0) {
            continue;
        }
        // One light value, taken at the locator, serves the whole bucket. It is applied before the
        // fog so that fog acts on the lit colour.
        if ((dflags & Pyra::kDoLighting) != 0 && e.mpBindings->mpLocator != nullptr) {
            const std::uint32_t light = renderer->GetLightingValue(e.mpBindings->mpLocator->GetMat());
            for (std::uint32_t i = 0; i < n; ++i) {
                particles[i].mRGBA = Pyra::ChannelScale(particles[i].mRGBA, light);
            }
        }
        if (cPyraFog::mSingleton.Enabled()) {
            FogApply(*renderer, particles.data(), cParticleBucket::Matrices(), n);
        }
        renderer->Render(particles.data(), cParticleBucket::Matrices(), n, low + offset, &e);
        cParticleRender::mParticlesRenderedCount += n;
        // Comes after lighting and fog, so the copies carry the colours worked out for the first
        // instance.
        if ((b.mFlags.Get() & Pyra::kDoClone) != 0) {
            CloneRender(e, b, particles, n, low, now);
        }
        // Advances past the highest active slot and not by n, so gaps left by dead particles do
        // not shift the indices: with slots 3 and 4 active, offset grows by 5, not 2.
        offset += Pyra::HighestBit(bucket->mActiveBits) + 1;
    }
    renderer->RenderGroupEnd(0, &e);
}

// Particles in a cube about the camera: each one wraps back in at the opposite face and fades near the eye.
void EmitterCubeRender(cParticleEmitter& e, const cTime& now) {
    // This path has no Blend, lighting, fog or clone step, and Render takes it whatever the
    // kVisible flag says.
    iParticleRender* const renderer = cParticleRender::mpRenderer;
    renderer->RenderGroupBegin(0, &e);
    const cParticleBehaviour* b = e.Behaviour();
    // Without a behaviour the cube has no size; the wrapping below then leaves positions as they
    // are.
    const float s = b != nullptr ? b->mCellSize.Get() : 0.0f;
    const float size = 2.0f * s;
    const cVector& cam = cParticleRender::mCamPos;
    const cVector& dir = cParticleRender::mCamDir;
    // The centre is pushed along the camera's direction by half the cube's edge, so the cube
    // favours what lies ahead of the eye.
    const float centre[3] = {cam.x + s * dir.x, cam.y + s * dir.y, cam.z + s * dir.z};
    // Remainder of d over the cube's edge, so a particle many cubes away still lands inside in one
    // step. The zero test avoids a division by zero.
    const auto wrap = [size](float d) {
        return size == 0.0f ? d : d - size * static_cast<float>(TruncateToInt32(d / size));
    };
    std::uint32_t offset = cParticleBucket::kSlots * e.mBucketsUsed;
    std::array<sParticle, cParticleBucket::kSlots> particles;
    for (cParticleBucket* bucket = e.mpBucket; bucket != nullptr; bucket = bucket->mpEmitterNext) {
        const std::uint32_t n = BuildBucket(*bucket, particles, now);
        for (std::uint32_t i = 0; i < n; ++i) {
            sParticle& p = particles[i];
            float* const pos[3] = {&p.mPos.x, &p.mPos.y, &p.mPos.z};
            float* const pos1[3] = {&p.mPos1.x, &p.mPos1.y, &p.mPos1.z};
            for (int k = 0; k < 3; ++k) {
                const float lo = centre[k] - s;
                const float hi = centre[k] + s;
                // The second point is shifted by the same amount as the first, which keeps a
                // two-point shape whole when it wraps. With centre 0 and s of 10, a coordinate of
                // 13 lies 3 past the face and becomes -7; 53 lies 43 past, wraps to 3 and also
                // becomes -7.
                float moved = *pos[k];
                if (*pos[k] < lo) {
                    moved = hi - wrap(lo - *pos[k]);
                } else if (*pos[k] > hi) {
                    moved = lo + wrap(*pos[k] - hi);
                }
                *pos1[k] += moved - *pos[k];
                *pos[k] = moved;
            }
            const float dx = p.mPos.x - cam.x;
            const float dy = p.mPos.y - cam.y;
            const float dz = p.mPos.z - cam.z;
            // Squared distance from the eye as a share of the squared edge, which saves a square
            // root.
            float q = size != 0.0f ? (dx * dx + dy * dy + dz * dz) / (size * size) : 1.0f;
            q = std::clamp(q, 0.0f, 1.0f);
            float alpha = static_cast<float>(p.mRGBA >> 24) * (1.0f - 0.85f * q);
            // Near the eye alpha climbs from zero. With an edge of 20 and a distance of 4, q is
            // 0.04, so 255 is scaled by 0.966 and then by 0.2, giving 49; at q of 1 it falls to
            // 38.
            if (q < 0.2f) {
                alpha *= std::max(5.0f * q, 0.0f);
            }
            p.mRGBA = (p.mRGBA & 0x00FFFFFFu) | ((static_cast<std::uint32_t>(TruncateToInt32(alpha)) & 0xFFu) << 24);
        }
        const std::uint32_t low = RibbonLow(e, *bucket, offset);
        if (n == 0) {
            continue;
        }
        renderer->Render(particles.data(), cParticleBucket::Matrices(), n, low + offset, &e);
        cParticleRender::mParticlesRenderedCount += n;
        offset += Pyra::HighestBit(bucket->mActiveBits) + 1;
    }
    renderer->RenderGroupEnd(0, &e);
}

// Not drawn: particles past the behaviour's longest life are cleared and emptied buckets go back.
void AgeOut(cParticleEmitter& e, const cTime& now) {
    const cParticleBehaviour* b = e.Behaviour();
    // Base plus variance is the upper bound of a life, so with 2 and 0.5 nothing is cleared before
    // 2.5 seconds. Without a behaviour the bound is 0.
    const float life = b != nullptr ? b->mLifeBase.Get() + b->mLifeVariance.Get() : 0.0f;
    for (cParticleBucket* bucket = e.mpBucket; bucket != nullptr;) {
        // Read before the bucket may be freed, as its link cannot be relied on afterwards.
        cParticleBucket* const next = bucket->mpEmitterNext;
        // Walks a copy of the mask, dropping the lowest set bit each turn (0b1100 becomes 0b1000),
        // so clearing bits in the bucket does not disturb the loop.
        for (std::uint32_t bits = bucket->mActiveBits; bits != 0; bits &= bits - 1) {
            const auto i = static_cast<std::uint32_t>(__builtin_ctz(bits));
            if (DriverSeconds(now - bucket->mpParticles[i].mTime) >= life) {
                bucket->mActiveBits &= ~(1u << i);
            }
        }
        if (bucket->mActiveBits == 0) {
            cParticleBucketManager::mSingleton.Free(bucket);
        }
        bucket = next;
    }
}

}  // namespace

// A distance test only; the view direction plays no part. The radius is subtracted, so an effect
// counts as visible while its nearest edge is within the group's distance: at a limit of 100, a
// radius of 5 reaches to just under 105.
bool iParticleRender::IsVisible(const cVector& position, float radius, std::uint32_t lodGroup) {
    // Guards the index into mLodDistances, since the group comes from descriptor data.
    if (lodGroup >= cParticleRender::kLodGroups) {
        return false;
    }
    const cMatrix camera = GetCameraMatrix();
    const float dx = position.x - camera.wa.x;
    const float dy = position.y - camera.wa.y;
    const float dz = position.z - camera.wa.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) - radius < cParticleRender::mLodDistances[lodGroup];
}

// Materials without a texture name get no texture here; RegisterUntextured handles those.
void cParticleRenderMaterial::Register(Pyra::Bin::cParticleMaterial& material) {
    if (mpRenderer == nullptr) {
        return;
    }
    if (const char* const name = Pyra::FollowString(material.mpTextureName)) {
        mpRenderer->TextureRegister(&material, name);
    }
    // The count comes from the image, so it is capped at the size of the name table.
    const std::uint32_t meshes = std::min(material.mMeshCount.Get(), Pyra::Bin::kMaxMeshes);
    for (std::uint32_t i = 0; i < meshes; ++i) {
        // A missing name is skipped but the index is kept, so later meshes stay at the positions
        // the particles refer to.
        if (const char* const name = Pyra::FollowString(material.mpMeshNames[i])) {
            mpRenderer->MeshRegister(&material, name, i);
        }
    }
}

// Repeats the tests of Register, so the names and mesh count must be unchanged since then for the
// releases to match.
void cParticleRenderMaterial::UnRegister(Pyra::Bin::cParticleMaterial& material) {
    if (mpRenderer == nullptr) {
        return;
    }
    if (Pyra::FollowString(material.mpTextureName) != nullptr) {
        mpRenderer->TextureUnRegister(&material);
    }
    const std::uint32_t meshes = std::min(material.mMeshCount.Get(), Pyra::Bin::kMaxMeshes);
    for (std::uint32_t i = 0; i < meshes; ++i) {
        if (Pyra::FollowString(material.mpMeshNames[i]) != nullptr) {
            mpRenderer->MeshUnRegister(&material, i);
        }
    }
}

// Covers exactly the materials whose texture Register skips, passing a null name to the renderer.
void cParticleRenderMaterial::RegisterUntextured(Pyra::Bin::cParticleMaterial& material) {
    if (mpRenderer != nullptr && Pyra::FollowString(material.mpTextureName) == nullptr) {
        mpRenderer->TextureRegister(&material, nullptr);
    }
}

void cParticleRenderMaterial::UnRegisterUntextured(Pyra::Bin::cParticleMaterial& material) {
    // Also needs a non-zero value in the low 16 bits of the handle: 0x00050000 would be left
    // alone.
    if (mpRenderer != nullptr && Pyra::FollowString(material.mpTextureName) == nullptr &&
        (material.mMaterialHandle.Get() & 0xFFFFu) != 0) {
        mpRenderer->TextureUnRegister(&material);
    }
}

void cParticleRender::AppInit(iParticleRender* renderer) {
    mpRenderer = renderer;
    cParticleRenderMaterial::mpRenderer = renderer;
    // Group 0 reaches 100 units and each later group 10 fewer.
    for (std::uint32_t i = 0; i < kLodGroups; ++i) {
        mLodDistances[i] = 100.0f - 10.0f * static_cast<float>(i);
    }
}

void cParticleRender::AppDeInit() {
    cParticleRenderMaterial::mpRenderer = nullptr;
}

void cParticleRender::Update(const cTime& now, std::uint32_t world) {
    cParticleStatsManager& stats = cParticleStatsManager::mSingleton;
    if (stats.IsEnabled()) {
        stats.StatStart(cParticleStatsManager::kUpdateTime);
    }
    cParticleEmitterManager& emitters = cParticleEmitterManager::mSingleton;
    // Visibility is settled for the whole list before any emitter is advanced. Inactive emitters
    // are passed over and keep their previous flag.
    for (cParticleEmitter* e = emitters.Used(); e != nullptr; e = e->mpNext) {
        if ((e->mFlags & cParticleEmitter::kActive) == 0 || !InWorld(*e, world)) {
            continue;
        }
        const cParticleBehaviour* b = e->Behaviour();
        // Cell emitters follow the camera and clones may have instances elsewhere, so one range
        // test at a single place would wrongly hide them.
        bool visible = (e->mpDescriptor->mFlags.Get() & Pyra::kCellRender) != 0 ||
                       (b != nullptr && (b->mFlags.Get() & Pyra::kDoClone) != 0);
        if (!visible && mpRenderer != nullptr) {
            cVector at(0.0f, 0.0f, 0.0f, 1.0f);
            // A sub-emitter is placed by its parent's matrix, not by the effect's locator. With
            // neither, the test falls back to the world origin.
            if ((e->mFlags & cParticleEmitter::kSubEmitter) != 0) {
                at = e->mParentBaseMatrix.wa;
            } else if (e->mpBindings->mpLocator != nullptr) {
                at = e->mpBindings->mpLocator->GetMat().wa;
            }
            visible =
                mpRenderer->IsVisible(at, b != nullptr ? b->mRadius.Get() : 0.0f, e->mpDescriptor->mLodGroup.Get());
        }
        e->mFlags = visible ? e->mFlags | cParticleEmitter::kVisible : e->mFlags & ~cParticleEmitter::kVisible;
    }
    // Set before the emitters advance, so that locators read during their Update are bridged to
    // this time.
    cParticleLocatorManager::mTime = now;
    for (cParticleEmitter* e = emitters.Used(); e != nullptr;) {
        // Taken first because UnRegister may relink the finished emitter.
        cParticleEmitter* const next = e->mpNext;
        if (InWorld(*e, world) && e->Update(now) == 0) {
            emitters.UnRegister(e);
        }
        e = next;
    }
    if (stats.IsEnabled()) {
        stats.Update();
        stats.StatStop(cParticleStatsManager::kUpdateTime);
    }
}

void cParticleRender::Render(const cTime& now, std::uint32_t world) {
    if (mpRenderer == nullptr) {
        return;
    }
    const cMatrix camera = mpRenderer->GetCameraMatrix();
    // EmitterCubeRender reads both values, so they are stored before anything is drawn.
    mCamPos = camera.wa;
    mCamDir = camera.za;
    cParticleStatsManager& stats = cParticleStatsManager::mSingleton;
    if (stats.IsEnabled()) {
        stats.StatStart(cParticleStatsManager::kRenderTime);
    }
    cParticleLocatorManager::mTime = now;
    // Restarts on each call, so the count covers only the world drawn last.
    mParticlesRenderedCount = 0;
    for (cParticleEmitter* e = cParticleEmitterManager::mSingleton.Used(); e != nullptr; e = e->mpNext) {
        if (!InWorld(*e, world)) {
            continue;
        }
        if ((e->mpDescriptor->mFlags.Get() & Pyra::kCellRender) != 0) {
            EmitterCubeRender(*e, now);
        } else if ((e->mFlags & cParticleEmitter::kVisible) != 0) {
            EmitterRender(*e, now);
        } else {
            // Keeps buckets from staying occupied while their emitter is out of range, without the
            // cost of building particles.
            AgeOut(*e, now);
        }
    }
    if (stats.IsEnabled()) {
        stats.StatStop(cParticleStatsManager::kRenderTime);
    }
}
