// The least cut-scene runtime: sequence binaries checked at the boundary, and sequences started, stepped,
// stopped and chained against a small game side.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "animation/corvel/corvel_runtime.h"
#include "tools/formats/sequence_writer.h"

namespace {

using namespace QV::Corvel;

std::vector<std::uint8_t> TwoKeySequence(const char* name = "Intro", float length = 2.0f) {
    Tools::SequenceSource source;
    source.name = name;
    source.length = length;
    source.cameraKeys.push_back({0.0f, 7, {100.0f, 200.0f, 300.0f}, {0.0f, 90.0f, 0.0f}, 0.5f});
    source.cameraKeys.push_back({1.0f, 8, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.25f});
    return Tools::WriteSequenceBin(source);
}

void PutBe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

TEST(SequenceBinTest, AWrittenBinaryReadsBackInPlace) {
    const std::vector<std::uint8_t> bytes = TwoKeySequence();
    const SequenceBin* bin = CheckSequenceBin(bytes.data(), bytes.size());
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(SequenceName(*bin), "Intro");
    EXPECT_FLOAT_EQ(bin->mLength.Get(), 2.0f);
    ASSERT_EQ(bin->mNumCameraKeys.Get(), 2u);
    EXPECT_EQ(SequenceCameraKeys(*bin)[1].mCameraId.Get(), 8u);
    EXPECT_FLOAT_EQ(SequenceCameraKeys(*bin)[0].mPosition[2].Get(), 300.0f);
}

TEST(SequenceBinTest, HandAssembledHeaderWithoutKeys) {
    std::vector<std::uint8_t> bytes(0x94, 0);
    std::memcpy(bytes.data(), "CVSQ", 4);
    PutBe32(bytes, 0x04, 1);
    std::memcpy(bytes.data() + 0x08, "Hand", 4);
    PutBe32(bytes, 0x88, 0x3F800000u);  // 1.0
    const SequenceBin* bin = CheckSequenceBin(bytes.data(), bytes.size());
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(SequenceName(*bin), "Hand");
    EXPECT_FLOAT_EQ(bin->mLength.Get(), 1.0f);
}

TEST(SequenceBinTest, EveryTruncationIsRefused) {
    const std::vector<std::uint8_t> bytes = TwoKeySequence();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(CheckSequenceBin(prefix.empty() ? nullptr : prefix.data(), prefix.size()), nullptr) << size;
    }
}

TEST(SequenceBinTest, MalformedHeadersAreRefused) {
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"magic", 0x00, 0x43565351u + 1},
        {"version 2", 0x04, 2},
        {"version 0", 0x04, 0},
        {"negative length", 0x88, 0xBF800000u},
        {"not-a-number length", 0x88, 0x7FC00000u},
        {"key table past the end", 0x90, 0x100},
        {"key table inside the header", 0x90, 0x10},
        {"misaligned key table", 0x90, 0x95},
        {"offset beyond the size", 0x90, 0xFFFFFFF0u},
        {"more keys than the data", 0x8C, 3},
        {"a huge key count", 0x8C, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = TwoKeySequence();
        PutBe32(bytes, c.at, c.value);
        EXPECT_EQ(CheckSequenceBin(bytes.data(), bytes.size()), nullptr) << c.what;
    }
    std::vector<std::uint8_t> unterminated = TwoKeySequence();
    std::memset(unterminated.data() + 0x08, 'A', kSequenceNameLength);
    EXPECT_EQ(CheckSequenceBin(unterminated.data(), unterminated.size()), nullptr) << "a name without its end";
    std::vector<std::uint8_t> oversized = TwoKeySequence();
    oversized.resize(oversized.size() + 4096, 0xEE);
    EXPECT_NE(CheckSequenceBin(oversized.data(), oversized.size()), nullptr) << "trailing bytes are ignored";
}

// The game side: a pool of cameras that log their updates, and hooks that log the manager's calls.
class LoggingCamera final : public CorvelCamera {
public:
    void BeginUpdate() override { mUpdates.push_back(mCameraId); }
    void StopCamera() override { ++mStops; }
    void StopInterpolation(bool) override {}
    std::vector<std::int32_t> mUpdates;
    int mStops = 0;
};

class PoolInterface final : public CorvelCreationInterface {
public:
    CorvelActor* CreateCorvelActor(std::int32_t) override { return nullptr; }
    CorvelCamera* CreateCorvelCamera(std::int32_t index) override {
        return index >= 0 && index < 2 ? &mCameras[static_cast<std::size_t>(index)] : nullptr;
    }
    CorvelVfx* CreateCorvelVfx(std::int32_t) override { return nullptr; }
    void DeleteCorvelActor(CorvelActor*) override {}
    void DeleteCorvelCamera(CorvelCamera*) override {}
    void DeleteCorvelVfx(CorvelVfx*) override {}
    std::array<LoggingCamera, 2> mCameras;
};

