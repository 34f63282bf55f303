// Shared by the frame tests: the runtime's frame cache and blend stack for one test, a character with one
// skeleton, and uncompressed clips made byte by byte.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "animation/qrt_runtime/anim_frame.h"
#include "animation/qrt_runtime/frame_cache.h"
#include "animation/qrt_runtime/frame_construct.h"
#include "foundation/containers/default_allocator.h"

namespace frame_test {

// The cache under test also brings up the global blend stack: the pointer is null before the cache
// is built and set after it. A derived fixture that overrides SetUp has to call this one before it
// allocates a frame record.
class FrameRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gpAnimFrameBlendStack, nullptr);
        // The cache tests count on these sizes: 14 full frames of 4488 bytes take 62832 of the
        // 65536, so a fifteenth must wrap.
        mCache = std::make_unique<QV::QRT::AnimFrameCache>(TOLV::Common::DefaultIAllocator::GetSingletonPtr(), 256,
                                                           65536, 12);
        ASSERT_TRUE(mCache->IsValid());
        ASSERT_NE(gpAnimFrameBlendStack, nullptr);
    }
    // Destroying the cache has to leave the global stack pointer null again, or the next test's
    // SetUp stops at its first check.
    void TearDown() override { mCache.reset(); }

    std::unique_ptr<QV::QRT::AnimFrameCache> mCache;
};

// One skeleton of count bones, every bone animated, bone j in frame slot j of model 0.
inline ChrCntl_ChrInfo_s MakeCharacter(std::int32_t count) {
    ChrCntl_ChrInfo_s character;
    QV::QRT::Skeleton skeleton;
    skeleton.numBones = count;
    skeleton.bones.resize(static_cast<std::size_t>(count));
    for (auto& bone : skeleton.bones) {
        bone.bindType = QV::QRT::Bone::kBindAnimated;
    }
    std::vector<std::int32_t> mapping;
    for (std::int32_t j = 0; j < count; ++j) {
        mapping.push_back(j);
    }
    // The table has one entry more than there are bones, holding the count: 3 bones give 0, 1, 2,
    // 3.
    mapping.push_back(count);
    skeleton.mappingTables.push_back(mapping);
    character.skeletons.push_back(skeleton);
    return character;
}

// Words and the filter over them.
struct OwnedFilter {
    // Rounds up to whole words: 3 bits take one word, 33 take two. The words start at zero, so
    // bits outside the set are clear.
    explicit OwnedFilter(std::int32_t bits, std::initializer_list<std::int32_t> set = {})
        : words(static_cast<std::size_t>((bits + 31) / 32)), filter(words.data(), bits) {
        for (const std::int32_t b : set) {
            filter.Set(b);
        }
    }
    // The filter is built over this object's own words, so a copied filter would still refer to
    // the source's storage.
    OwnedFilter(const OwnedFilter&) = delete;
    // Must stay declared before filter: members are initialised in declaration order, and filter
    // takes words.data().
    std::vector<std::uint32_t> words;
    QV::QRT::SkeletonFilter filter;
};

// Writes the float big-endian whatever the host's order: 1.0f becomes 3F 80 00 00. The buffer must
// already reach at + 4.
inline void PutFloat(std::vector<std::uint8_t>& out, std::size_t at, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(bits >> (24 - 8 * i));
    }
}

// An uncompressed clip: pose(frame, bone) gives the bone's transform.
inline std::vector<std::uint8_t> MakeUncompressedClip(
    std::int32_t frames, std::int32_t bones, const std::function<ChrCntl_Transform(std::int32_t, std::int32_t)>& pose) {
    std::vector<std::uint8_t> data(kUncompressedHeaderBytes +
                                   kUncompressedRecordBytes * static_cast<std::size_t>(frames * bones));
    data[kUncompressedBonesAt] = static_cast<std::uint8_t>(bones);
    for (std::int32_t f = 0; f < frames; ++f) {
        for (std::int32_t b = 0; b < bones; ++b) {
            const ChrCntl_Transform t = pose(f, b);
            // Records run frame by frame: with 3 bones, bone 0 of frame 1 is record 3.
            const std::size_t at = kUncompressedHeaderBytes + kUncompressedRecordBytes * static_cast<std::size_t>(f * bones + b);
            const float values[7] = {t.rotation.x,    t.rotation.y,    t.rotation.z,   t.rotation.w,
                                     t.translation.x, t.translation.y, t.translation.z};
            for (int i = 0; i < 7; ++i) {
                PutFloat(data, at + 4 * static_cast<std::size_t>(i), values[i]);
            }
        }
    }
    return data;
}

inline ChrCntl_Transform Translation(float x, float y, float z) {
    ChrCntl_Transform t = ChrCntl_IdentityTransform();
    t.translation = cVector(x, y, z, 1.0f);
    return t;
}

// The motion borrows the clip's bytes, so the vector must outlive it, and a resize means setting
// pointer and size again. The frame count is taken as given and may be smaller than the clip's.
inline ChrCntl_MotionRef_s MakeMotion(const std::vector<std::uint8_t>& data, std::int32_t id, std::int32_t frames,
                                      bool looping) {
    ChrCntl_MotionRef_s ref;
    ref.id = id;
    ref.isLooping = looping ? 1 : 0;
    ref.motion.numFrames = frames;
    ref.motion.compression = ChrCntl_Motion_s::kUncompressed;
    ref.motion.compressedData = data.data();
    ref.motion.dataSize = static_cast<std::uint32_t>(data.size());
    return ref;
}

}  // namespace frame_test
