/*
 * Plays a flip-book on a bitmap: it takes settings and two word lists from level data, derives the
 * size of one frame in texture units, and moves the bitmap plug-in's texture window on once the
 * current frame has been shown long enough. Init has to run first, since it copies the lists,
 * finds the bitmap on the same hybrid and works out the duration and increments that SimUpdate and
 * ShowFrame use. Play and Stop only set flags, which the next SimUpdate acts on. The objects at
 * the end describe the plug-in's attributes, sizes and seed initialiser.
 */
#include "entities/presentation/presentation_uv_animation.h"

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/presentation/presentation_plugins.h"
#include "entities/presentation/presentation_tweaks.h"
#include "foundation/maths/float_convert.h"

namespace {

// Each byte is widened before its shift, so a first byte of 0x80 or more does not shift into the
// sign of an int. The bytes 00 00 01 02 give 258 whatever the host's byte order.
[[nodiscard]] std::uint32_t BigEndianWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

}  // namespace

std::vector<std::uint32_t> ReadLevelWords(const HybridArrayRef& run) {
    std::vector<std::uint32_t> words;
    const auto* data = static_cast<const std::uint8_t*>(run.mpData);
    if (run.mCount == 0 || data == nullptr || run.mpAsset == nullptr || data < run.mpAsset) {
        return words;
    }
    const auto offset = static_cast<std::uint64_t>(data - run.mpAsset);
    // The offset is compared first so that the subtraction cannot wrap, and the room is divided by
    // 4 instead of the count being multiplied, which could overflow. With an asset of 100 bytes
    // and an offset of 92, 8 bytes are left, so a count of 2 passes and 3 is refused.
    if (offset > run.mAssetSize || run.mCount > (run.mAssetSize - offset) / 4) {
        return words;
    }
    words.reserve(run.mCount);
    for (std::uint32_t k = 0; k < run.mCount; ++k) {
        words.push_back(BigEndianWord(data + 4 * static_cast<std::size_t>(k)));
    }
    return words;
}

// Runs before an entity's attributes are written over the seed, so these values stand for whatever
// the entity leaves out. At 30 frames a second Init gets 1000 / 30, cut to 33 ms per animation
// frame.
void HybridPluginSeedPresentationBitmapUVAnimation_Init(HybridPluginSeed* seed) {
    auto* uv = static_cast<PluginSeedPresentationBitmapUVAnimation*>(seed);
    uv->m_bAnimOnStartup = 0;
    uv->m_bLooping = 0;
    uv->m_ImageX = 0;
    uv->m_ImageY = 0;
    uv->m_FrameX = 0;
    uv->m_FrameY = 0;
    uv->m_FPS = 30;
    uv->m_FramesAcross = 1;
}

void PluginPresentationBitmapUVAnimation::Init(HybridPluginSeed* seed) {
    const auto* uv = static_cast<const PluginSeedPresentationBitmapUVAnimation*>(seed);
    m_bAnimOnStartup = uv->m_bAnimOnStartup != 0;
    m_bLooping = uv->m_bLooping != 0;
    m_ImageX = uv->m_ImageX;
    m_ImageY = uv->m_ImageY;
    m_FrameX = uv->m_FrameX;
    m_FrameY = uv->m_FrameY;
    m_FPS = uv->m_FPS;
    m_FramesAcross = uv->m_FramesAcross;
    m_AnimDataFrameIDs = ReadLevelWords(uv->m_AnimDataFrameIDs);
    m_AnimDataFrameDurations = ReadLevelWords(uv->m_AnimDataFrameDurations);
    // Needs mpHybrid to be set already. The result may be null, which ShowFrame checks for before
    // it writes.
    m_pPresentationBitmap =
        static_cast<PluginPresentationBitmap*>(gHybridManager.GetpPlugin(mpHybrid, PluginPresentationBitmap::kEnum));
    m_bIsAnimating = false;
    m_CurrentFrame = 0;
    m_bStartingAnimation = m_bAnimOnStartup;
    // Zero sizes and rates from the level data give non-finite quotients: the saturating conversion
    // keeps them defined.
    m_FrameDurationMS = TruncateToInt32(1000.0f / static_cast<float>(m_FPS));
    const auto across = static_cast<float>(m_FramesAcross);
    // A whole sheet spans 4096 units. An image 512 wide with 4 columns of 64 gives 512 / 256 = 2,
    // then 4096 / 2 / 4 = 512 units per column. For V, a height of 256 with frames of 64 gives 16
    // * 64 = 1024 units per row.
    m_UVIncrementU =
        TruncateToInt32(4096.0f / (static_cast<float>(m_ImageX) / (across * static_cast<float>(m_FrameX))) / across);
    m_UVIncrementV = TruncateToInt32((4096.0f / static_cast<float>(m_ImageY)) * static_cast<float>(m_FrameY));
}

