/*
 * Walks one texture slot's gropers at draw time and yields one drawable answer per call. Init
 * resets the walk, finds the slot's material and stops at the first control that shows something.
 * PassBuild then answers with the pre-pass material, the base material where it is wanted, and the
 * shown passes of the controls in turn. ControlInit compares the renderer's value with the one
 * remembered in the control and, through Show, picks up to two gropers with their times and
 * weights. PassBuildTime turns those into a pass's own time and weight, from which Compose fills
 * the answer fields. The index members hold the position between calls, so Init must run first.
 */
#include "effects/gropers/groper_iterator.h"

#include <algorithm>
#include <cmath>

#include "effects/particle_waveform.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "foundation/maths/float_convert.h"

namespace Groper {

namespace iterate {

using namespace Bin;

// Callers test the result against null before reading it. A null wave means the plain time in
// WaveValue, RGBA0 itself in PassBuildRGBA and no renderer call in Compose.
[[nodiscard]] const cParticleWaveForm* Wave(const Link& link) {
    return At<const cParticleWaveForm>(link.Get());
}

// An operation's or colour's value: the time without a waveform, 1 for the null type, else the waveform
// with its parameters varied from the seed.
[[nodiscard]] float WaveValue(const cParticleWaveForm* wave, float t, cParticleRandomSeed& seed) {
    return wave == nullptr ? t : Pyra::NativeWaveForm(*wave).Evaluate(t, seed);
}

// The low 8 bits of the truncated value, unclamped.
[[nodiscard]] std::uint32_t Byte(float x) {
    // Values outside the range wrap instead of saturating: 300 gives 44 and -1 gives 255.
    return static_cast<std::uint32_t>(TruncateToInt32(x)) & 0xFFu;
}

[[nodiscard]] cMatrix Rows(const cVector& x, const cVector& y, const cVector& z, const cVector& w) {
    cMatrix m;
    m.xa = x;
    m.ya = y;
    m.za = z;
    m.wa = w;
    return m;
}

[[nodiscard]] cMatrix Identity() {
    cMatrix m;
    m.BuildIdentity();
    return m;
}

// Truncation goes toward zero, so the result keeps the sign of x: 1.25 gives 0.25 and -1.25 gives
// -0.25.
[[nodiscard]] float Fraction(float x) {
    return x - std::trunc(x);
}

}  // namespace iterate

using namespace Bin;
using iterate::Byte;
using iterate::Fraction;
using iterate::Identity;
using iterate::Rows;
using iterate::Wave;
using iterate::WaveValue;

// Outside the fades w passes through as it came; inside one it is replaced by the fade's own
// fraction. With pause 1, fade-in 2, duration 3 and fade-out 2, time 2 gives t = 1 and w = 0.5,
// time 7 gives t = 6 and w = 0.5, and from time 8 the pass is hidden.
bool PassBuildTime(const cGroperPass& pass, float& t, float& w) {
    const std::uint32_t flags = pass.mFlags.Get();
    const float pause = pass.mPauseTime.Get();
    const float fadeIn = pass.mFadeInTime.Get();
    bool shown = true;
    const float d = t - pause;
    if (d < fadeIn) {
        t = d;
        if (d > 0.0f && fadeIn != 0.0f) {
            w = d / fadeIn;
        } else {
            t = 0.0f;
            w = 0.0f;
        }
    } else {
        // One cycle is the loop time plus the pause, so the pause comes round again in each cycle,
        // with t held at 0. The fade-in does not, because its test above uses the time before
        // wrapping. With loop time 4 and pause 1, time 12 wraps to 2 and becomes pass time 1. The
        // zero test keeps the division defined.
        const float cycle = pass.mLoopTime.Get() + pause;
        if ((flags & FLAG_LOOPING) != 0 && cycle != 0.0f) {
            t -= std::trunc(t / cycle) * cycle;
        }
        t = std::max(t - pause, 0.0f);
        if ((flags & FLAG_INFINITE) == 0) {
            float e = t - fadeIn;
            const float duration = pass.mDuration.Get();
            if (e > duration) {
                e -= duration;
                const float fadeOut = pass.mFadeOutTime.Get();
                if (e < fadeOut) {
                    w = 1.0f - e / fadeOut;
                } else {
                    w = 0.0f;
                    shown = false;
                }
            }
        }
    }
    // A weight of zero or less hides the pass, whether it came from a fade or from the caller. A
    // pass that both loops and holds is shown at full weight at its time 0 instead, which also
    // covers its first pause.
    if (w <= 0.0f) {
        if ((flags & (FLAG_LOOPING | FLAG_HOLD)) == (FLAG_LOOPING | FLAG_HOLD)) {
            w = 1.0f;
            t = 0.0f;
            shown = true;
        } else {
            shown = false;
        }
    }
    return shown;
}

// RGB and alpha are chosen independently, so a pass may give only one of them and the other keeps
// its 0x80 default bytes. The RGB waveform is evaluated before the alpha one; both may step the
// same seed, so swapping them would change the varied result.
bool PassBuildRGBA(const cGroperPass& pass, float t, std::uint32_t& colour, cParticleRandomSeed& seed) {
    const std::uint32_t rgba0 = pass.mRGBA0.Get();
    const std::uint32_t alpha0 = rgba0 >> 24;
    colour = 0x80808080u;
    bool given = false;
    if (pass.mRGBGrope == GROPE_CONST) {
        colour = rgba0;
        given = true;
    } else if (pass.mRGBGrope == GROPE_WAVE) {
        const cParticleWaveForm* const wave = Wave(pass.mpWaveForms[PASSWAVE_RGB]);
        if (wave == nullptr) {
            colour = rgba0;
        } else {
            // One evaluation drives all three channels, which keeps them in step. With v = 0.5, a
            // variation of 100 and a start of 64, a channel becomes 114. Channel 0 lands in the
            // lowest byte, and alpha stays that of RGBA0 until the block below replaces it.
            const float v = WaveValue(wave, t, seed);
            colour = alpha0 << 24;
            for (std::uint32_t i = 0; i < 3; ++i) {
                colour |= Byte(v * pass.mRGBAVar[i].Get() + pass.mRGBAVec0[i].Get()) << (8 * i);
            }
        }
        given = true;
    }
    if (pass.mAlphaGrope == GROPE_CONST || pass.mAlphaGrope == GROPE_WAVE) {
        const cParticleWaveForm* const wave =
            pass.mAlphaGrope == GROPE_WAVE ? Wave(pass.mpWaveForms[PASSWAVE_ALPHA]) : nullptr;
        const std::uint32_t alpha =
            wave == nullptr ? alpha0
                            : Byte(WaveValue(wave, t, seed) * pass.mRGBAVar[3].Get() + static_cast<float>(alpha0));
        colour = (colour & 0x00FFFFFFu) | (alpha << 24);
        given = true;
    }
    return given;
}

// Operations accumulate from left to right, and coordinates are treated as rows (u, v, 1), so
// offsets sit in the third row. The wave is evaluated only in the cases that use it; the others
// leave the seed where it was.
void UVBuild(const cGroperUV& uv, float t, cMatrix& matrix, const cMatrix& projection, cParticleRandomSeed& seed) {
    const cParticleWaveForm* const wave = Wave(uv.mpWaveForm);
    const float baseU = uv.mBaseU.Get();
    const float baseV = uv.mBaseV.Get();
    const float speedU = uv.mSpeedU.Get();
    const float speedV = uv.mSpeedV.Get();
    cMatrix x = Identity();
    switch (uv.mType.Get()) {
        case UV_ROTATE: {
            const float v = WaveValue(wave, t, seed);
            // The angle is counted in turns, with 512 table steps to a turn: 0.25 gives index 128.
            // The table holds values around 0.5, hence the rescaling to -1..1, and the cosine is
            // read a quarter turn (128 entries) ahead. Masking after the unsigned cast wraps
            // negative angles too, so -1 reads entry 511.
            const std::int32_t i = TruncateToInt32(512.0f * (v * speedU + baseU));
            const auto& sine = cParticleWaveFormTable::Get().mSinTable;
            const float s = 2.0f * (sine[static_cast<std::uint32_t>(i) & 511u] - 0.5f);
            const float c = 2.0f * (sine[static_cast<std::uint32_t>(i + 128) & 511u] - 0.5f);
            // The third row moves the centre back to where it was: (0.5, 0.5) maps to itself at
            // any angle, as the terms in s and c cancel.
            x = Rows(cVector(c, s, 0.0f, 0.0f), cVector(-s, c, 0.0f, 0.0f),
                     cVector(0.5f - 0.5f * c + 0.5f * s, 0.5f - 0.5f * s - 0.5f * c, 0.0f, 1.0f),
                     cVector(0.0f, 0.0f, 0.0f, 1.0f));
            break;
        }
        case UV_SCALE: {
            // Scales about the texture origin, unlike UV_STRETCH, which scales about the centre.
            const float v = WaveValue(wave, t, seed);
            x.xa.x = v * speedU + baseU;
            x.ya.y = v * speedV + baseV;
            break;
        }
        case UV_SCROLL: {
            const float v = WaveValue(wave, t, seed);
            float u = v * speedU + baseU;
            float w = v * speedV + baseV;
            const float quantiseU = uv.mQuantiseU.Get();
            const float quantiseV = uv.mQuantiseV.Get();
            // Quantising makes the scroll advance in steps: with a step of 0.25, an offset of 0.6
            // becomes 0.5. Zero means a smooth scroll and must skip the division. Only the
            // fraction is stored afterwards, since whole units merely shift a repeating texture
            // onto itself.
            if (quantiseU != 0.0f) {
                u = std::trunc(u / quantiseU) * quantiseU;
            }
            if (quantiseV != 0.0f) {
                w = std::trunc(w / quantiseV) * quantiseV;
            }
            x.za.x = Fraction(u);
            x.za.y = Fraction(w);
            break;
        }
        case UV_STRETCH: {
            // A waveform's value is inverted here, so a larger wave value gives a smaller factor.
            // The time and the null type's 1 are used as they are.
            const float v = wave == nullptr ? t
                            : wave->mType.Get() == ::cParticleWaveForm::kNull
                                ? 1.0f
                                : 1.0f / Pyra::NativeWaveForm(*wave).Evaluate(t, seed);
            const float su = v * speedU + baseU;
            const float sv = v * speedV + baseV;
            x = Rows(cVector(su, 0.0f, 0.0f, 0.0f), cVector(0.0f, sv, 0.0f, 0.0f),
                     cVector(0.5f - 0.5f * su, 0.5f - 0.5f * sv, 0.0f, 0.0f), cVector(0.0f, 0.0f, 0.0f, 1.0f));
            break;
        }
        case UV_TRANSFORM: {
            const auto row = [&uv](int r) {
                return cVector(uv.mMatrix[4 * r].Get(), uv.mMatrix[4 * r + 1].Get(), uv.mMatrix[4 * r + 2].Get(),
                               uv.mMatrix[4 * r + 3].Get());
            };
            x = Rows(row(0), row(1), row(2), row(3));
            break;
        }
        case UV_PROJECTED:
            // Drops whatever earlier operations built up; operations that follow still multiply
            // onto the projection.
            matrix = projection;
            return;
        default:
            return;
    }
    matrix = matrix * x;
}

}  // namespace Groper

