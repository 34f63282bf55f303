// The least cut-scene runtime: sequence binaries checked at the boundary, and sequences started, stepped,
// stopped and chained against a small game side.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "animation/corvel/corvel_runtime.h"
#include "tools/formats/sequence_writer.h"

namespace {

using namespace QV::Corvel;

// Camera keys at 0 s and 1 s with ids 7 and 8 and fields of view 0.5 and 0.25, all different so
// that a test can tell which key is in force. The default length of 2 s leaves a second after the
// last key; a length of 0.5 ends the sequence before the second key is reached.
std::vector<std::uint8_t> TwoKeySequence(const char* name = "Intro", float length = 2.0f) {
    Tools::SequenceSource source;
    source.name = name;
    source.length = length;
    source.cameraKeys.push_back({0.0f, 7, {100.0f, 200.0f, 300.0f}, {0.0f, 90.0f, 0.0f}, 0.5f});
    source.cameraKeys.push_back({1.0f, 8, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.25f});
    return Tools::WriteSequenceBin(source);
}

// Stores the value with its highest byte first, whatever the host's byte order: 0x3F800000 becomes
// 3F 80 00 00. It works byte by byte, so the position need not be aligned, but all four bytes must
// already exist, as the vector is not grown.
void PutBe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

TEST(SequenceBinTest, AWrittenBinaryReadsBackInPlace) {
    const std::vector<std::uint8_t> bytes = TwoKeySequence();
    // The result points into the vector's own storage, so the vector must neither change size nor
    // go away while bin is used.
    const SequenceBin* bin = CheckSequenceBin(bytes.data(), bytes.size());
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(SequenceName(*bin), "Intro");
    EXPECT_FLOAT_EQ(bin->mLength.Get(), 2.0f);
    // Asserted rather than expected, because the next line indexes the second key and would read
    // outside the table if there were fewer.
    ASSERT_EQ(bin->mNumCameraKeys.Get(), 2u);
    EXPECT_EQ(SequenceCameraKeys(*bin)[1].mCameraId.Get(), 8u);
    EXPECT_FLOAT_EQ(SequenceCameraKeys(*bin)[0].mPosition[2].Get(), 300.0f);
}

TEST(SequenceBinTest, HandAssembledHeaderWithoutKeys) {
    // A header is 0xA8 bytes. Zero filling does much of the work: the name ends after its four
    // letters, and the counts of keys, actors and operations are 0. Their table offsets are 0 too,
    // which would lie inside the header if there were entries, but is accepted for an empty table.
    std::vector<std::uint8_t> bytes(0xA8, 0);
    std::memcpy(bytes.data(), "CVSQ", 4);
    PutBe32(bytes, 0x04, 1);
    std::memcpy(bytes.data() + 0x08, "Hand", 4);
    PutBe32(bytes, 0x88, 0x3F800000u);  // 1.0
    const SequenceBin* bin = CheckSequenceBin(bytes.data(), bytes.size());
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(SequenceName(*bin), "Hand");
    EXPECT_FLOAT_EQ(bin->mLength.Get(), 1.0f);
}

TEST(SequenceBinTest, HandAssembledActorAndEffectOperation) {
    // Header, one actor of 0x24 bytes and one operation of 0x40 bytes. The actor therefore starts
    // at 0xA8, the operation at 0xA8 + 0x24 = 0xCC, and the data ends at 0x10C.
    std::vector<std::uint8_t> bytes(0xA8 + 0x24 + 0x40, 0);
    std::memcpy(bytes.data(), "CVSQ", 4);
    PutBe32(bytes, 0x04, 1);
    PutBe32(bytes, 0x94, 1);     // one actor
    PutBe32(bytes, 0x98, 0xA8);  // right after the header
    PutBe32(bytes, 0x9C, 1);     // one operation
    PutBe32(bytes, 0xA0, 0xCC);
    PutBe32(bytes, 0xA4, 1);
    // Four different bytes, so a reader that swapped them wrongly would yield another number, such
    // as 0x04030201.
    PutBe32(bytes, 0xA8, 0x01020304u);
    std::memcpy(bytes.data() + 0xAC, "Door", 4);
    // Offsets within the operation, from its start at 0xCC: time +0x00, kind +0x04, effect id
    // +0x08, actor index +0x0C, name +0x10, vector +0x30. The duration at +0x3C stays 0 here.
    PutBe32(bytes, 0xCC, 0x3F000000u);  // 0.5 s
    PutBe32(bytes, 0xD0, 4);            // attach
    PutBe32(bytes, 0xD4, 9);
    PutBe32(bytes, 0xD8, 0);  // actor 0
    std::memcpy(bytes.data() + 0xDC, "Hand", 4);
    PutBe32(bytes, 0xFC, 0x40000000u);  // 2.0
    const SequenceBin* bin = CheckSequenceBin(bytes.data(), bytes.size());
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->mFlags.Get(), kSequenceKillVfxAtEnd);
    EXPECT_EQ(SequenceActors(*bin)[0].mGUID.Get(), 0x01020304u);
    EXPECT_STREQ(SequenceActors(*bin)[0].maName, "Door");
    const SequenceVfxOperation& op = SequenceVfxOperations(*bin)[0];
    EXPECT_FLOAT_EQ(op.mTime.Get(), 0.5f);
    EXPECT_EQ(static_cast<VfxOperation>(op.mOperation.Get()), VfxOperation::Attach);
    EXPECT_EQ(op.mVfxId.Get(), 9u);
    EXPECT_EQ(op.mActorIndex.Get(), 0);
    EXPECT_STREQ(op.maName, "Hand");
    EXPECT_FLOAT_EQ(op.mVector[0].Get(), 2.0f);
}