void PluginPresentationBitmapUVAnimation::Tweak(std::uint32_t attribute, const void* value) {
    switch (attribute) {
        case kLooping:
            m_bLooping = PresentationTweak::Flag(value);
            break;
        case kImageSizeXPixels:
            m_ImageX = static_cast<std::int32_t>(PresentationTweak::Word(value));
            break;
        case kImageSizeYPixels:
            m_ImageY = static_cast<std::int32_t>(PresentationTweak::Word(value));
            break;
        case kFrameSizeXPixels:
            m_FrameX = static_cast<std::int32_t>(PresentationTweak::Word(value));
            break;
        case kFrameSizeYPixels:
            m_FrameY = static_cast<std::int32_t>(PresentationTweak::Word(value));
            break;
        case kFPS:
            m_FPS = static_cast<std::int32_t>(PresentationTweak::Word(value));
            break;
        case kFramesAcross:
            m_FramesAcross = static_cast<std::int32_t>(PresentationTweak::Word(value));
            break;
        default:
            break;
    }
}

// There is no clock here, so the start is left to the next SimUpdate, which takes its own time as
// the start of frame 0. Calling this in mid-animation restarts it.
void PluginPresentationBitmapUVAnimation::Play() {
    m_bStartingAnimation = true;
    m_bIsAnimating = false;
}

void PluginPresentationBitmapUVAnimation::Stop() {
    m_bStartingAnimation = false;
    m_bIsAnimating = false;
}

void PluginPresentationBitmapUVAnimation::ShowFrame() {
    // A sheet of no columns has no frame to show (and would divide by zero).
    if (m_pPresentationBitmap == nullptr || m_FramesAcross <= 0) {
        return;
    }
    const auto across = static_cast<std::uint32_t>(m_FramesAcross);
    // Frame IDs count along the rows from 0. With 4 columns, ID 6 is column 2 of row 1; at 512 by
    // 1024 units per frame that is U 1024 to 1536 and V 1024 to 2048.
    const auto column = static_cast<std::int32_t>(m_CurrentFrameID % across);
    const auto row = static_cast<std::int32_t>(m_CurrentFrameID / across);
    PluginPresentationBitmap& bitmap = *m_pPresentationBitmap;
    bitmap.m_CurrentTexU1 = column * m_UVIncrementU;
    bitmap.m_CurrentTexU2 = bitmap.m_CurrentTexU1 + m_UVIncrementU;
    bitmap.m_CurrentTexV1 = row * m_UVIncrementV;
    bitmap.m_CurrentTexV2 = bitmap.m_CurrentTexV1 + m_UVIncrementV;
}