using namespace Groper::Bin;

float cGroperIterator::Seconds(const cTime& since) const {
    return static_cast<float>((mRenderTime - since).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

// Yields zero without an instance or bind group, which is what keeps the control loops from
// reaching Control with a null mpIns.
std::uint32_t cGroperIterator::ControlCount() const {
    const cGroperBindGroup* const group = mpIns != nullptr ? mpIns->BindGroup() : nullptr;
    return group != nullptr ? group->mBindingCount.Get() : 0;
}

// Needs a non-null mpIns and an index below ControlCount. ControlInit checks the result for null;
// Show and Compose rely on that check having passed for the current control.
cGroperControl* cGroperIterator::Control() const {
    cGroperControl* const controls = mpIns->Controls();
    return controls != nullptr ? &controls[mControlIndex] : nullptr;
}

// Everything a previous walk left behind is cleared before the slot is checked, so a refused slot
// leaves no stale instance or groper. The pass index is the exception: ControlInit resets it for
// each control. The result is also true without any shown groper when the slot has a pre-pass
// material, as PassBuild then still has an answer to give.
bool cGroperIterator::Init(std::uint16_t slot, const cTime& time) {
    mPrePassDone = 0;
    mBaseMaterialDone = 0;
    mCullType = 0;
    mControlIndex = 0;
    mCrossIndex = 0;
    mCrossCount = 0;
    mFlags = 0;
    mMatUV.BuildIdentity();
    mRGBA = 0x80808080u;
    mMaterialIndex = 0;
    mMaterialHandle = 0;
    mInterFrameIndex = 0;
    mWeights[0] = mWeights[1] = 0.0f;
    mSurface = 0;
    mTimes[0] = mTimes[1] = 0.0f;
    mCrossWeights[0] = 1.0f;
    mCrossWeights[1] = 0.0f;
    mpGropers[0] = mpGropers[1] = nullptr;
    mpIns = nullptr;
    if (slot >= GROPERS::kMaterialCount) {
        return false;
    }
    const cGroperMaterial& material = GROPERS::mMaterials[slot];
    mMaterialHandle = mBaseMaterialHandle = material.mBaseMaterialHandle;
    mPrePassMaterialHandle = material.mPrePassMaterialHandle;
    mpIns = material.mpGroperInstance;
    if (GROPERS::mDisabledFlag != 0) {
        return false;
    }
    bool any = false;
    if (mpIns != nullptr && GROPERS::mpRenderer != nullptr) {
        mRenderTime = time;
        while (mControlIndex < ControlCount() && !(any = ControlInit())) {
            ++mControlIndex;
        }
    }
    return any || mPrePassMaterialHandle != 0;
}

// The state must be below the binding's state count, because it indexes the state array directly.
// Time and value are stored before the early return since ControlInit reads mTimes[0] even when
// the state shows nothing. Each pass is tried on copies of time and weight, as PassBuildTime
// changes both, and the first one shown settles the answer.
bool cGroperIterator::Show(std::uint32_t at, std::uint32_t state, float time, float weight) {
    const cGroperBinding* const binding = At<const cGroperBinding>(Control()->mpBinding);
    const cGroperState* const states = At<const cGroperState>(binding->mpStates.Get());
    const cGroper* const groper = states != nullptr ? At<const cGroper>(states[state].mpGroper.Get()) : nullptr;
    const cGroperPass* const passes = groper != nullptr ? At<const cGroperPass>(groper->mpPasses.Get()) : nullptr;
    mTimes[at] = time;
    mCrossValues[at] = state;
    if (passes == nullptr || groper->mPassCount.Get() == 0) {
        return false;
    }
    mpGropers[at] = groper;
    bool shown = false;
    for (std::uint32_t p = 0; p < groper->mPassCount.Get() && !shown; ++p) {
        float t = time;
        float w = weight;
        shown = Groper::PassBuildTime(passes[p], t, w);
    }
    return shown;
}

// Needs GROPERS::mpRenderer to be set. Besides choosing the gropers it updates the control's
// remembered value, change times and blend time, which is how a fade carries on from one draw to
// the next.
bool cGroperIterator::ControlInit() {
    if (mControlIndex >= ControlCount()) {
        return false;
    }
    mCrossCount = 0;
    mCrossIndex = 0;
    mMaterialIndex = 0;
    mPassIndex = 0;
    cGroperControl* const c = Control();
    if (c == nullptr) {
        return false;
    }
    const std::uint32_t value = GROPERS::mpRenderer->InstanceGetValue(c->mpInstanceHandle, mRenderTime);
    // A change time of zero ticks marks a control that has not been evaluated yet. The new change
    // time is set back by the rest of an interrupted fade. With a fade of 1 s from A to B cut at
    // 0.25 s by a return to A, 0.75 s remain, so A starts at 0.75 s: the weights stay at 1 for A
    // and 0.5 for B, and nothing jumps.
    if (value != c->mValue || c->mValueChangeTime.mTicks == 0) {
        c->mValueOld = c->mValue;
        c->mValueOldTime = c->mValueChangeTime;
        c->mValue = value;
        c->mValueChangeTime =
            mRenderTime - cTime(TruncateToInt32(static_cast<float>(cTime::kTicksPerSecond) * c->mBlendTime));
    } else {
        c->mBlendTime = 0.0f;
    }
    const cGroperBinding* const binding = At<const cGroperBinding>(c->mpBinding);
    if (binding == nullptr) {
        return false;
    }
    const std::uint32_t states = binding->mStateCount.Get();
    const float fade = binding->mCrossFadeTime.Get();
    // The old value is checked against the state count here, so both later Show calls for it stay
    // inside the state array, and a non-zero fade makes the divisions below valid.
    const bool crossFades = (binding->mFlags.Get() & FLAG_CROSSFADE) != 0 && fade != 0.0f && c->mValueOld < states;
    const float sinceChange = Seconds(c->mValueChangeTime);
    if (value < states) {
        mCrossWeights[0] = 1.0f;
        if (Show(0, value, sinceChange, 1.0f)) {
            mCrossCount = 1;
        }
        if (crossFades && (mTimes[0] < fade || mCrossCount == 0)) {
            // Time still to run, never less than none: a state that shows nothing keeps its time growing,
            // and a negative remainder would hold the next change back by as long as it had been shown.
            c->mBlendTime = std::max(fade - mTimes[0], 0.0f);
            // The two weights overlap rather than sum to one: the new state rises over the first
            // half while the old one stays full, then the old one falls. With a fade of 2 s, 0.5 s
            // gives 0.5 and 1, and 1.5 s gives 1 and 0.5. If the new state shows nothing,
            // mCrossCount is still 0 and the old state takes entry 0, overwriting the new one's
            // weight.
            const float w = 2.0f * sinceChange / fade;
            mCrossWeights[0] = std::min(w, 1.0f);
            mCrossWeights[mCrossCount] = std::min(2.0f - w, 1.0f);
            if (Show(mCrossCount, c->mValueOld, Seconds(c->mValueOldTime), mCrossWeights[mCrossCount])) {
                ++mCrossCount;
            }
        }
        return mCrossCount > 0;
    }
    if (!crossFades || sinceChange >= fade) {
        return false;
    }
    // The new value has no state, so the old one fades out alone and evenly over the whole time:
    // 0.5 s into a 2 s fade leaves 0.75.
    mCrossWeights[0] = 1.0f - sinceChange / fade;
    if (Show(0, c->mValueOld, Seconds(c->mValueOldTime), mCrossWeights[0])) {
        mCrossCount = 1;
    }
    return mCrossCount > 0;
}

// Each call resumes from the stored indices and returns at the first answer, so the answer fields
// must be read before the next call.
bool cGroperIterator::PassBuild() {
    mFlags = 0;
    if (mPrePassDone == 0) {
        mPrePassDone = 1;
        if (mPrePassMaterialHandle != 0) {
            mMaterialHandle = mPrePassMaterialHandle;
            mFlags = kPrePass;
            return true;
        }
    }
    // Without an instance the only answers are the pre-pass and then the base material.
    // mPrePassDone doubles as the marker here: 1 means the pre-pass step is over, 2 that the base
    // material has been answered.
    if (mpIns == nullptr) {
        if (mPrePassDone < 2) {
            mPrePassDone = 2;
            mMaterialHandle = mBaseMaterialHandle;
            return true;
        }
        return false;
    }
    if (mBaseMaterialDone == 0) {
        mBaseMaterialDone = 1;
        const cGroperBindGroup* const group = mpIns->BindGroup();
        if (group != nullptr && (group->mFlags.Get() & FLAG_BASEMATERIAL) != 0) {
            mMaterialHandle = mBaseMaterialHandle;
            return true;
        }
    }
    for (;;) {
        for (; mCrossIndex < mCrossCount; ++mCrossIndex, mMaterialIndex = 0, mPassIndex = 0) {
            const cGroper* const groper = mpGropers[mCrossIndex];
            const cGroperPass* const passes =
                groper != nullptr ? At<const cGroperPass>(groper->mpPasses.Get()) : nullptr;
            while (passes != nullptr && mPassIndex < groper->mPassCount.Get()) {
                const cGroperPass& pass = passes[mPassIndex];
                float t = mTimes[mCrossIndex];
                float w = mCrossWeights[mCrossIndex];
                if ((pass.mFlags.Get() & FLAG_DISABLED) != 0 || !Groper::PassBuildTime(pass, t, w)) {
                    ++mPassIndex;
                    // A skipped pass still owns its run of handles, so the index moves past them;
                    // otherwise later passes would pick up this pass's materials.
                    mMaterialIndex += pass.mTextureCount;
                    mInterFrameIndex = 0;
                    continue;
                }
                Compose(pass, t, w);
                return true;
            }
        }
        do {
            if (++mControlIndex >= ControlCount()) {
                return false;
            }
        } while (!ControlInit());
    }
}

// Picks the texture for the current answer and sets the pair of blend weights, using
// mInterFrameIndex to tell the first frame from the second. Looping over four textures, position
// 3.5 gives frame 3 and then frame 0 as the second.
std::uint32_t cGroperIterator::Frame(const cGroperPass& pass, float t) {
    const std::uint32_t n = pass.mTextureCount;
    if (n <= 1) {
        return 0;
    }
    const std::uint32_t flags = pass.mFlags.Get();
    const float f = t * pass.mAnimSpeed.Get();
    const float frac = Groper::iterate::Fraction(f);
    mWeights[1] = frac;
    mWeights[0] = (flags & FLAG_INTERFRAMECROSS) != 0 ? 1.0f - frac : 1.0f;
    const auto count = static_cast<float>(n);
    const bool second = mInterFrameIndex == 1;
    float q = 0.0f;
    if ((flags & FLAG_ANIM_PINGPONG) != 0 && n > 2) {
        // The end frames are not repeated, so four textures run 0 1 2 3 2 1 with a period of 6. On
        // the way back position 4.5 becomes 7 - 4.5 = 2.5, frame 2, and its second frame is 1. At
        // the turn, position 3.5 gives frame 3 and second frame 2.
        const float period = 2.0f * count - 2.0f;
        q = f - std::trunc(f / period) * period;
        if (q >= count) {  // on the way back
            q = (2.0f * count - 1.0f) - q;
            if (second) {
                q -= 1.0f;
                if (q < 0.0f) {
                    q = 1.0f;
                    if (mWeights[1] == 0.0f) {
                        mWeights[1] = 1.0f;
                    }
                }
            }
        } else if (second) {
            q += 1.0f;
            if (q >= count) {
                q = count - 2.0f;
            }
        }
    } else {
        q = f - std::trunc(f / count) * count;
        if (second) {
            q += 1.0f;
            if (q >= count) {
                q = 0.0f;
            }
        }
    }
    // A negative or unbounded animation speed from a file must not pick a texture outside the pass.
    const std::int32_t frame = TruncateToInt32(q);
    return static_cast<std::uint32_t>(std::clamp<std::int32_t>(frame, 0, static_cast<std::int32_t>(n) - 1));
}

// Expects t and w as PassBuildTime left them, and advances the walk's indices itself. UV
// operations and colour share one seed, so their order decides which variation each one gets.
void cGroperIterator::Compose(const cGroperPass& pass, float t, float w) {
    iGroper* const renderer = GROPERS::mpRenderer;
    cGroperControl& c = *Control();
    mFlags = 0;
    cParticleRandomSeed seed;
    seed.mSeed = c.mSeed;  // a copy: the control's variation is the same every frame
    cMatrix projection;
    projection.BuildIdentity();
    if (c.mpProjectionHandle != 0) {
        renderer->GetProjectionMatrix(c.mpProjectionHandle, projection);
    }
    mMatUV.BuildIdentity();
    const cGroperUV* const uvs = At<const cGroperUV>(pass.mpUVs.Get());
    for (std::uint32_t u = 0; uvs != nullptr && u < pass.mUVCount; ++u) {
        Groper::UVBuild(uvs[u], t, mMatUV, projection, seed);
        mFlags |= kUVMatrix;
        if (uvs[u].mType.Get() == UV_PROJECTED) {
            mFlags |= kProjected;
        }
    }
    if (Groper::PassBuildRGBA(pass, t, mRGBA, seed)) {
        mFlags |= kColour;
    }
    const std::uint32_t materialFlags = pass.mMaterialSettings.mFlags.Get();
    // Has to follow PassBuildRGBA, which sets mRGBA unconditionally and would wipe a fog result.
    // The locator is taken from the instance's first control, whichever control is being walked.
    if ((pass.mFlags.Get() & FLAG_FOG) != 0) {
        const cGroperControl* const first = mpIns->Controls();
        if (renderer->FogBuild(first != nullptr ? first->mpLocatorHandle : 0, mRGBA)) {
            mFlags |= kColour;
        }
    }
    if ((materialFlags & FLAG_VERTEXMOD) != 0) {
        mFlags |= kVertexModulate;
    }
    const std::uint32_t* const handles = c.Handles(mCrossValues[mCrossIndex]);
    const std::uint32_t n = pass.mTextureCount;
    const std::uint32_t frame = Frame(pass, t);
    if (n == 0) {
        mMaterialHandle = mBaseMaterialHandle;
    } else if (handles != nullptr) {
        mMaterialHandle = handles[mMaterialIndex + frame];
        if ((materialFlags & FLAG_BIND) != 0) {
            renderer->TextureBind(pass.mTextureHandles[frame].Get(), &pass.mMaterialSettings);
        }
    }
    // These settings go to the material handle, so it must be chosen first. The waveforms are
    // evaluated without the seed, and the alpha test value is clamped because it has to fit in a
    // byte.
    if (pass.mAlphaTestGrope == GROPE_WAVE) {
        if (const auto* const wave = Groper::iterate::Wave(pass.mpWaveForms[PASSWAVE_ALPHATEST])) {
            const float v = std::clamp(Pyra::NativeWaveForm(*wave).Evaluate(t), 0.0f, 255.0f);
            renderer->SetAlphaTestValue(mMaterialHandle, static_cast<std::uint8_t>(TruncateToInt32(v)));
        }
    }
    if (pass.mMipMapBiasGrope == GROPE_WAVE) {
        if (const auto* const wave = Groper::iterate::Wave(pass.mpWaveForms[PASSWAVE_MIPMAPBIAS])) {
            renderer->SetMipMapBias(mMaterialHandle, Pyra::NativeWaveForm(*wave).Evaluate(t));
        }
    }
    mCullType = pass.mCullType;
    mSurface = pass.mMaterialSettings.mSurface.Get();
    const bool blended = n > 1 && (pass.mFlags.Get() & FLAG_INTERFRAMEBLEND) != 0;
    // With a position fraction of 0.25 the two frames get weights 1 and 0.25, or 0.75 and 0.25
    // when FLAG_INTERFRAMECROSS is set. The weight must be read before the index below moves on.
    if (blended) {
        w *= mWeights[mInterFrameIndex];
    }
    if (blended && mInterFrameIndex == 0) {
        mInterFrameIndex = 1;  // the same pass answers once more, for its second frame
    } else {
        mMaterialIndex += n;
        ++mPassIndex;
        mInterFrameIndex = 0;
    }
    // The remaining weight is folded into alpha, so 0x80 at weight 0.5 becomes 0x40. kColour is
    // raised even if the pass gave no colour, since the scaled default must then be reported.
    if (w < 1.0f) {
        mFlags |= kColour;
        const auto alpha = static_cast<float>(mRGBA >> 24);
        mRGBA = (mRGBA & 0x00FFFFFFu) | ((static_cast<std::uint32_t>(TruncateToInt32(alpha * w)) & 0xFFu) << 24);
    }
}
