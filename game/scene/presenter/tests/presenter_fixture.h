// The presenter on a board of forty squares laid out as our board level lays them (ten a side, 10 units
// apart, the start corner at (50, 0, 50)), with a camera entity over every square, his entity in the
// world and an animation plug-in whose clips each last a scripted number of steps.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "entities/hybrids/render_hybrids.h"
#include "game/scene/camera/tests/camera_fixture.h"
#include "game/scene/game_scene_mr_vant.h"
#include "game/scene/presenter/mr_vant_board.h"

class ScriptedAnimation final : public Vant::iMrVantAnimation {
public:
    [[nodiscard]] std::int32_t GetAnimationIdFromName(const char* name) const override {
        if (mUnknown.contains(name)) {
            return -1;
        }
        for (std::size_t i = 0; i < mNames.size(); ++i) {
            if (mNames[i] == name) {
                return static_cast<std::int32_t>(i);
            }
        }
        mNames.emplace_back(name);
        return static_cast<std::int32_t>(mNames.size() - 1);
    }
    void StartAnimationById(std::int32_t id, bool) override {
        mCurrent = id;
        const auto length = mLengths.find(mNames[static_cast<std::size_t>(id)]);
        mLeft = length != mLengths.end() ? length->second : 1;
        mStarted.push_back(mNames[static_cast<std::size_t>(id)]);
    }
    [[nodiscard]] std::int32_t GetCurrentAnimation() const override { return mCurrent; }
    [[nodiscard]] bool IsAnimationComplete() const override { return mLeft <= 0; }
    [[nodiscard]] bool DidAnimationEndLastFrame() const override { return mLeft <= 0; }
    void Configure() override { ++mConfigured; }
    void Cut() override { ++mCuts; }
    [[nodiscard]] float GetCurrentFrame() const override { return mFrame; }
    // One step of the clip playing.
    void Tick() { --mLeft; }

    mutable std::vector<std::string> mNames;
    std::map<std::string, int> mLengths;
    std::set<std::string> mUnknown;  // clips the character lacks
    std::vector<std::string> mStarted;
    std::int32_t mCurrent = -1;
    int mLeft = 0;
    int mConfigured = 0;
    int mCuts = 0;
    float mFrame = -1.0f;
};

class PresenterFixture : public BoardCameraFixture {
protected:
    static cVector SquarePosition(std::int32_t i) {
        const float along = 50.0f - 10.0f * static_cast<float>(i % 10);
        switch (i / 10) {
            case 0:
                return cVector(along, 0.0f, 50.0f, 1.0f);
            case 1:
                return cVector(-50.0f, 0.0f, along, 1.0f);
            case 2:
                return cVector(-along, 0.0f, -50.0f, 1.0f);
            default:
                return cVector(50.0f, 0.0f, -along, 1.0f);
        }
    }

    void SetUp() override {
        // Keeps the render entity types, the presenter's among them, in the test program.
        volatile auto keepRenderTypes = &cHybridBillboard::GetLoadedZoneNum;
        (void)keepRenderTypes;
        BoardCameraFixture::SetUp();
        Vant::gpMrVantSquare = [](std::int32_t index, Vant::sMrVantSquare& out) {
            out.world.BuildIdentity();
            out.world.wa = SquarePosition(index);
            out.yScale = 1.0f;
            out.corner = index % 10 == 0;
            return true;
        };
        for (std::int32_t i = 0; i < 40; ++i) {
            const cVector at = SquarePosition(i);
            mCameraNames[static_cast<std::size_t>(i)] = "BoardCam" + std::to_string(i);  // entities keep the name
            Camera(mCameraNames[static_cast<std::size_t>(i)].c_str(), cVector(at.x * 0.5f, 30.0f, at.z * 0.5f, 1.0f));
        }
        mEntity = Create("HybridRender", Vant::cVNGameSceneMrVant::kEntityName);
        ASSERT_NE(mEntity, nullptr);
        mPresenter.Init();
        mPresenter.Register();
        mPresenter.mpAnimation = &mAnimation;
    }
    void TearDown() override {
        Vant::gpMrVantSquare = nullptr;
        BoardCameraFixture::TearDown();
    }

    // One simulation step: the camera, the presenter, then the clip playing.
    void Step() {
        (void)gVNCameraSystem.UpdateShotState();
        mPresenter.SimUpdate();
        mAnimation.Tick();
    }
    // Placed on a square and settled into idle.
    void StandOn(std::int32_t tile) {
        mPresenter.mToken.mCurrentTile = tile;
        mPresenter.MoveToTile(tile);
        Step();
    }

    std::array<std::string, 40> mCameraNames;
    Vant::cVNGameSceneMrVant& mPresenter = Vant::gVNGameSceneMrVant;
    ScriptedAnimation mAnimation;
    Hybrid* mEntity = nullptr;
};