// Two keys, an actor and the effect operations of one effect: made, started, moved, attached, stopped.
std::vector<std::uint8_t> EffectSequence(bool killAtEnd = false) {
    Tools::SequenceSource source;
    source.name = "Sparkle";
    source.length = 2.0f;
    source.killVfxAtEnd = killAtEnd;
    source.cameraKeys.push_back({0.0f, 7, {}, {}, 0.5f});
    source.actors.push_back({0xABCDu, "Banker"});
    // Each row is time, kind, effect id, actor index, name, vector and duration. An actor index of
    // -1 means none, so the two attach rows cover both an actor and no actor. The move at 0.5 s
    // goes from x = 1 to x = 5 in one second and is still under way when the stop comes at 1 s.
    source.vfxOperations = {
        {0.0f, 0, 5, -1, "Sparks", {1.0f, 2.0f, 3.0f}, 0.0f},
        {0.0f, 1, 5, -1, "", {}, 0.0f},
        {0.5f, 5, 5, -1, "", {5.0f, 2.0f, 3.0f}, 1.0f},
        {0.5f, 4, 5, 0, "Hand", {0.0f, 1.0f, 0.0f}, 0.0f},
        {0.5f, 4, 5, -1, "Hand", {}, 0.0f},
        {1.0f, 2, 5, -1, "", {}, 0.0f},
        {1.0f, 2, 77, -1, "", {}, 0.0f},  // no such effect: reported
    };
    return Tools::WriteSequenceBin(source);
}

TEST(SequenceBinTest, EveryTruncationIsRefused) {
    for (const std::vector<std::uint8_t>& bytes : {TwoKeySequence(), EffectSequence()}) {
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            // Each prefix is copied into a vector of its own, so a read past its end leaves the
            // allocation, where a memory checker can see it, instead of quietly finding the rest
            // of the original.
            const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            // The empty prefix is passed as null, so a null pointer with size 0 has to be refused
            // as well.
            EXPECT_EQ(CheckSequenceBin(prefix.empty() ? nullptr : prefix.data(), prefix.size()), nullptr) << size;
        }
        // The whole binary must pass, or the refusals above would prove nothing about truncation.
        // As one byte less is refused, the last byte belongs to the data too.
        EXPECT_NE(CheckSequenceBin(bytes.data(), bytes.size()), nullptr);
    }
}

