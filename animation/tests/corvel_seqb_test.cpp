// The seqb binary: every operation written from our text source at the size the format gives it, played
// to its end; and bad binaries refused at load with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/corvel/corvel_runtime.h"
#include "animation/tests/corvel_recording.h"
#include "tools/formats/pack_command.h"
#include "tools/formats/sequence_writer.h"

namespace {

using namespace QV::Corvel;

// The lines stand in the order of kEverySize, so a line added, moved or resized here needs the
// same change there. A bracketed array adds to the fixed part: ActorTranslate is 24 bytes plus 16
// per key, so two keys make 56.
constexpr const char* kEveryOperation = R"(name All
id 7
kill_vfx_at_end 1
world_to_local 1 2 3 0 0 0 1
end_time 4
ActorCreate 1 Hero 1 0 1 0 0 0
ActorCreate 9 Prop 1 0 0 0 0 0
ActorWait 1 0
ActorTranslate 1 [0 0 0 0 1 1 0 0]
ActorRotate 1 [0 0 0 0 1]
ActorSetTargetPosition 1 0 0 0 0 0 0 0 0 0 0 0 Walk 1 0 8 3.1 Stop 1 0 8 1 0.25
ActorSetTargetRotation 1 0 0 0 1 3
ActorPlayAnim 2:1 Wave 1 0 0 8 0 0
ActorTransformSampled 1 [0 0 0 0] [0 0 0 0 1]
ActorTransformSpline 1 [0 0 0 0 0 1] [] [] [] [] []
ActorHeadTrack 1 [0 0 1 0]
ActorLipSync 1 0.4 [0 0.5 1 0]
ActorEyeBlink 1 1
ActorEyeBlink 1 0 [0 0 0 0 2 0 0 0]
ActorAttach 1 9 Hand Root 0
ActorShowHide 1 0
ActorEvent 1 3 [104 105]
CameraCreate 0 Shot 0.5
CameraTransformSampled 0 [0 0 0 0] [0 0 0 0 1]
CameraFOVSampled 0 [0 45]
CameraTransformSpline 0 [] [] [] [] [] []
CameraFOVSpline 0 [0 0 0 0 0 35]
ScriptExecute
ScriptExecuteText [1 2 3]
ScriptEvent 4 [65] [66 67]
NoInterrupt 1
LetterBox 1 0.5
ScreenFade 1 0.5 0 0 0
ScreenBlur [0 1] [0 1 1 1]
ScreenBloom [0 1] [0 1 1 1]
ScreenDepth [0 1] [0 3] [0 1 1 1]
VfxCreate 2 Glow 0 0 0
VfxTransformSampled 2 [0 0 0 0] [0 0 0 0 1]
VfxTransformSpline 2 [] [] [] [] [] []
VfxOnOff 2 0
VfxAttachToActor 2 1 Hand 0 0 0
VfxAttachToScreen
VfxAttachToAlert
AudioPlaySeq
AudioPrimeStream
AudioPlayStream
TimeGradient
FadeAlpha
VoidCallback 0
SequenceWait 1
SequenceEnd
)";

// The sizes of the operations above, in order, as the format fixes them.
const std::vector<std::pair<std::uint16_t, std::uint16_t>> kEverySize = {
    {0x200, 80}, {0x200, 80}, {0x102, 24}, {0x201, 56}, {0x202, 44}, {0x203, 204}, {0x204, 40},  {0x205, 108},
    {0x206, 60}, {0x209, 68}, {0x20C, 40}, {0x20D, 44}, {0x20E, 24}, {0x20E, 60},  {0x212, 104}, {0x213, 24},
    {0x214, 24}, {0x300, 44}, {0x301, 48}, {0x302, 20}, {0x304, 32}, {0x305, 36},  {0x400, 8},   {0x401, 7},
    {0x402, 11}, {0x403, 5},  {0x500, 12}, {0x501, 28}, {0x502, 32}, {0x503, 32},  {0x504, 40},  {0x600, 84},
    {0x601, 48}, {0x604, 32}, {0x602, 12}, {0x603, 68}, {0x605, 4},  {0x606, 4},   {0x700, 8},   {0x701, 4},
    {0x702, 4},  {0x800, 12}, {0x801, 20}, {0x802, 8},  {0x101, 8},  {0x100, 4},
};