void PluginPresentationBitmapUVAnimation::SimUpdate(const cTime& time) {
    const std::int32_t now = time.mTicks / 3;
    if (m_bStartingAnimation) {
        m_bStartingAnimation = false;
        m_bIsAnimating = true;
        m_CurrentFrame = 0;
        m_FrameStartTime = now;
        if (!m_AnimDataFrameIDs.empty()) {
            m_CurrentFrameID = m_AnimDataFrameIDs[0];
        }
    }
    // Past this point both lists have entries, which the size() - 1 below relies on: on an empty
    // list it would wrap.
    if (!m_bIsAnimating || m_AnimDataFrameIDs.empty() || m_AnimDataFrameDurations.empty()) {
        return;
    }
    // Durations are read for the current frame; a shorter duration list repeats its last entry rather
    // than being read past its end.
    const std::size_t durationIndex =
        m_CurrentFrame < m_AnimDataFrameDurations.size() ? m_CurrentFrame : m_AnimDataFrameDurations.size() - 1;
    // Worked out in 64 bits because a large duration from the level data could overflow 32. A
    // duration of 4 at 33 ms gives 132 ms.
    const std::int64_t length = std::int64_t{m_FrameDurationMS} * m_AnimDataFrameDurations[durationIndex];
    if (std::int64_t{now} - m_FrameStartTime < length) {
        return;
    }
    // The start moves on by the frame's length instead of jumping to now, so lateness is not lost.
    // Started at 1000 with a length of 132 and seen at 1140, the next frame starts at 1132 and has
    // already used 8 ms. One update advances one frame at most, so a long gap is caught up over
    // several updates.
    m_FrameStartTime = static_cast<std::int32_t>(m_FrameStartTime + length);
    ++m_CurrentFrame;
    if (m_CurrentFrame >= m_AnimDataFrameIDs.size()) {
        m_CurrentFrame = 0;
    }
    m_CurrentFrameID = m_AnimDataFrameIDs[m_CurrentFrame];
    ShowFrame();
}

namespace {

using UVSeed = PluginSeedPresentationBitmapUVAnimation;
using UV = PluginPresentationBitmapUVAnimation;

HybridAttributeEntry gPluginPresentationBitmapUVAnimationMetaTags[] = {
    AttrU32(UV::kAnimateOnStartup, "AnimateOnStartup", SeedOffset(&UVSeed::m_bAnimOnStartup)),
    AttrU32(UV::kLooping, "Looping", SeedOffset(&UVSeed::m_bLooping)),
    AttrU32(UV::kImageSizeXPixels, "ImageSizeXPixels", SeedOffset(&UVSeed::m_ImageX)),
    AttrU32(UV::kImageSizeYPixels, "ImageSizeYPixels", SeedOffset(&UVSeed::m_ImageY)),
    AttrU32(UV::kFrameSizeXPixels, "FrameSizeXPixels", SeedOffset(&UVSeed::m_FrameX)),
    AttrU32(UV::kFrameSizeYPixels, "FrameSizeYPixels", SeedOffset(&UVSeed::m_FrameY)),
    AttrU32(UV::kFPS, "FPS", SeedOffset(&UVSeed::m_FPS)),
    AttrU32(UV::kFramesAcross, "FramesAcross", SeedOffset(&UVSeed::m_FramesAcross)),
    AttrArray(UV::kAnimationDataFrameID, "AnimationDataFrameID", SeedOffset(&UVSeed::m_AnimDataFrameIDs)),
    AttrArray(UV::kAnimationDataFrameDuration, "AnimationDataFrameDuration",
              SeedOffset(&UVSeed::m_AnimDataFrameDurations)),
    AttrEnd(),
};
// Objects in one source file are constructed in the order they are defined, so the entries are
// ready before this table takes them, and the table before the info below.
HybridAttributeTable gPluginPresentationBitmapUVAnimationAttributeTable(gPluginPresentationBitmapUVAnimationMetaTags);
HybridPluginInfo gPluginPresentationBitmapUVAnimationInfo("PluginPresentationBitmapUVAnimation", &UV::mBaseID,
                                                          UV::kEnum, sizeof(UV), sizeof(UVSeed),
                                                          &gPluginPresentationBitmapUVAnimationAttributeTable,
                                                          &HybridPluginSeedPresentationBitmapUVAnimation_Init);

}  // namespace