TEST(SequenceBinTest, MalformedActorAndEffectTablesAreRefused) {
    // These offsets follow the writer's layout of header, camera keys, actors, operations: the
    // actor is at 0xCC and the seven operations run from 0xF0 to 0x2B0. A change to
    // EffectSequence's camera keys or actors must be carried over here.
    const std::size_t actors = 0xA8 + 0x24;        // one camera key before them
    const std::size_t operations = actors + 0x24;  // one actor
    // Some values catch sums that wrap at 32 bits: 0xFFFFFFFF operations of 0x40 bytes starting at
    // 0xF0 would seem to end at 0xB0, inside the data. Eight operations is just one more than is
    // stored. The index 0xFFFFFFFE is -2, one below the -1 that means none. 0x7F800000 is infinity
    // and 0x7FC00000 is not a number.
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"33 actors", 0x94, 33},
        {"more actors than the data", 0x94, 20},
        {"actor table inside the header", 0x98, 0x40},
        {"misaligned actor table", 0x98, static_cast<std::uint32_t>(actors + 2)},
        {"a huge operation count", 0x9C, 0xFFFFFFFFu},
        {"more operations than the data", 0x9C, 8},
        {"operation table past the end", 0xA0, 0xFFFFFF00u},
        {"an unknown operation", operations + 4, 6},
        {"an actor index past the table", operations + 0x0C, 1},
        {"an actor index below none", operations + 0x0C, 0xFFFFFFFEu},
        {"a non-finite time", operations, 0x7F800000u},
        {"a non-finite duration", operations + 0x3C, 0x7FC00000u},
    };
    for (const auto& c : cases) {
        // A fresh binary for each case, so that exactly one field is wrong and the refusal can be
        // put down to it.
        std::vector<std::uint8_t> bytes = EffectSequence();
        PutBe32(bytes, c.at, c.value);
        EXPECT_EQ(CheckSequenceBin(bytes.data(), bytes.size()), nullptr) << c.what;
    }
    std::vector<std::uint8_t> actorName = EffectSequence();
    // Fills the whole name field, which follows the 4-byte GUID, and so leaves no zero to end it.
    // Read as a C string, such a name would run on into the next record.
    std::memset(actorName.data() + actors + 4, 'A', kSequenceObjectNameLength);
    EXPECT_EQ(CheckSequenceBin(actorName.data(), actorName.size()), nullptr) << "an actor name without its end";
    std::vector<std::uint8_t> effectName = EffectSequence();
    std::memset(effectName.data() + operations + 0x10, 'A', kSequenceObjectNameLength);
    EXPECT_EQ(CheckSequenceBin(effectName.data(), effectName.size()), nullptr) << "an effect name without its end";
}

TEST(SequenceBinTest, MalformedHeadersAreRefused) {
    // The binary is 0xF0 bytes long: the header plus two keys of 0x24. Offset 0xA4 is aligned but
    // still covers the header's last four bytes. Offset 0xFFFFFFF0 plus the 0x48 bytes of keys
    // wraps to 0x38 in 32 bits, which looks harmless. Not-a-number has its own row because a plain
    // "less than zero" test is false for it. The changed magic reads CVSR.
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
        {"key table over the header's end", 0x90, 0xA4},
        {"misaligned key table", 0x90, 0xA9},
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
    // The size passed in may exceed what the tables need; 0xEE instead of zeros makes the extra
    // bytes unlike an empty record.
    oversized.resize(oversized.size() + 4096, 0xEE);
    EXPECT_NE(CheckSequenceBin(oversized.data(), oversized.size()), nullptr) << "trailing bytes are ignored";
}