std::vector<std::uint8_t> Write(const std::string& text) {
    std::string error;
    std::vector<std::uint8_t> bin = Tools::WriteSequenceBin(text, error);
    EXPECT_EQ(error, "");
    return bin;
}

// One binary is looked at two ways: a walk over its raw operations shows what the writer put down,
// and a run through a recording manager shows that the handlers read the same amounts.
TEST(CorvelSeqbTest, EveryOperationIsWrittenAtItsSizeAndPlaysToTheEnd) {
    std::vector<std::uint8_t> bin = Write(kEveryOperation);
    const auto* header = reinterpret_cast<const SequenceBin*>(bin.data());
    EXPECT_EQ(header->mSizeInBytes.Get(), bin.size());
    EXPECT_EQ(header->mId.Get(), 7u);
    EXPECT_EQ(header->mKillVfxAtEnd, 1);
    EXPECT_EQ(header->Name(), "All");
    EXPECT_EQ(CheckSequenceBin(bin.data(), bin.size()), nullptr);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> sizes;
    // The walk moves by the size stored in the operation itself. Nothing is padded:
    // ScriptExecuteText with three bytes is 7 long, and the next operation follows directly.
    for (std::size_t at = header->mOffset.Get(); at < bin.size();) {
        const auto* op = reinterpret_cast<const SequenceBin::Operation*>(bin.data() + at);
        sizes.emplace_back(op->mOpCode.Get(), op->mSizeInBytes.Get());
        at += op->mSizeInBytes.Get();
    }
    EXPECT_EQ(sizes, kEverySize);

    CorvelRecording::Manager manager;
    SequenceBin* parsed = manager.ParseSequenceBin(bin.data(), bin.size());
    ASSERT_NE(parsed, nullptr);
    Sequence* sequence = manager.StartSequenceFromBinary(parsed);
    ASSERT_NE(sequence, nullptr);
    // 20 steps of 0.25 seconds give 5 seconds, past both the SequenceWait 1 and the end_time 4.
    // The bound makes a sequence that does not end fail the next check instead of hanging.
    for (int i = 0; i < 20 && sequence->IsRunning(); ++i) {
        manager.Step(0.25f);
    }
    EXPECT_FALSE(sequence->IsRunning());
    // The counter is 0 although VfxAttachToScreen logs an AssertF line, checked below. AssertF
    // reports are not counted here and have to be looked for in the log.
    EXPECT_EQ(manager.mCore.mAsserts, 0) << "no operation's size disagrees with what the handler reads";
    const CorvelRecording::Log& log = manager.mLog;
    // The number in a log name is the pool slot, not the id from the text: actor 1 was created
    // first and shows as Actor0, effect 2 as Vfx0.
    EXPECT_TRUE(log.Has("0.00 Actor0.PlayAnim Wave 0 0 8 0 0")) << "the override in word 2 names the actor";
    EXPECT_TRUE(log.Has("0.00 Actor0.AttachToActor 9 Hand Root"));
    // Byte arrays reach the hook as text: 104 105 is "hi", and in the ScriptEvent below 65 is "A"
    // and 66 67 is "BC".
    EXPECT_TRUE(log.Has("0.00 Actor0.ActorEvent 3 hi"));
    EXPECT_TRUE(log.Has("0.00 ScriptedEvents 4 A BC"));
    EXPECT_TRUE(log.Has("0.00 AssertF VfxAttachToScreen has been deprecated."));
    EXPECT_TRUE(log.Has("0.00 Camera0.StopInterpolation 1"));
    EXPECT_EQ(log.With("Vfx0.Kill").size(), 1u) << "the binary kills its effects at the end";
    EXPECT_TRUE(sequence->mNoInterrupt);
}

