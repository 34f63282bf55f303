/*
 * Checks that the game's audio debug sink and statistics stay silent: a trace, a failed assert and
 * a render leave the captured report empty.
 */
#include "audio/game/audio_debug_sinks.h"

#include <gtest/gtest.h>

#include "platform/os/os_report.h"

namespace audio_debug_sinks_test {

TEST(AudioDebugSinks, TheGameSinkNeitherPrintsNorStops) {
    Host::ReportCapture capture;
    audio::IDebug& sink = pav_gamesystems::gAudioDebug;
    sink.Trace("%s", "heard");
    sink.Assert(false, "bus %d lost", 3);
    gAudioStats.Render();
    EXPECT_EQ(capture.Text(), "");
}

}  // namespace audio_debug_sinks_test