// The game side: a pool of cameras that log their updates, and hooks that log the manager's calls.
class LoggingCamera final : public CorvelCamera {
public:
    // Logs the inherited id at the time of the call, so the list tells which key was in force at
    // each update, not merely how many updates there were.
    void BeginUpdate() override { mUpdates.push_back(mCameraId); }
    void StopCamera() override { ++mStops; }
    void StopInterpolation(bool) override {}
    std::vector<std::int32_t> mUpdates;
    int mStops = 0;
};

// An actor that only remembers what it was given.
class NamedActor final : public CorvelActor {
public:
    void GetActorPos(float*) override {}
    void SetActorPos(const float*) override {}
    void GetActorMat(float*) override {}
    void ActivateHeadTracking() override {}
    void DeactivateHeadTracking() override {}
    void SetHeadTrackingLookAtPos(const float*) override {}
    void ActorEvent(std::int32_t, const char*) override {}
    void SetActorMat(const float*) override {}
    // The getters give fixed answers and the setters drop their values. What the tests read of an
    // actor are the inherited fields that the runtime fills, mGUID and mActorName.
    float GetActorScale() override { return 1.0f; }
    void SetActorScale(float) override {}
    float GetAnimSpeed() override { return 1.0f; }
    void SetAnimSpeed(float) override {}
    bool IsAnimDone() override { return true; }
    void PlayAnim(const char*, float, float) override {}
    void AttachToActor(CorvelActor*, const char*) override {}
    void DetachFromActor() override {}
    bool CastRayWorldTerrain(const float*, const float*, float*, float*) override { return false; }
    void Dispossess() override {}
    bool IsPossessed() override { return false; }
    void Hide() override {}
    void Show() override {}
    std::int32_t RegisterJawMod() override { return 0; }
    std::int32_t UnregisterJawMod() override { return 0; }
    void TickActor(float, bool, bool) override {}
};

// An effect that logs what the runtime asks of it; attaching is the runtime's own (a report).
class LoggingVfx final : public CorvelVfx {
public:
    void Stop() override { mLog.push_back("stop"); }
    void Kill() override { mLog.push_back("kill"); }
    // The matrix is 16 floats in a row with the translation in elements 12 to 14. The casts cut
    // off fractions, so 2.9 would be logged as 2; keep test positions whole at the moments they
    // are checked.
    void UpdateMatrix(const float* mat) override {
        mLog.push_back("place " + std::to_string(static_cast<int>(mat[12])) + "," +
                       std::to_string(static_cast<int>(mat[13])) + "," + std::to_string(static_cast<int>(mat[14])));
    }
    // Logs the request before answering, so a refused creation shows up as well. The name must not
    // be null, since it is appended to a string.
    bool CreateVfx(const char* name) override {
        mLog.push_back(std::string("create ") + name);
        return mCreates;
    }
    std::vector<std::string> mLog;
    bool mCreates = true;
};

// Two slots of each kind, with null for an index outside 0 and 1. The objects are members of the
// pool, so the delete hooks must not free them and do nothing.
class PoolInterface final : public CorvelCreationInterface {
public:
    CorvelActor* CreateCorvelActor(std::int32_t index) override {
        return index >= 0 && index < 2 ? &mActors[static_cast<std::size_t>(index)] : nullptr;
    }
    CorvelCamera* CreateCorvelCamera(std::int32_t index) override {
        return index >= 0 && index < 2 ? &mCameras[static_cast<std::size_t>(index)] : nullptr;
    }
    CorvelVfx* CreateCorvelVfx(std::int32_t index) override {
        return index >= 0 && index < 2 ? &mVfx[static_cast<std::size_t>(index)] : nullptr;
    }
    void DeleteCorvelActor(CorvelActor*) override {}
    void DeleteCorvelCamera(CorvelCamera*) override {}
    void DeleteCorvelVfx(CorvelVfx*) override {}
    std::array<NamedActor, 2> mActors;
    std::array<LoggingCamera, 2> mCameras;
    std::array<LoggingVfx, 2> mVfx;
};

