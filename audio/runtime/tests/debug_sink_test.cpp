/*
 * Checks the debug output through captured report text, and the channel table through its global
 * records. The first test clears the capture between steps, so each comparison sees one call's
 * output alone. The second swaps in an empty table and puts the saved one back at the end.
 */
#include "audio/runtime/services/debug_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/os_report.h"

namespace debug_sink_test {

TEST(DebugSink, PrintsMessagesAsTextAndGoesOnAfterAFailedAssertion) {
    audio::DefaultDebug debug;
    Host::ReportCapture capture;
    debug.Trace("%d%% of %s\n", 50, "the mix");
    EXPECT_EQ(capture.Text(), "50% of the mix\n");  // the percent sign printed once, as it stands
    capture.Clear();
    debug.Assert(true, "never %s", "shown");
    EXPECT_EQ(capture.Text(), "");
    // The message comes first, then the break notices, and the call returns, so the trace below
    // can still run.
    debug.Assert(false, "bus %d lost\n", 3);
    EXPECT_EQ(capture.Text(),
              "bus 3 lost\nAudio Debug Break - Halting program\n\n\nAudio Debug Break - platform not supported\n");
    capture.Clear();
    debug.Trace("%s", std::string(400, 'x').c_str());
    EXPECT_EQ(capture.Text(), std::string(255, 'x'));
}

TEST(DebugSink, ChannelsKeepOneRecordANameAndIgnoreNamesPastTheTable) {
    const auto saved = audio::loggy::gChannels;
    audio::loggy::gChannels = {};
    audio::loggy::SetChannelState(audio::loggy::kSfxEvents, true);
    audio::loggy::SetChannelState(audio::loggy::kSfxEvents, true);
    EXPECT_TRUE(audio::loggy::IsChannelOn("SFXEVENTS"));  // names hash without case
    EXPECT_EQ(audio::loggy::gChannels[1].mHash, 0u);      // one record for the name
    audio::loggy::SetChannelState(audio::loggy::kSfxEvents, false);
    EXPECT_FALSE(audio::loggy::IsChannelOn(audio::loggy::kSfxEvents));
    EXPECT_NE(audio::loggy::gChannels[0].mHash, 0u);  // switched off, the record stays
    // The record already held plus channel0 to channel48 makes 50, which leaves no room for
    // channel49 and later names.
    for (int i = 0; i < 60; ++i) {
        audio::loggy::SetChannelState(("channel" + std::to_string(i)).c_str(), true);
    }
    EXPECT_TRUE(audio::loggy::IsChannelOn("channel48"));
    EXPECT_FALSE(audio::loggy::IsChannelOn("channel49"));  // the table was full
    audio::loggy::gChannels = saved;
}

}  // namespace debug_sink_test
