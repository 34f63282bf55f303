/*
 * Checks the streaming start-up and the file layers beneath it against real files on the fixture's
 * temporary disc. The fixture has already called SOV_init with no flags and no archive buffer, so
 * a test that needs other settings calls it again. Slot loads finish while Settle pumps the
 * module, so their results are compared after it. The path test needs no disc and runs without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/archive/big_vfs.h"
#include "assets/file/async_file.h"
#include "assets/stream/sov_file.h"
#include "assets/stream/sov_init.h"
#include "assets/tests/stream_test_fixture.h"
#include "platform/os/os_report.h"
#include "tools/formats/big_writer.h"

namespace stream_sov_init_test {

using namespace SOV;

class SovInitTest : public stream_test::StreamFixture {};

TEST_F(SovInitTest, StreamFilesLoadFromAMountedArchive) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "in\\big.tx", {'B', 'I', 'G'});
    Tools::BigWriter big;
    // The packed stream exists inside the archive alone, with no loose Game.rpk on the disc, so
    // the load of Game.str below can succeed through the archive only.
    big.Add("Game.rpk", Pack(writer));
    std::vector<std::uint8_t> archive;
    std::string error;
    ASSERT_TRUE(big.Build(Tools::BigWriterOptions{}, archive, error)) << error;
    Write("data.big", archive);

    std::vector<std::byte> vfs(static_cast<std::size_t>(SOV_getbigvfssize()));
    SOV_init("", kSovFlagBigVFS, Location_Disc, DiscType_DVD, vfs.data());
    EXPECT_TRUE(SOV_usingbigvfs());
    EXPECT_TRUE(SOV_hasbigvfs());
    EXPECT_EQ(SOV_getdisctype(), DiscType_DVD);
    EXPECT_EQ(SOV_getlocation(), Location_Disc);
    EXPECT_STREQ(SOV_getfileroot(), "");
    EXPECT_GE(SOV_addbigfile("data.big", false), 0);

    stream_test::RecordingHandler texts(mLog, "TX");
    // The handler has to be registered before the pump hands the asset over, or nothing would
    // reach the log.
    gVoskAssetManager.AssetHandlerAdd(&texts, "TX");
    (void)SlotLoad(SOV_SLOT_GLOBAL, "Game.str", nullptr, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mLog, (stream_test::Log{"TX.Init in\\big.tx BIG"}));

    // The file layer is closed and the archive state reset first, so the checks below see the
    // second start alone.
    FILE_restore();
    OrvikFile::BigVFS::Reset();
    SOV_init("", 0, Location_Host, DiscType_Unknown, vfs.data());
    EXPECT_FALSE(SOV_usingbigvfs()) << "flag bit 0 clear: no archive file system, even with a buffer";
    EXPECT_FALSE(SOV_hasbigvfs());
}

TEST_F(SovInitTest, SynchronousCallsWaitAndReportFailureByTheirResult) {
    Write("seven.bin", {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(SOV_SYNC_open("missing.bin"), 0);
    const int handle = SOV_SYNC_open("seven.bin");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(SOV_SYNC_getsize(handle), 7);
    // Console disc reads want a 32-byte aligned buffer with room for whole 32-byte blocks, so the
    // array is larger than the 7 bytes asked for.
    alignas(32) std::uint8_t bytes[32] = {};
    EXPECT_TRUE(SOV_SYNC_read(handle, 0, bytes, 7));
    EXPECT_EQ(bytes[6], 7);
    EXPECT_TRUE(SOV_SYNC_close(handle));
}

// The file layer's start makes the whole-file loads' records too: a load starts without further set-up.
TEST_F(SovInitTest, WholeFileLoadsWorkFromTheStart) {
    Write("whole.bin", {1, 2, 3});
    std::vector<std::byte> vfs(static_cast<std::size_t>(SOV_getbigvfssize()));
    SOV_init("", 0, Location_Host, DiscType_Unknown, vfs.data());
    const int id = ASYNCFILE_load("whole.bin", 0);
    ASSERT_NE(id, 0);
    void* buffer = nullptr;
    int size = 0;
    // No pump runs between load and release, so this pair must complete without one. The buffer
    // then belongs to the caller, who returns it through ASYNCFILE_freebuffer.
    EXPECT_EQ(ASYNCFILE_release(id, &buffer, &size), 1);
    EXPECT_EQ(size, 3);
    ASYNCFILE_freebuffer(buffer);
    EXPECT_TRUE(ASYNCFILE_restore());
}

TEST(SovBigFilePath, RootAndBackslashOrTheNameAlone) {
    char path[268];
    ASSERT_TRUE(BigFilePath("", "data.big", path));
    EXPECT_STREQ(path, "data.big");
    ASSERT_TRUE(BigFilePath("disc", "data.big", path));
    EXPECT_STREQ(path, "disc\\data.big");
    // 260 root characters, the backslash and the 8 of data.big make 269, or 270 with the
    // terminator: two more than path holds.
    EXPECT_FALSE(BigFilePath(std::string(260, 'r').c_str(), "data.big", path)) << "a path cut short names another file";
}

// A load into a buffer still being unloaded is refused; the sixteenth refusal forces the slot's unload.
TEST_F(SovInitTest, LoadIntoABufferStillInUseIsRefusedThenForced) {
    Stream& stream = Stream::It();
    stream.mWriteBufferId = SOV_BUFFER_VANTOR_PIECE1;
    stream.Buffer(SOV_BUFFER_VANTOR_PIECE1).mState = BUFFERSTATE_INUSE_LOCKED;
    Host::ReportCapture capture;
    // Calls 1 to 15 are refused without the report; the next one is the sixteenth.
    for (int i = 1; i < 16; ++i) {
        EXPECT_FALSE(stream.Load("piece.str")) << i;
    }
    EXPECT_EQ(capture.Text().find("before unload has completed"), std::string::npos);
    EXPECT_FALSE(stream.Load("piece.str"));
    EXPECT_NE(capture.Text().find("Attempt to load piece.str into slot 20 before unload has completed"),
              std::string::npos);
    // The state set by hand is taken back before the pump, so that teardown starts from an idle
    // stream.
    stream.Buffer(SOV_BUFFER_VANTOR_PIECE1).mState = BUFFERSTATE_UNLOCKED;
    ASSERT_TRUE(Settle());
}

// The same request twice while it is pending: loaded at once the second time, and again when it lands.
TEST_F(SovInitTest, ARepeatedPendingRequestIsReportedAtOnce) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "x.tx", {'X'});
    Write("names.rpk", Pack(writer));
    stream_test::RecordingCallbacks callbacks(mLog);
    int user = 0;
    (void)SlotLoad(SOV_SLOT_VANTOR_NAMES_LOCALISED, "names.str", &user, &callbacks);
    (void)SlotLoad(SOV_SLOT_VANTOR_NAMES_LOCALISED, "names.str", &user, &callbacks);
    // Nothing has been pumped yet, so this line comes from the second call itself.
    EXPECT_EQ(mLog, (stream_test::Log{"cb.Loaded 19 names.str"}));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mLog, (stream_test::Log{"cb.Loaded 19 names.str", "cb.Loaded 19 names.str"}));
}

}  // namespace stream_sov_init_test