// Core services that keep the reports the runtime makes.
class ReportingCore final : public CorvelCore {
public:
    void CorvelAssert() override {}
    void CorvelAssertF(const char* format, ...) override { mReports.emplace_back(format); }
    // Keeps the format string as it stands and drops the arguments. Expected texts therefore
    // contain the bare "%s", and a test cannot see which effect or sequence a report named.
    void CorvelReport(const char* format, ...) override { mReports.emplace_back(format); }
    void CorvelMemCopy(void*, const void*, std::size_t) override {}
    void CorvelMemMove(void*, const void*, std::size_t) override {}
    void* CorvelMalloc(std::size_t) override { return nullptr; }
    void CorvelFree(void*) override {}
    int CorvelSprintf(char*, const char*, ...) override { return -1; }
    int CorvelSnprintf(char*, std::size_t, const char*, ...) override { return -1; }
    std::size_t CorvelStringLength(const char* s) override { return std::strlen(s); }
    int CorvelStringCompare(const char* a, const char* b) override { return std::strcmp(a, b); }
    int CorvelStringICompare(const char* a, const char* b) override { return std::strcmp(a, b); }
    int CorvelStringNCompare(const char*, const char*, std::size_t) override { return -1; }
    const char* CorvelStrStr(const char* a, const char*) override { return a; }
    const char* CorvelStrChr(const char* s, int) override { return s; }
    int CorvelSscanf(const char*, const char*, ...) override { return -1; }
    int CorvelPrintf(const char*, ...) override { return -1; }
    void CorvelPauseMainLoop() override {}
    void CorvelRunMainLoop() override {}
    void CorvelSetSimTimeScale(float) override {}
    float CorvelGetAspectRatio() override { return 1.0f; }
    float CorvelGetHorizontalAspect() override { return 1.0f; }
    std::vector<std::string> mReports;
};

class HookManager final : public CorvelManager {
public:
    // Called from the constructor's body because the members whose addresses it passes are built
    // only after the base class. The other three services are null, so these tests run without
    // them.
    HookManager() { Initialize(&mCore, nullptr, &mPool, nullptr, nullptr, &mScreenFx); }
    // The body of a destructor runs before the members are destroyed, so the runtime can still
    // reach the core, the pool and the screen effects while it shuts down.
    ~HookManager() override { Shutdown(); }
    void StopIGC() override { ++mStops; }
    ReportingCore mCore;
    PoolInterface mPool;
    CorvelScreenFx mScreenFx;
    int mStops = 0;
};

// A global lets the chain callbacks record a hash without capturing anything. It outlives each
// test, so a test that counts entries clears it first.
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
    // The first camera handed out is slot 0. Its position is checked before any Process call, so
    // starting alone must already have applied the key at 0 s.
    LoggingCamera& camera = manager.mPool.mCameras[0];
    EXPECT_EQ(manager.mPool.mCameraStates[0], CorvelCreationInterface::kElementInUse);
    EXPECT_FLOAT_EQ(camera.mvCamPos[1], 200.0f);
    manager.Process(0.5f);
    // Time goes from 0.5 to 1.25 s and passes the second key at 1 s, so the update logged last has
    // id 8 and the field of view is that key's 0.25.
    manager.Process(0.75f);
    EXPECT_EQ(camera.mUpdates, (std::vector<std::int32_t>{7, 7, 8}));
    EXPECT_FLOAT_EQ(camera.mCamFOV, 0.25f);
    // Now at 2.25 s, past the length of 2 s, the sequence ends by itself: the camera and the
    // manager's StopIGC are each told once.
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
    // One step of 1 s passes the length of 0.5 s, so the sequence ends normally and hands its hash
    // to the callback.
    manager.Process(1.0f);
    EXPECT_EQ(gChained, std::vector<std::uint32_t>{1234});

    Sequence* second = manager.StartSequenceFromBinary(bin);
    second->mChainSequenceHash = 99;
    second->mChainCallbackFn = [](std::uint32_t hash) { gChained.push_back(hash); };
    // The first argument marks the stop as an interruption. Hash 99 must not arrive, so the list
    // stays at one entry, while StopIGC is still called and its count rises to 2.
    second->Stop(true, 0.0f);
    EXPECT_EQ(gChained.size(), 1u);
    EXPECT_EQ(manager.mStops, 2);

    Sequence* waiting = manager.StartSequenceFromBinary(bin);
    // Ten times the length goes by and the sequence still counts as running. It is left that way,
    // so the manager's destructor also shuts down with a sequence in progress.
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
    // Fills every slot without stepping, so no sequence can end and free a place before the extra
    // start is refused.
    for (std::size_t i = 0; i < CorvelSequencer::kMaxSequences; ++i) {
        started.push_back(manager.StartSequenceFromBinary(bin));
    }
    EXPECT_EQ(manager.StartSequenceFromBinary(bin), nullptr);
    // Makes a gap in the middle: the walk from the first sequence has to skip the stopped one and
    // land on the third. Null asks for the first running sequence, and null comes back after the
    // last.
    started[1]->Stop(true, 0.0f);
    CorvelSequencer& sequencer = manager.GetSequencer();
    EXPECT_EQ(sequencer.GetNextRunningSequence(nullptr), started[0]);
    EXPECT_EQ(sequencer.GetNextRunningSequence(started[0]), started[2]);
    EXPECT_EQ(sequencer.GetNextRunningSequence(started.back()), nullptr);
}