class HookManager final : public CorvelManager {
public:
    HookManager() { Initialize(nullptr, nullptr, &mPool, nullptr, nullptr, &mScreenFx); }
    ~HookManager() override { Shutdown(); }
    void StopIGC() override { ++mStops; }
    PoolInterface mPool;
    CorvelScreenFx mScreenFx;
    int mStops = 0;
};

std::vector<std::uint32_t> gChained;

TEST(CorvelRuntimeTest, ASequenceStepsItsCameraAndStopsAtItsEnd) {
    const std::vector<std::uint8_t> bytes = TwoKeySequence();
    HookManager manager;
    const SequenceBin* bin = manager.ParseSequenceBin(bytes.data(), bytes.size());
    ASSERT_NE(bin, nullptr);
    Sequence* seq = manager.StartSequenceFromBinary(bin);
    ASSERT_NE(seq, nullptr);
    EXPECT_TRUE(seq->IsRunning());
    EXPECT_EQ(manager.GetSequencer().IsAnySequenceRunning(), seq);
    LoggingCamera& camera = manager.mPool.mCameras[0];
    EXPECT_EQ(manager.mPool.mCameraStates[0], CorvelCreationInterface::kElementInUse);
    EXPECT_FLOAT_EQ(camera.mvCamPos[1], 200.0f);
    manager.Process(0.5f);
    manager.Process(0.75f);
    EXPECT_EQ(camera.mUpdates, (std::vector<std::int32_t>{7, 7, 8}));
    EXPECT_FLOAT_EQ(camera.mCamFOV, 0.25f);
    manager.Process(1.0f);
    EXPECT_FALSE(seq->IsRunning());
    EXPECT_EQ(camera.mStops, 1);
    EXPECT_EQ(manager.mStops, 1);
    EXPECT_EQ(manager.GetSequencer().IsAnySequenceRunning(), nullptr);
    manager.mPool.Reinitialize();
    EXPECT_EQ(manager.mPool.mCameraStates[0], CorvelCreationInterface::kElementUnused);
}

TEST(CorvelRuntimeTest, AnEndedSequenceChainsButAnInterruptedOneDoesNot) {
    const std::vector<std::uint8_t> bytes = TwoKeySequence("Chained", 0.5f);
    HookManager manager;
    const SequenceBin* bin = manager.ParseSequenceBin(bytes.data(), bytes.size());
    gChained.clear();
    Sequence* first = manager.StartSequenceFromBinary(bin);
    first->mChainSequenceHash = 1234;
    first->mChainCallbackFn = [](std::uint32_t hash) { gChained.push_back(hash); };
    manager.Process(1.0f);
    EXPECT_EQ(gChained, std::vector<std::uint32_t>{1234});

    Sequence* second = manager.StartSequenceFromBinary(bin);
    second->mChainSequenceHash = 99;
    second->mChainCallbackFn = [](std::uint32_t hash) { gChained.push_back(hash); };
    second->Stop(true, 0.0f);
    EXPECT_EQ(gChained.size(), 1u);
    EXPECT_EQ(manager.mStops, 2);

    Sequence* waiting = manager.StartSequenceFromBinary(bin);
    waiting->mWaitAtEnd = true;
    manager.Process(5.0f);
    EXPECT_TRUE(waiting->IsRunning()) << "a sequence told to wait stays at its end";
}

TEST(CorvelRuntimeTest, TheSequencerWalksRunningSequencesAndRefusesWhenFull) {
    const std::vector<std::uint8_t> bytes = TwoKeySequence();
    HookManager manager;
    const SequenceBin* bin = manager.ParseSequenceBin(bytes.data(), bytes.size());
    EXPECT_EQ(manager.StartSequenceFromBinary(nullptr), nullptr);
    std::vector<Sequence*> started;
    for (std::size_t i = 0; i < CorvelSequencer::kMaxSequences; ++i) {
        started.push_back(manager.StartSequenceFromBinary(bin));
    }
    EXPECT_EQ(manager.StartSequenceFromBinary(bin), nullptr);
    started[1]->Stop(true, 0.0f);
    CorvelSequencer& sequencer = manager.GetSequencer();
    EXPECT_EQ(sequencer.GetNextRunningSequence(nullptr), started[0]);
    EXPECT_EQ(sequencer.GetNextRunningSequence(started[0]), started[2]);
    EXPECT_EQ(sequencer.GetNextRunningSequence(started.back()), nullptr);
}

}  // namespace
