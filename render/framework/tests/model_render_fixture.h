// The model renderer over a scene in test memory, the material and texture managers, and an
// animated-material stand-in that records every registration and draw.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/modules/camera.h"
#include "platform/gx/gx.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/framework/gropers.h"
#include "render/framework/models/model_relocate.h"
#include "render/framework/models/model_render.h"
#include "render/framework/tests/model_fixture.h"
#include "render/framework/tests/scubi_fixture.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"

namespace model_test {

// Slots are one-based positions in mRegistered. Entries are never removed, so a slot number stays
// valid for the whole test and the tests can index the log in the order materials were prepared.
class RecordingGropers final : public iGropers {
public:
    struct Registration {
        std::string texture;
        std::string group;
        std::int32_t layer;
        std::int32_t type;
        bool prePass;  // flags bit 0: a fade renderer's pre-pass material
        std::int16_t material;
    };
    struct DrawCall {
        eGroperEntry entry;
        GroperDraw draw;
    };

    std::uint16_t TextureRegister(const char* texture, const char* group, std::int32_t layer, std::int32_t type,
                                  std::uint32_t flags, const void*, float, bool) override {
        const auto index = static_cast<std::uint16_t>(mRegistered.size() + 1);  // slot 0 is none
        // A material of its own, so that the renderer's settings can be read back.
        const std::int16_t material =
            EngineMaterialManager::_Register_Material(0, 0, index + 1u, 0, __FILE__, __LINE__);
        // Null names are stored as empty strings, because building a std::string from a null
        // pointer is undefined.
        mRegistered.push_back({texture != nullptr ? texture : "", group != nullptr ? group : "", layer, type,
                               (flags & 1) != 0, material});
        // The hook runs after the entry is stored, so a hook that advances the clock charges that
        // time to the material just registered.
        if (mOnRegister) {
            mOnRegister();
        }
        return index;
    }
    void TexturePostRegister(std::uint16_t) override {}
    // Logs the slot and leaves its entry in mRegistered, so later registrations do not reuse the
    // number.
    void TextureUnRegister(std::uint16_t index) override { mUnregistered.push_back(index); }
    // With two registrations, slot 2 reads entry 1, while slot 0 and slot 3 both give material 0.
    [[nodiscard]] std::int16_t BaseMaterial(std::uint16_t index) const override {
        return index != kNone && index <= mRegistered.size() ? mRegistered[index - 1].material : 0;
    }
    // The record is copied but its pointers are not followed, so tests may compare the addresses
    // of primitives, matrices and lights.
    void Draw(eGroperEntry entry, const GroperDraw& draw) override { mDraws.push_back({entry, draw}); }
    void SetTime(const cTime&) override {}
    void SetCamera(const cCamera&) override {}

    std::vector<Registration> mRegistered;
    std::vector<std::uint16_t> mUnregistered;
    std::vector<DrawCall> mDraws;
    std::function<void()> mOnRegister;
};

class ModelRenderTest : public ScubiTest {
protected:
    void SetUp() override {
        ScubiTest::SetUp();
        FinishRenderPass();
        ConsoleMemory::Reset();
        ASSERT_TRUE(texture_test::InitSceneInMemory(mSceneMemory));
        ASSERT_TRUE(Scene::Begin());
        // Both managers must be up before a model is built, since RecordingGropers registers an
        // engine material for every texture slot it hands out.
        EngineMaterialManager::Init(&mTextures);
        ASSERT_TRUE(EngineTextureManager::Init(&mTextures, &mTextures));
        cModelRender::AppInit(&mAlloc);
        // Tests start with deferred preparation: BuildModel returns with the materials still to be
        // prepared. Build switches this off around its own call.
        cModelRender::gbShouldPrepareAsync = true;
        // Clip space is the cube of side 2 about the origin.
        RenderRegionManager::active_RenderRegion = 0;
        RenderRegionManager::ScreenCull[0].BuildIdentity();
        mIdentity.BuildIdentity();
        mCamera.mPos = cVector(0, 0, 0, 0);
        mCamera.mLodScale2 = 1.0f;  // near enough for the finest level
    }
    void TearDown() override {
        // An Update may stop when its time is used up, so one call need not empty the preparing
        // list.
        while (!cModelRender::IsPrepareComplete()) {
            cModelRender::Update();
        }
        // The renderer shuts down before the material and texture managers it registers with, and
        // the scene closes after them.
        cModelRender::AppDeInit();
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::End(true);
        Scene::Close();
        RenderRegionManager::Reset();
        Host::ResetGX();
        Host::ResetVideo();
        ScubiTest::TearDown();
    }

    // A relocated copy of a model in console memory.
    std::uint8_t* Load(const Tools::RpmModel& model, Tools::RpmLayout* layout = nullptr) {
        const std::vector<std::uint8_t> bytes = Write(model, layout);
        std::uint8_t* block = ConsoleMemory::Copy(bytes);
        // Build passes this size on, so it must still belong to the block being built. Loading
        // another model in between would pair the old block with the new size.
        mSize = static_cast<std::uint32_t>(bytes.size());
        // A fatal ASSERT cannot be used here, because it returns without a value.
        EXPECT_TRUE(ModelFile::Relocate(block, mSize, "test.rpm"));
        return block;
    }
    // Built and fully prepared.
    void Build(cModelRender& r, std::uint8_t* block, const char* group = nullptr,
               cModelRender::eType type = cModelRender::eTYPE_NORMAL) {
        r.Init(nullptr, group, 0, type, false);
        cModelRender::gbShouldPrepareAsync = false;
        r.BuildModel(block, mSize, cModelRender::kNoIdentity);
        cModelRender::gbShouldPrepareAsync = true;
    }

    std::vector<std::uint8_t> mSceneMemory;
    texture_test::TextureTestMemory mTextures;
    RecordingGropers mGropers;
    // Declared after mGropers, so it is constructed later and destroyed earlier, and the installed
    // pointer does not outlive its object.
    ScopedService<iGropers> mInstall{&mGropers};
    Host::ReportCapture mQuiet;
    std::uint32_t mSize = 0;
    cMatrix mIdentity;
    cCamera mCamera;
};

}  // namespace model_test