TEST(CorvelRuntimeTest, EffectOperationsCreateStartMoveAttachAndStopTheirEffect) {
    const std::vector<std::uint8_t> bytes = EffectSequence();
    HookManager manager;
    const SequenceBin* bin = manager.ParseSequenceBin(bytes.data(), bytes.size());
    ASSERT_NE(bin, nullptr);
    Sequence* seq = manager.StartSequenceFromBinary(bin);
    ASSERT_NE(seq, nullptr);
    NamedActor& actor = manager.mPool.mActors[0];
    EXPECT_EQ(actor.mGUID, 0xABCDu);
    EXPECT_STREQ(actor.mActorName, "Banker");
    LoggingVfx& vfx = manager.mPool.mVfx[0];
    EXPECT_EQ(seq->FindVfx(5), &vfx);
    EXPECT_EQ(vfx.GetVfxId(), 5);
    EXPECT_STREQ(vfx.mpVfxName, "Sparks");
    EXPECT_EQ(vfx.mpSequence, seq);
    // The binary stores this position big-endian; 3.0 here shows that the effect got converted
    // numbers and not the raw bytes.
    EXPECT_FLOAT_EQ(vfx.mpInitialPos[2], 3.0f) << "the initial position in native floats";
    EXPECT_EQ(vfx.mLog, (std::vector<std::string>{"place 1,2,3", "create Sparks"})) << "placed, then made";

    vfx.mLog.clear();
    // The move starts at 0.5 s and this step's 0.5 s counts toward it in full: x = 1 + (5 - 1) *
    // 0.5 / 1 = 3.
    manager.Process(0.5f);  // the move is armed; the tick moves it by the whole step
    EXPECT_FALSE(vfx.mTransDone);
    EXPECT_EQ(vfx.mLog, (std::vector<std::string>{"place 3,2,3"}));
    // LoggingVfx does not override this query, so asking it adds a report of its own. It has to
    // come before the comparison below, which counts three.
    EXPECT_FALSE(vfx.IsVfxAttachedToActor()) << "attaching is the game's to provide";
    const std::vector<std::string> hooks(3, "Game-specific version of this function needs to be implemented.");
    EXPECT_EQ(manager.mCore.mReports, hooks) << "two attaches and the query report";

    vfx.mLog.clear();
    manager.mCore.mReports.clear();
    // At 1 s the stop operation runs before the effect's tick, hence "stop" first. It does not
    // cancel the move, which covers its second half, from 3 to 5, and is done. The one report is
    // for effect 77, which was never created.
    manager.Process(0.5f);
    EXPECT_EQ(vfx.mLog, (std::vector<std::string>{"stop", "place 5,2,3"}));
    EXPECT_TRUE(vfx.mTransDone);
    EXPECT_EQ(manager.mCore.mReports, std::vector<std::string>{"ERROR : Sequence : VFX has not been created"});
    vfx.mLog.clear();
    manager.Process(0.5f);
    EXPECT_TRUE(vfx.mLog.empty()) << "a finished move hands nothing over";

    // Reaches 2.5 s and so ends the sequence. This binary does not ask for a kill, so the effect
    // hears nothing, yet its slot and the actor's are given back.
    manager.Process(1.0f);
    EXPECT_FALSE(seq->IsRunning());
    EXPECT_TRUE(vfx.mLog.empty()) << "an effect that ends with its sequence finishes by itself";
    EXPECT_EQ(manager.mPool.mVfxStates[0], CorvelCreationInterface::kElementUnused);
    EXPECT_EQ(manager.mPool.mActorStates[0], CorvelCreationInterface::kElementUnused);
}

