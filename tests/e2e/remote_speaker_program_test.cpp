// What a person's remote plays of their own Classic game with -sound: the prompt sample of their token on its
// speaker as the game asks them to roll. The pack's speaker samples are two tones each, so the remote's WAV
// tells which sample played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "audio/game/sound_tables.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/pack_tones.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"

namespace remote_speaker_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;
using namespace classic_person_script;

constexpr double kSpeakerLevel = 1500.0;  // each of a speaker sample's tones, as the speaker's coarse steps play it

// The launched run's set-up, its hints and rolls for the order of play, then the person's first go asks for
// the roll and the person waits, `pressed` or not pressing A for it.
std::string ToTheRollPrompt() {
    std::string script = SetUpScript();
    for (int i = 0; i < 8; ++i) {
        script += Step(58, "A");
    }
    return script + Until(600, "Press A to roll dice|Player 2 starts a go|Player 3 starts a go|Player 4 starts a go") +
           Step(10, "A") + Until(4000, "Player 1 starts a go") + Until(300, "Press A to roll dice") + Step(200, "-");
}

TEST(RemoteSpeakerProgramTest, ThePersonsRemotePlaysTheirPromptSampleAsTheRollIsAskedFor) {
    const fs::path root = fs::temp_directory_path() / ("vantor-remote-speaker-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sound");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-sound=" + (root / "sound").string(), "-edition=tellus", "-MaxFrames=7000"},
                                    ToTheRollPrompt(), 900);
    ASSERT_NE(run.err.find("Press A to roll dice"), std::string::npos) << "the roll was never asked for\n" << run.err;
    wav::Sound remote;
    std::string error;
    ASSERT_TRUE(wav::Read((root / "sound" / "remote0.wav").string(), remote, &error)) << error << run.err;
    fs::remove_all(root);

    // The Tellus board gives every token the one prompt; the person's prompt sounds whole, once.
    const Tools::TonePair prompt = pack_tones::SpeakerTonesOf(Sounds::Wiimote::g_PlayerPrompt);
    const std::vector<std::int64_t> onsets = pack_tones::Onsets(remote, prompt, kSpeakerLevel, pack_tones::kStepMs);
    ASSERT_FALSE(onsets.empty()) << "remote0.wav holds " << remote.Frames() << " samples, none of the prompt";
    // The speaker streams only while it plays: the prompt is the first thing it played.
    EXPECT_LT(onsets.front(), remote.rate / 10) << "the stream began on something else";
    EXPECT_GE(wav::HeldToneOnset(remote, prompt.low, kSpeakerLevel, pack_tones::kStepMs, 200), 0)
        << "the prompt is cut short";
    for (const Sounds::Line* other : Sounds::kAllSpeakerSamples) {
        if (std::string_view(other->mName) != Sounds::Wiimote::g_PlayerPrompt.mName) {
            EXPECT_TRUE(
                pack_tones::Onsets(remote, pack_tones::SpeakerTonesOf(*other), kSpeakerLevel, pack_tones::kStepMs)
                    .empty())
                << other->mName << " played on the person's remote";
        }
    }
}

}  // namespace
}  // namespace remote_speaker_e2e
