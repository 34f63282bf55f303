/*
 * Exercises the loader that turns a big-endian effect image into records linked by address. An
 * image comes either from bytes laid out by hand or from an Effect passed through
 * WriteEffectImage; ConsoleImage makes a view of it, and ImageLoad returns the definition or null
 * with an error in the view. On success the tests walk the records with Follow and compare
 * addresses and values. On failure they check the error and, for the damaged images, that no byte
 * was changed. FullEffect supplies the image that the linking, refusal and prefix tests share, so
 * changing its shape affects all three.
 */
#include "effects/pyra_runtime/pyra_image_load.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects/tests/console_image.h"
#include "platform/os/os_address_space.h"
#include "tools/formats/effect_writer.h"

namespace {

using namespace Pyra::Bin;
using Tools::Effect::Effect;

// Gives the value a loaded link should hold when it leads to this offset in the image.
std::uint32_t AddressOf(const Image::ImageView& view, std::uint32_t offset) {
    return view.Address() + offset;
}

// Turns a followed record back into its offset, so that it can be compared with positions in the
// stored bytes. The record must lie inside the view's data, since the subtraction means nothing
// otherwise.
template <class T>
std::uint32_t Offset(const Image::ImageView& view, const T* record) {
    return static_cast<std::uint32_t>(reinterpret_cast<const std::byte*>(record) - view.Data());
}

// Each stored link counts from the start of the record holding it, not from the start of the
// image. The definition sits at 0, so its 0x30 leads to 0x30; the forces record sits at 0x30, so
// its 0x20 leads to 0x50, and 0xFFFFFFD0, which is -0x30, leads back to 0.
TEST(PyraImage, AHandAssembledForceOnlyImageRelocatesFromEachRecord) {
    const std::vector<std::uint8_t> bytes = {
        0x00, 0x01, 0x00, 0x0F, 0x01, 0x02, 0x03, 0x04,  // version, name hash
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // particles, post-processing
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30,  // geometry, forces at 0x30
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // lights, bindings
        0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // next, padding
        0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x00, 0x02,  // 0x30: id, 2 forces
        0x00, 0x00, 0x00, 0x20, 0xFF, 0xFF, 0xFF, 0xD0,  // forces at +0x20, definition at -0x30
        0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // next, padding
        0x3F, 0x80, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x50: force 0, vector (1, 0, 0, 0)
        0x00, 0x00, 0x00, 0x01, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x70: force 1
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    Image::ImageView view = ConsoleImage(bytes);
    const cPyraEffectDefinition* def = Pyra::ImageLoad(view);
    ASSERT_NE(def, nullptr) << view.Error();
    EXPECT_EQ(def->mNameHash.Get(), 0x01020304u);
    // A stored zero means the part is absent and must stay zero. Adding the record's address to it
    // would make a link to the record itself.
    EXPECT_EQ(def->mpParticles.Get(), 0);
    EXPECT_EQ(def->mpLights.Get(), 0);
    const auto* forces = Pyra::Follow<cPyraForceEffect>(def->mpForces);
    ASSERT_EQ(Offset(view, forces), 0x30u);
    EXPECT_EQ(static_cast<std::uint32_t>(forces->mpDef.Get()), view.Address());
    const auto* force = Pyra::Follow<cParticleForce>(forces->mpForces);
    ASSERT_EQ(Offset(view, force), 0x50u);
    // The three fields hold different values, so reading a neighbouring word by mistake shows up:
    // 0x3F800000 is 1.0f, 0x40000000 is 2.0f.
    EXPECT_EQ(force[0].mVector.x.Get(), 1.0f);
    EXPECT_EQ(force[0].mSize.Get(), 2.0f);
    EXPECT_EQ(force[0].mType.Get(), 3u);
}

// An effect with every part: two particle descriptors, the first with two children, post-processing with
// three behaviours, a geometry descriptor, forces and a light.
Effect FullEffect() {
    Effect e;
    e.mNameHash = 0x1234;
    e.mParticleHash = 7;
    Tools::Effect::Descriptor top;
    top.mName = "SPARKS";
    top.mBehaviours.resize(2);
    // The only wave set on this descriptor's behaviours; the linking test reaches it through
    // mpWaveFormAlpha.
    top.mBehaviours[0].mWaves[3] = cParticleWaveForm{};
    top.mScratch.emplace();
    top.mMaterial.emplace();
    top.mMaterial->mTexture = "spark";
    // With this flag set, both frame counts must be above zero or the image is refused, hence the
    // 4 and 2 below.
    top.mMaterial->mRecord.mFlags.Set(kMaterialMultiFrame);
    top.mMaterial->mRecord.mXFrames = 4;
    top.mMaterial->mRecord.mYFrames = 2;
    top.mRecord.mpBehaviour.Set(0x7777);  // stored garbage: loading sets it
    for (int i = 0; i < 2; ++i) {
        Tools::Effect::Descriptor child;
        // Stored garbage again: loading replaces it with a link to the real parent.
        child.mRecord.mpParent.Set(0x5555);
        child.mBehaviours.resize(1);
        child.mMaterial.emplace();
        // Mesh counts of 3 and 4 tell the children apart and show their order, while staying
        // within the limit of 5.
        child.mMaterial->mRecord.mMeshCount.Set(static_cast<std::uint32_t>(3 + i));
        top.mChildren.push_back(child);
    }
    e.mDescriptors.push_back(top);
    // An empty second descriptor gives the first one a next link, which several refusal cases read
    // to find a second record to damage.
    e.mDescriptors.emplace_back();

    Tools::Effect::PluginDescriptor<cPyraPostProDescriptor> post;
    post.mPlugin = "FASTTINT";
    post.mTexture = "screen";
    for (std::uint8_t i = 0; i < 3; ++i) {
        // The first four bytes are the place of the link to the next behaviour, and the last byte
        // numbers the behaviour so that the order can be checked after loading.
        post.mBehaviours.push_back({0, 0, 0, 0, 0x10, 0x20, 0x30, i});
    }
    post.mScratch = std::vector<std::uint8_t>(8, 0);
    e.mPostPro.push_back(post);

    Tools::Effect::PluginDescriptor<cPyraGeomDescriptor> geom;
    geom.mPlugin = "Cube";
    // Just one behaviour here, because a geometry descriptor with two is refused.
    geom.mBehaviours.push_back(std::vector<std::uint8_t>(16, 0));
    geom.mMaterial.emplace();
    geom.mMaterial->mTexture = "stone";
    e.mGeom.push_back(geom);

    e.mForces.emplace();
    e.mForces->mForces.resize(2);

    e.mLights.emplace();
    Tools::Effect::LightDescriptor light;
    light.mBehaviours.resize(2);
    e.mLights->mDescriptors.push_back(light);
    return e;
}

TEST(PyraImage, LoadingLinksEveryRecordAndGivesChildrenTheirParent) {
    const std::vector<std::uint8_t> bytes = Tools::Effect::WriteEffectImage(FullEffect());
    Image::ImageView view = ConsoleImage(bytes);
    const cPyraEffectDefinition* def = Pyra::ImageLoad(view);
    ASSERT_NE(def, nullptr) << view.Error();

    const auto* particles = Pyra::Follow<cPyraParticleEffect>(def->mpParticles);
    ASSERT_NE(particles, nullptr);
    const auto* top = Pyra::Follow<cParticleDescriptor>(particles->mpDescriptors);
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(Pyra::FollowString(top->mpName), "SPARKS");
    // The stored 0x7777 must be gone, replaced by a link to the first behaviour of the list.
    EXPECT_EQ(top->mpBehaviour.Get(), top->mpBehaviours.Get());
    EXPECT_EQ(static_cast<std::uint32_t>(top->mpDef.Get()), view.Address());
    EXPECT_EQ(top->mpParent.Get(), 0);
    const auto* first = Pyra::Follow<cParticleBehaviour>(top->mpBehaviours);
    ASSERT_NE(Pyra::Follow<cParticleBehaviour>(first->mpNext), nullptr);
    EXPECT_NE(Pyra::Follow<cParticleWaveForm>(first->mpWaveFormAlpha), nullptr);
    EXPECT_STREQ(Pyra::FollowString(Pyra::Follow<cParticleMaterial>(top->mpMaterial)->mpTextureName), "spark");
    EXPECT_NE(Pyra::Follow<cParticleDescriptor>(top->mpNext), nullptr);

    std::uint32_t meshes = 3;
    int children = 0;
    for (auto* child = Pyra::Follow<cParticleDescriptor>(top->mpChild); child != nullptr;
         child = Pyra::Follow<cParticleDescriptor>(child->mpNext), ++meshes, ++children) {
        EXPECT_EQ(Pyra::Follow<cParticleDescriptor>(child->mpParent), top);
        EXPECT_EQ(Pyra::Follow<cParticleMaterial>(child->mpMaterial)->mMeshCount.Get(), meshes);
    }
    // Without this count, an empty child list would pass, as the loop body would never run.
    EXPECT_EQ(children, 2);

    // Post-processing behaviours link from their descriptor.
    const auto* post = Pyra::Follow<cPyraPostProDescriptor>(Pyra::Follow<cPyraPostProEffect>(def->mpPostPro)->mpDescriptors);
    ASSERT_NE(post, nullptr);
    std::vector<std::uint8_t> tints;
    // These behaviours are plain bytes with no record type here, so the link is read from the
    // first four bytes of each one.
    for (auto* b = Pyra::Follow<std::uint8_t>(post->mpBehaviours); b != nullptr;
         b = Pyra::Follow<std::uint8_t>(*reinterpret_cast<const Link*>(b))) {
        tints.push_back(b[7]);
    }
    EXPECT_EQ(tints, (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_STREQ(Pyra::FollowString(post->mpTextureName), "screen");

    const auto* geom = Pyra::Follow<cPyraGeomDescriptor>(Pyra::Follow<cPyraGeomEffect>(def->mpGeom)->mpDescriptors);
    ASSERT_NE(geom, nullptr);
    EXPECT_STREQ(Pyra::FollowString(geom->mpPluginName), "Cube");
    EXPECT_EQ(geom->mpBehaviour.Get(), geom->mpBehaviours.Get());

    const auto* light =
        Pyra::Follow<cPyraLightDescriptor>(Pyra::Follow<cPyraLightEffect>(def->mpLights)->mpDescriptors);
    ASSERT_NE(light, nullptr);
    const auto* lb = Pyra::Follow<cPyraLightBehaviour>(light->mpBehaviours);
    ASSERT_NE(lb, nullptr);
    EXPECT_NE(Pyra::Follow<cPyraLightBehaviour>(lb->mpNext), nullptr);
    EXPECT_EQ(Pyra::Follow<cPyraForceEffect>(def->mpForces)->mForceCount.Get(), 2u);
}

TEST(PyraImage, ALightsScratchLinkCountsFromTheScratchBehaviour) {
    Effect e;
    e.mLights.emplace();
    Tools::Effect::LightDescriptor light;
    light.mBehaviours.resize(1);
    e.mLights->mDescriptors.push_back(light);
    std::vector<std::uint8_t> bytes = Tools::Effect::WriteEffectImage(e);
    // The scratch behaviour's link, at descriptor + 48 + 108, leads to the listed behaviour.
    const std::uint32_t part = 48;
    // Worked through, the part is at 48, the descriptor at 80, its scratch behaviour at 128 and
    // the listed behaviour at 256. The link field is then at 236 and holds 256 - 128 = 128.
    // Counted from the descriptor instead, the same 128 would lead to 208, so the final check
    // tells the two bases apart.
    const std::uint32_t descriptor = part + 32;  // after the 24-byte part, aligned
    const std::uint32_t behaviour = descriptor + 176;
    const std::uint32_t field = descriptor + 48 + 108;
    const std::int32_t link = static_cast<std::int32_t>(behaviour - (descriptor + 48));
    for (int i = 0; i < 4; ++i) {
        bytes[field + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(link) >> (24 - 8 * i));
    }
    Image::ImageView view = ConsoleImage(bytes);
    const cPyraEffectDefinition* def = Pyra::ImageLoad(view);
    ASSERT_NE(def, nullptr) << view.Error();
    const auto* d = Pyra::Follow<cPyraLightDescriptor>(Pyra::Follow<cPyraLightEffect>(def->mpLights)->mpDescriptors);
    // Confirms the offsets worked out by hand; if the layout moved, the patch above would have
    // landed in some other field.
    ASSERT_EQ(Offset(view, d), descriptor);
    EXPECT_EQ(static_cast<std::uint32_t>(d->mBehaviourTemp.mpNext.Get()), AddressOf(view, behaviour));
}

// One way to spoil FullEffect. The edit runs before the image is written and the patch after it;
// either may be null and is then skipped. A null message means that only the image name and the
// offset are looked for in the error.
struct Refusal {
    const char* what;
    std::function<void(Effect&)> edit;                        // on the records
    std::function<void(std::vector<std::uint8_t>&)> patch;   // on the bytes
    const char* message;
};

// Stores the value high byte first, so 0x0001000E becomes 00 01 00 0E. The caller must leave four
// bytes from the given position.
void PutBe(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

std::uint32_t GetBe(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // Each byte is widened to unsigned before its shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The first top-level descriptor's offset in an image of FullEffect.
std::uint32_t FirstDescriptor(const std::vector<std::uint8_t>& bytes) {
    // Two hops, each counted from its own record: the word at 8 leads from the definition to the
    // particle part, and the word 4 bytes into the part leads on to the descriptor.
    const std::uint32_t part = GetBe(bytes, 8);
    return part + GetBe(bytes, part + 4);
}

TEST(PyraImage, UnsoundImagesAreRefusedWholeWithTheirNameAndOffset) {
    // The word at 8 is the particle link. Setting it to the image size points just past the last
    // byte, 0x22 breaks the alignment, and 0xFFFFFFF0 is -16, before the start.
    const std::vector<Refusal> cases = {
        {"version", nullptr, [](auto& b) { b[3] = 0x0E; }, "version 0x0001000E"},
        {"part outside", nullptr, [](auto& b) { PutBe(b, 8, static_cast<std::uint32_t>(b.size())); }, "outside"},
        {"part misaligned", nullptr, [](auto& b) { PutBe(b, 8, 0x22); }, "align"},
        {"negative link", nullptr, [](auto& b) { PutBe(b, 8, 0xFFFFFFF0); }, "outside"},
        {"descriptor list in a circle", nullptr,
         [](auto& b) {
             const std::uint32_t a = FirstDescriptor(b);
             const std::uint32_t next = a + GetBe(b, a + 88);
             // The subtraction wraps to a negative link, which leads from the second descriptor
             // back to the first.
             PutBe(b, next + 88, a - next);
         },
         "circle"},
        {"child leads back to an ancestor", nullptr,
         [](auto& b) {
             const std::uint32_t a = FirstDescriptor(b);
             const std::uint32_t next = a + GetBe(b, a + 88);
             // The word at 84 is the child link, so the first descriptor would be reached a second
             // time, as a child of the one after it.
             PutBe(b, next + 84, a - next);
         },
         "circle"},
        {"string runs off the end", nullptr,
         [](auto& b) {
             b.push_back('X');
             // The name now starts at the appended X, the last byte of the image, with no
             // terminating zero after it. The byte must be added first, since the link is worked
             // out from the new size.
             PutBe(b, FirstDescriptor(b) + 72, static_cast<std::uint32_t>(b.size() - 1 - FirstDescriptor(b)));
         },
         "past the end"},
        {"child with six meshes",
         [](Effect& e) { e.mDescriptors[0].mChildren[1].mMaterial->mRecord.mMeshCount.Set(6); }, nullptr,
         "more than 5 meshes"},
        {"several frames but none across",
         [](Effect& e) { e.mDescriptors[0].mMaterial->mRecord.mXFrames = 0; }, nullptr, "0 frames"},
        {"several frames but none down",
         [](Effect& e) { e.mDescriptors[0].mChildren[0].mMaterial->mRecord.mFlags.Set(kMaterialMultiFrame); }, nullptr,
         "0 frames"},
        {"two geometry behaviours",
         [](Effect& e) {
             auto& behaviours = e.mGeom[0].mBehaviours;
             behaviours.push_back(behaviours[0]);
             behaviours[0][3] = 0x40;  // a stored link to anything at all
         },
         nullptr, "more than one behaviour"},
        {"more forces than bytes",
         [](Effect& e) { e.mForces->mForces.resize(1); }, [](auto& b) {
             // At 32 bytes a force, this count needs 0x200000000 bytes, which wraps to 0 in 32
             // bits, so a size check done in 32-bit arithmetic would let it through.
             PutBe(b, GetBe(b, 20) + 4, 0x10000000);
         }, "more forces"},
        {"a child overlapping its parent's rewritten fields", nullptr,
         [](auto& b) {
             const std::uint32_t a = FirstDescriptor(b);
             const std::uint32_t second = a + GetBe(b, a + 88);
             // Four keeps the link on a word boundary, so the refusal comes from the overlap and
             // not from alignment.
             PutBe(b, second + 84, 4);  // a child four bytes into its parent
         },
         "overlap"},
        {"last record cut short",
         nullptr, [](auto& b) { b.resize(b.size() - 16); }, nullptr},
    };
    for (const Refusal& c : cases) {
        Effect e = FullEffect();
        if (c.edit) {
            c.edit(e);
        }
        std::vector<std::uint8_t> bytes = Tools::Effect::WriteEffectImage(e);
        if (c.patch) {
            c.patch(bytes);
        }
        Image::ImageView view = ConsoleImage(bytes, SIZE_MAX, "fx_sparks.peb");
        // Copied before loading, so that the comparison below catches a loader that rewrites some
        // links and only then finds the fault.
        const std::vector<std::uint8_t> before(reinterpret_cast<const std::uint8_t*>(view.Data()),
                                               reinterpret_cast<const std::uint8_t*>(view.Data()) + view.Size());
        EXPECT_EQ(Pyra::ImageLoad(view), nullptr) << c.what;
        EXPECT_NE(view.Error().find("fx_sparks.peb' at offset 0x"), std::string::npos) << c.what << ": " << view.Error();
        if (c.message != nullptr) {
            EXPECT_NE(view.Error().find(c.message), std::string::npos) << c.what << ": " << view.Error();
        }
        EXPECT_EQ(0, std::memcmp(before.data(), view.Data(), before.size())) << c.what << ": changed";
    }
}

// Cuts the image at each length from 0 to one byte short of whole, so the end of the data may fall
// inside any record, link or string.
TEST(PyraImage, EveryShorterPrefixOfAnImageIsRefused) {
    const std::vector<std::uint8_t> bytes = Tools::Effect::WriteEffectImage(FullEffect());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        Image::ImageView view = ConsoleImage(bytes, size);
        EXPECT_EQ(Pyra::ImageLoad(view), nullptr) << size;
        // A null result alone would not show that the failure was also recorded in the view.
        EXPECT_FALSE(view.Ok()) << size;
    }
}

}  // namespace