TEST(CorvelRuntimeTest, EffectsAreKilledWhenTheBinaryAsksOrTheStopInterrupts) {
    // Either reason is enough for a kill, and with neither the effect is left to finish.
    const struct {
        bool killAtEnd;
        bool interrupt;
        bool killed;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = EffectSequence(c.killAtEnd);
        HookManager manager;
        Sequence* seq = manager.StartSequenceFromBinary(manager.ParseSequenceBin(bytes.data(), bytes.size()));
        ASSERT_NE(seq, nullptr);
        LoggingVfx& vfx = manager.mPool.mVfx[0];
        // Drops the entries made by the start, so that what follows comes from the stop or the
        // long step alone.
        vfx.mLog.clear();
        if (c.interrupt) {
            seq->Stop(true, 0.0f);
        } else {
            // One step runs through all the operations and past the end, so other entries can come
            // before the kill; that is why only the last one is checked.
            manager.Process(5.0f);
        }
        EXPECT_FALSE(seq->IsRunning());
        const bool killed = !vfx.mLog.empty() && vfx.mLog.back() == "kill";
        EXPECT_EQ(killed, c.killed) << c.killAtEnd << c.interrupt;
    }
}

TEST(CorvelRuntimeTest, AnEffectWithoutANameOrThatTheGameCannotMakeIsReported) {
    // No sequence is started, but the manager is still needed: its Initialize connects the
    // effect's reports to the core that keeps them.
    HookManager manager;
    LoggingVfx& vfx = manager.mPool.mVfx[0];
    // Without a name, Start gives up before it touches the game side: neither a placement nor a
    // creation is logged, just the report.
    vfx.InitVfx(nullptr, 1, nullptr, nullptr);
    vfx.Start();
    EXPECT_TRUE(vfx.mLog.empty());
    EXPECT_EQ(manager.mCore.mReports, std::vector<std::string>{"ERROR : CorvelVfx::start : VFX name was not set"});
    manager.mCore.mReports.clear();
    // Now the name is there but the game refuses. The effect is still placed first, at the origin
    // as it was given no position, then creation is tried and its failure reported.
    vfx.mCreates = false;
    vfx.InitVfx(nullptr, 1, "Smoke", nullptr);
    vfx.Start();
    EXPECT_EQ(vfx.mLog, (std::vector<std::string>{"place 0,0,0", "create Smoke"}));
    EXPECT_EQ(manager.mCore.mReports,
              std::vector<std::string>{"ERROR : CorvelVfx::start : Unable to create VFX [%s] in sequence [%s]"});
    // Puts the slot back to its unused values, id 0 and no name, so a later user does not inherit
    // "Smoke".
    vfx.ReInitVfx();
    EXPECT_EQ(vfx.GetVfxId(), 0);
    EXPECT_EQ(vfx.mpVfxName, nullptr);
}

}  // namespace