// Damages one small valid binary in known places. CheckSequenceBin answers with a reason text, or
// null when it accepts; the last part goes through the manager to see that reason logged.
TEST(CorvelSeqbTest, BadBinariesAreRefusedWithTheirReason) {
    const std::vector<std::uint8_t> good = Write(
        "name Good\nActorCreate 1 Hero 1 0 0 0 0 0\nActorTranslate 1 [0 1 2 3]\nActorEvent 1 2 [1]\n"
        "ActorTransformSpline 1 [] [] [] [] [] [0 0 0 0 0 1]\n");
    ASSERT_EQ(CheckSequenceBin(good.data(), good.size()), nullptr);
    // Tries each length from 0 to one byte short. The copy is exactly as long as the size passed,
    // so the check has no spare bytes behind the cut to lean on.
    for (std::size_t size = 0; size < good.size(); ++size) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_NE(CheckSequenceBin(cut.data(), cut.size()), nullptr) << size;
    }
    std::vector<std::uint8_t> longer = good;
    longer.resize(good.size() + 40, 0xEE);
    EXPECT_EQ(CheckSequenceBin(longer.data(), longer.size()), nullptr) << "bytes after the end are not read";

    // Byte positions inside good, which must follow its text. The header takes 188 bytes,
    // ActorTranslate with one key 24 + 16 = 40, ActorEvent with one byte 22 + 1 = 23. The
    // operations therefore start at 188, 268, 308 and 331.
    constexpr std::size_t kFirst = 188;  // ActorCreate, 80 bytes
    constexpr std::size_t kTranslate = kFirst + 80;
    constexpr std::size_t kEvent = kTranslate + 40;
    constexpr std::size_t kSpline = kEvent + 23;
    // Numbers in the binary are big-endian, so the highest byte goes first: 100 is stored as 0 0 0
    // 100 and 0x10000 as 0 1 0 0.
    const auto putU32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        }
    };
    struct Case {
        const char* reason;
        // A plain function pointer, to which the lambdas below convert because they capture
        // nothing. That is why putU32 comes in as a parameter, while the constexpr offsets can be
        // named directly.
        void (*mutate)(std::vector<std::uint8_t>&, decltype(putU32)&);
    };
    // An operation opens with a two-byte opcode and a two-byte size, so +3 is the low byte of the
    // size. Setting +2 of the spline to 0x7F turns 68 into 32580, far past the end. A count of 2
    // at +20 of ActorTranslate asks for 56 bytes where the size says 40. A first offset of 100
    // lands inside the header. The last case turns SequenceEnd into opcode 0x0401 of size 4, an
    // empty ScriptExecuteText: the sizes still add up, but no end operation is found.
    const Case cases[] = {
        {"not a seqb binary", [](auto& b, auto&) { b[0] = 'S'; }},
        {"a version other than 1", [](auto& b, auto& put) { put(b, 4, 2); }},
        {"a name without its end", [](auto& b, auto&) { std::memset(b.data() + 48, 'n', 128); }},
        {"a first operation outside the binary", [](auto& b, auto& put) { put(b, 184, 100); }},
        {"a first operation outside the binary", [](auto& b, auto& put) { put(b, 184, 0x10000); }},
        {"an operation of size 0", [](auto& b, auto&) { b[kTranslate + 2] = b[kTranslate + 3] = 0; }},
        {"an operation shorter than its header", [](auto& b, auto&) { b[kTranslate + 3] = 2; }},
        {"an operation past the end", [](auto& b, auto&) { b[kSpline + 2] = 0x7F; }},
        {"an operation whose size disagrees with its content", [](auto& b, auto&) { b[kFirst + 3] = 84; }},
        {"an operation whose size disagrees with its content", [](auto& b, auto& put) { put(b, kTranslate + 20, 2); }},
        {"an operation whose size disagrees with its content",
         [](auto& b, auto& put) { put(b, kTranslate + 20, 0xFFFFFFFFu); }},
        {"an operation whose size disagrees with its content", [](auto& b, auto&) { b[kEvent + 21] = 0xFF; }},
        {"an operation whose size disagrees with its content", [](auto& b, auto& put) { put(b, kSpline + 20, 1000); }},
        {"a name without its end", [](auto& b, auto&) { std::memset(b.data() + kFirst + 20, 'x', 32); }},
        {"no SequenceEnd before the end", [](auto& b, auto&) { b[b.size() - 4] = 0x04, b[b.size() - 3] = 0x01; }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        auto put = putU32;
        c.mutate(bad, put);
        const char* why = CheckSequenceBin(bad.data(), bad.size());
        EXPECT_STREQ(why, c.reason);
    }

    CorvelRecording::Manager manager;
    std::vector<std::uint8_t> bad = good;
    bad[4 + 3] = 2;
    EXPECT_EQ(manager.ParseSequenceBin(bad.data(), bad.size()), nullptr);
    EXPECT_EQ(manager.mLog.lines.back(),
              "0.00 AssertF ERROR: CorvelSequencer::parseResource : sequence binary resource isn't valid (a version "
              "other than 1 at byte 4)");
    EXPECT_EQ(CorvelSequencer::smLoadedSequenceBinCount, 0);
}

