/*
 * Builds a character image and a motion bank image in memory, word by word, for tests to hook up
 * or to damage first. A pointer cell is reserved with Ptr() and filled with Set() once its
 * target's offset is known, so a record can be written after the cell that refers to it. The
 * optional spoil callback runs after the last record and before Finish(), when the offsets handed
 * to it are final. Both public bank functions go through Bank(), which differs between them only
 * in the spoil callback, the names and ids, and the MotionClip it is given.
 */
#include "animation/tests/chr_image_fixture.h"

#include <gtest/gtest.h>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_tree.h"
#include "animation/qrt_runtime/chr_image.h"
#include "animation/tests/frame_fixture.h"

namespace image_test {

std::vector<std::uint8_t> CharacterImage(const std::function<void(ImageBuilder&, std::uint32_t)>& spoil,
                                         std::uint32_t typeId, const std::vector<std::uint32_t>& containers) {
    ImageBuilder b;
    b.U32(0);   // relocation table, set at the end
    b.U32(26);  // version
    b.U32(typeId);
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.U32(1);  // 24 skeletons
    const std::uint32_t skeletons = b.Ptr();
    b.U32(1);  // 32 filters
    const std::uint32_t filters = b.Ptr();
    for (int i = 0; i < 4; ++i) {  // 40 run-time fields
        b.U32(0);
    }
    b.F32(1.0f);                                           // 56 base scale
    b.U32(0);                                              // 60
    b.U32(0);                                              // 64 locators
    b.U32(static_cast<std::uint32_t>(containers.size()));  // 68 containers
    const std::uint32_t containersAt = b.Ptr();
    b.U32(1);  // 76 pose adjustments
    const std::uint32_t adjustments = b.Ptr();
    for (int i = 0; i < 9; ++i) {  // 84 .. 116
        b.U32(0);
    }
    // A word too many or too few above would shift the later fields, so the count is checked here.
    // EXPECT is used because ASSERT returns without a value, which a function returning a vector
    // cannot do.
    EXPECT_EQ(b.Here(), QV::QRT::kCharacterHeaderBytes);
    b.Set(skeletons, b.Here());
    b.U32(0x77);  // skeleton id
    b.U32(2);
    const std::uint32_t bones = b.Ptr();
    b.U32(0);
    b.U32(0);
    const std::uint32_t mapping = b.Ptr();
    b.Set(bones, b.Here());
    for (int i = 0; i < 2; ++i) {
        // Bone 0 gets -1, stored as 0xFFFFFFFF, and is the root; bone 1 gets parent 0.
        b.U32(static_cast<std::uint32_t>(i - 1));  // parent
        b.U32(0);
        b.U32(0);
        b.U32(1);  // animated
        b.U32(0);
    }
    b.Set(mapping, b.Here());
    // The mapping goes through two levels: the skeleton points to a list of table pointers, here
    // just one, and that points to the values 0, 1, 2.
    const std::uint32_t table = b.Ptr();
    b.Set(table, b.Here());
    b.U32(0);
    b.U32(1);
    b.U32(2);
    b.Set(filters, b.Here());
    b.U32(9);  // filter id
    const std::uint32_t filter = b.Ptr();
    b.Set(filter, b.Here());
    const std::uint32_t words = b.Ptr();
    b.U32(2);
    b.Set(words, b.Here());
    // One bit per bone: 3 sets bits 0 and 1, so the filter takes in both bones.
    b.U32(3);
    b.Set(adjustments, b.Here());
    b.U32(4);
    b.U32(1);
    const std::uint32_t deltas = b.Ptr();
    b.Set(deltas, b.Here());
    // The delta is a rotation of 0, 0, 0, 1, then a translation of 0, 0.5, 0, then the bone it
    // applies to, whose offset is kept for spoil.
    b.F32(0.0f);
    b.F32(0.0f);
    b.F32(0.0f);
    b.F32(1.0f);
    b.F32(0.0f);
    b.F32(0.5f);
    b.F32(0.0f);
    const std::uint32_t bone = b.U32(1);
    // With no containers the cell still gets a target, the offset just after the delta, while the
    // count in the header is 0.
    b.Set(containersAt, b.Here());
    for (const std::uint32_t id : containers) {
        b.U32(id);
    }
    // Calling an empty std::function throws, so the default argument and a nullptr are skipped.
    if (spoil) {
        spoil(b, bone);
    }
    return b.Finish();
}

namespace {

struct MotionClip {
    std::vector<std::uint8_t> bytes;
    std::uint32_t compression = 0;
    std::uint32_t skew = 0;  // of the motion record past a 16-byte boundary
};

std::vector<std::uint8_t> Bank(const std::function<void(ImageBuilder&, const BankParts&)>& spoil, const char* stateName,
                               std::uint32_t containerId, const MotionClip& clip) {
    ImageBuilder b;
    BankParts parts;
    b.U32(0);
    b.U32(11);
    b.U32(containerId);
    b.U32(0x1234);  // character type
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.U32(0);  // 28 flags
    b.U32(16);
    b.U32(1);  // 36 states
    const std::uint32_t states = b.Ptr();
    b.U32(1);  // 44 motions
    const std::uint32_t motions = b.Ptr();
    b.U32(1);  // 52 rules
    const std::uint32_t rules = b.Ptr();
    b.U32(0);
    b.U32(0);
    EXPECT_EQ(b.Here(), QV::QRT::kBankHeaderBytes);
    const std::uint32_t name = b.String(stateName);
    const std::uint32_t eventName = b.String("footfall");
    b.Set(states, b.Here());
    const std::uint32_t stateSlot = b.Ptr();
    b.Set(stateSlot, b.Here());
    // The name is already written, so its offset goes straight into the cell and no later Set() is
    // needed.
    b.Ptr(name);
    const std::uint32_t tree = b.Ptr();
    // Sequence -> FrameRate(2) -> Motion
    parts.sequence = b.Here();
    b.Set(tree, parts.sequence);
    // A node starts with its kind, its child count and a 16-bit slot; the three nodes take slots
    // 0, 1 and 2.
    b.Bytes({kNodeSequence, 1, 0, 0});
    b.U32(0);
    b.U32(0);
    const std::uint32_t seqChild = b.Ptr();
    parts.rateNode = b.Here();
    b.Set(seqChild, parts.rateNode);
    b.Bytes({kNodeFrameRate, 1, 0, 1});
    const std::uint32_t rateInfo = b.Ptr();
    b.U32(0);
    const std::uint32_t rateChild = b.Ptr();
    b.Set(rateInfo, b.Here());
    b.F32(2.0f);
    const std::uint32_t motionNode = b.Here();
    b.Set(rateChild, motionNode);
    b.Bytes({kNodeMotion, 0, 0, 2});
    b.U32(0);
    const std::uint32_t rounding = b.Ptr();
    const std::uint32_t motionRef = b.Ptr();
    b.Set(rounding, b.Here());
    b.U32(0);  // whole frames
    b.Set(motions, b.Here());
    const std::uint32_t motionSlot = b.Ptr();
    b.Align(16);
    // Padding goes in as whole words, so skew must be a multiple of 4: a skew of 6 would move the
    // record by 8.
    for (std::uint32_t i = 0; i < clip.skew; i += 4) {
        b.U32(0);
    }
    parts.motion = b.Here();
    b.Set(motionSlot, parts.motion);
    b.Set(motionRef, parts.motion);
    for (const std::uint32_t v : {21u, 1u, 1u, 0u, 0xFFFFFFFFu, 9u, 0u, 4u, 0u, clip.compression, 0u, 1u}) {
        b.U32(v);  // id .. events count
    }
    const std::uint32_t events = b.Ptr();
    // Fills the record up to the fixed data offset of 64 bytes, after which the clip moves on to a
    // 16-byte boundary. With skew 0 it starts 64 bytes after the record; with skew 4 the end at 68
    // rounds up to 80, which is 76 bytes after it.
    while (b.Here() < parts.motion + QV::QRT::kMotionDataOffset) {
        b.U32(0);
    }
    b.Align(16);
    for (const std::uint8_t byte : clip.bytes) {
        b.Bytes({byte});
    }
    parts.event = b.Here();
    b.Set(events, parts.event);
    b.F32(2.0f);
    b.Ptr(eventName);
    b.Bytes({0, 0xFF, 0xFF, 0});
    b.U32(0);
    b.Set(rules, b.Here());
    const std::uint32_t ruleSlot = b.Ptr();
    parts.rule = b.Here();
    b.Set(ruleSlot, parts.rule);
    b.U32(0xFFFFFFFFu);  // from any state
    b.F32(0.0f);
    b.F32(100.0f);
    b.U32(static_cast<std::uint32_t>(-4));
    const std::uint32_t condition = b.Ptr();
    // The target is the bank's own state under whatever name the caller chose, so the rule stays
    // resolvable.
    b.U32(static_cast<std::uint32_t>(QV::QRT::Character_MakeStateId(stateName)));
    b.F32(0.0f);
    for (int i = 0; i < 5; ++i) {
        b.U32(0);
    }
    b.U32(0);
    b.U32(0);
    b.Set(condition, b.Here());
    // A constant of 1 makes the condition hold at all times.
    b.Bytes({kCondConstant, 0, 0, 0});
    b.F32(1.0f);
    b.U32(0);
    if (spoil) {
        spoil(b, parts);
    }
    return b.Finish();
}

}  // namespace

std::vector<std::uint8_t> BankImage(const std::function<void(ImageBuilder&, const BankParts&)>& spoil,
                                    const char* stateName, std::uint32_t containerId) {
    MotionClip clip;
    // Both bones move to x = frame number, so a test can read from a pose which data frame was
    // sampled.
    clip.bytes = frame_test::MakeUncompressedClip(
        4, 2, [](std::int32_t f, std::int32_t) { return frame_test::Translation(static_cast<float>(f), 0.0f, 0.0f); });
    clip.compression = 3;
    return Bank(spoil, stateName, containerId, clip);
}

std::vector<std::uint8_t> BankImageWithClip(const std::vector<std::uint8_t>& clip, std::uint32_t compression,
                                            std::uint32_t skew) {
    return Bank({}, "Walk", 0x55, MotionClip{clip, compression, skew});
}

}  // namespace image_test