TEST(CorvelSeqbTest, TheTextSourceRefusesWhatItCannotWrite) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The long name has 35 characters for a 32-byte field, the sampled transform pairs one
    // position key with no rotation key, and ActorTranslate gets 3 numbers where a key is 4.
    const Case cases[] = {
        {"Dance 1\n", "line 1: unknown word 'Dance'"},
        {"ActorShowHide 1\n", "line 1: ActorShowHide: expected a whole number"},
        {"ActorShowHide 1 0 2\n", "line 1: ActorShowHide: more fields than it takes"},
        {"CameraCreate 0 ThisNameIsFarTooLongForItsFieldOf32 0\n",
         "line 1: CameraCreate: the name 'ThisNameIsFarTooLongForItsFieldOf32' does not fit its 32 bytes"},
        {"ActorTransformSampled 1 [0 0 0 0] []\n", "line 1: ActorTransformSampled: expected arrays of one count"},
        {"ActorTranslate 1 [0 0 0]\n", "line 1: ActorTranslate: expected '[ ... ]' of records of 4 numbers"},
        {"# comment\nid x\n", "line 2: 'id' takes one whole number"},
        {"ActorEvent 1 0 [300]\n", "line 1: ActorEvent: expected bytes from 0 to 255"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(Tools::WriteSequenceBin(c.text, error).empty()) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    std::string huge = "ActorTranslate 1 [";
    // 5000 keys of 16 bytes are 80000, above the 65535 that the two-byte size field can hold.
    for (int i = 0; i < 5000; ++i) {
        huge += "0 0 0 0 ";
    }
    EXPECT_TRUE(Tools::WriteSequenceBin(huge + "]\n", error).empty());
    EXPECT_EQ(error, "line 1: ActorTranslate: larger than an operation can be");
}

TEST(CorvelSeqbTest, ThePackerWritesASequenceFromItsSource) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvel_seqb_pack_test";
    std::filesystem::create_directories(dir);
    const std::string input = (dir / "walk.txt").string();
    const auto write = [&input](const char* text) {
        std::FILE* f = std::fopen(input.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    write("name Walk\nSequenceWait 1\n");
    Tools::PackCommand command;
    std::string error;
    const std::vector<std::string_view> args = {"sequence", "out", "in"};
    ASSERT_TRUE(Tools::ParsePackCommand(args, command, error)) << error;
    EXPECT_EQ(command.mode, Tools::PackMode::Sequence);
    // The parsed paths "out" and "in" are replaced before running, so the files land in the
    // temporary directory.
    command.output = (dir / "walk.seqb").string();
    command.inputs[0].path = input;
    std::string report;
    ASSERT_TRUE(Tools::RunPack(command, report, error)) << error;
    // 188 bytes of header, 8 for SequenceWait and 4 for the SequenceEnd that the writer adds when
    // the text has none.
    EXPECT_NE(report.find("cut-scene sequence of 200 bytes"), std::string::npos) << report;
    EXPECT_EQ(std::filesystem::file_size(command.output), 200u);

    write("name Walk\nSequenceWait\n");
    EXPECT_FALSE(Tools::RunPack(command, report, error));
    EXPECT_NE(error.find("walk.txt: line 2: SequenceWait: expected a number"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
