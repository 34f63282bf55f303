#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/stream/slot.h"
#include "assets/stream/stream.h"
#include "assets/stream/stream_queue.h"
#include "assets/stream/stream_reader.h"
#include "assets/tests/stream_test_fixture.h"
#include "foundation/hash/elf_hash.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_report.h"

namespace stream_load_test {

using stream_test::Log;
using stream_test::RecordingCallbacks;
using stream_test::RecordingHandler;
using namespace SOV;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A stream file of literal runs only, assembled by hand: the 0x16FB header with its 4-byte length,
// runs of up to 112 literals (first byte 0xE0 + (n - 4) / 4) and an end command carrying 0 to 3.
std::vector<std::uint8_t> LiteralRpk(const std::vector<std::uint8_t>& data, std::uint32_t claimedLength) {
    std::vector<std::uint8_t> out = {0x16,
                                     0xFB,
                                     static_cast<std::uint8_t>(claimedLength >> 24),
                                     static_cast<std::uint8_t>(claimedLength >> 16),
                                     static_cast<std::uint8_t>(claimedLength >> 8),
                                     static_cast<std::uint8_t>(claimedLength)};
    std::size_t at = 0;
    while (data.size() - at >= 4) {
        const std::size_t run = std::min<std::size_t>(112, (data.size() - at) & ~std::size_t{3});
        out.push_back(static_cast<std::uint8_t>(0xE0 + (run - 4) / 4));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + run));
        at += run;
    }
    out.push_back(static_cast<std::uint8_t>(0xFC + (data.size() - at)));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
    return out;
}
std::vector<std::uint8_t> LiteralRpk(const std::vector<std::uint8_t>& data) {
    return LiteralRpk(data, static_cast<std::uint32_t>(data.size()));
}

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// STRM holding one PADD that fills it to the given length.
std::vector<std::uint8_t> PaddingImage(std::uint32_t length) {
    std::vector<std::uint8_t> image = {'S', 'T', 'R', 'M'};
    PutWord(image, length);
    image.insert(image.end(), {'P', 'A', 'D', 'D'});
    PutWord(image, length - 8);
    image.resize(length, 0xAA);
    return image;
}

class StreamLoadTest : public stream_test::StreamFixture {};

// The whole road: a stream written by our tools on the disc, requested by its ".str" name, read,
// decompressed in place, parsed, relocated and handed to the handlers, in the order the queue tells.
TEST_F(StreamLoadTest, SlotLoadHandsEveryAssetOverInPlace) {
    Tools::StreamImageWriter writer;
    const int tx = writer.AddGroup("TX", 16);
    writer.AddAsset(tx, "Game\\Strings\\menu.tx", Bytes("menu text"));
    writer.AddAsset(tx, "credits.tx", Bytes(std::string(3000, 'c')), Bytes("extra"));
    const int tga = writer.AddGroup("TGA", 128);
    writer.AddAsset(tga, "Textures\\sky.tga", Bytes(std::string(40000, 's')));
    Write("game.rpk", Pack(writer, Stream::It().GetBufferSize(SOV_BUFFER_GLOBAL)));

    RecordingHandler texts(mLog, "TX");
    RecordingHandler pictures(mLog, "TGA");
    gVoskAssetManager.AssetHandlerAdd(&texts, "TX");
    gVoskAssetManager.AssetHandlerAdd(&pictures, ".TGA");
    RecordingCallbacks callbacks(mLog);
    int userData = 0;
    const int transaction = SlotLoad(SOV_SLOT_GLOBAL, "Game.str", &userData, &callbacks);
    EXPECT_GT(transaction, 0);
    Slot* slot = GlobalSlotManager::It().GetSlot(SOV_SLOT_GLOBAL);
    EXPECT_EQ(slot->GetState(), ssLoading);
    ASSERT_TRUE(Settle());

    EXPECT_EQ(mLog, (Log{"TX.Init Game\\Strings\\menu.tx menu text", "TX.Init credits.tx 3000:cccc..cccc",
                         "TGA.Init Textures\\sky.tga 40000:ssss..ssss", "cb.Loaded 0 game.str"}));
    EXPECT_EQ(slot->GetState(), ssReady);
    EXPECT_EQ(slot->GetUserData(), &userData);

    const StreamBuffer& buffer = Stream::It().Buffer(SOV_BUFFER_GLOBAL);
    EXPECT_EQ(buffer.mState, BUFFERSTATE_INUSE_LOCKED);
    EXPECT_EQ(buffer.mParseState, PARSESTATE_READ);
    // Assets lie inside the image at the buffer's start, aligned as their groups ask.
    for (void* data : texts.mData) {
        EXPECT_GE(static_cast<std::byte*>(data), buffer.mBuffer);
        EXPECT_LT(static_cast<std::byte*>(data), buffer.mBuffer + buffer.mLength);
    }
    ASSERT_EQ(pictures.mData.size(), 1u);
    EXPECT_EQ(Host::AddressSpace::ToConsole(pictures.mData[0]) % 128, 0u);
    // The spare area starts after the image, rounded to 16.
    EXPECT_EQ(buffer.mBufferBSS, buffer.mBuffer + ((buffer.mLength + 15) & ~15u));
    EXPECT_EQ(buffer.mLengthBSS, buffer.mAllocLength - ((buffer.mLength + 15) & ~15u));
    void* first = Stream::It().AllocBSS(SOV_BUFFER_GLOBAL, 20);
    EXPECT_EQ(first, buffer.mBufferBSS);
    EXPECT_EQ(Stream::It().AllocBSS(SOV_BUFFER_GLOBAL, 1), buffer.mBufferBSS + 32);
    EXPECT_EQ(Stream::It().AllocBSS(SOV_BUFFER_GLOBAL, buffer.mLengthBSS), nullptr);

    // The same file again: loaded at once, nothing queued.
    mLog.clear();
    (void)SlotLoad(SOV_SLOT_GLOBAL, "/GAME.STR", &userData, nullptr);
    EXPECT_EQ(mLog, (Log{"cb.Loaded 0 game.str"}));  // the normalised name
    EXPECT_FALSE(AsyncStreamManager::It().StreamsPending());
}

// The queue's own notifications of one load, and an unload request ending without a load notification.
TEST_F(StreamLoadTest, QueueNotifiesInOrderAndUnloadsInTwoPasses) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "a.tx", Bytes("AAAA"));
    writer.AddAsset(writer.AddGroup("TGA"), "b.tga", Bytes("BBBB"));
    Write("chapters/board.rpk", Pack(writer));
    RecordingHandler texts(mLog, "TX");
    RecordingHandler pictures(mLog, "TGA");
    gVoskAssetManager.AssetHandlerAdd(&texts, "TX");
    gVoskAssetManager.AssetHandlerAdd(&pictures, "TGA");
    RecordingCallbacks callbacks(mLog);

    AsyncStreamManager& manager = AsyncStreamManager::It();
    (void)manager.Load(FileName("Chapters/Board.str"), SOV_BUFFER_CHAPTER, 0, nullptr, &callbacks);
    EXPECT_TRUE(manager.IsStreaming());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mLog, (Log{"cb.Cleared 2", "cb.StartLoad 2 chapters/board.str", "TX.Init a.tx AAAA",
                         "TGA.Init b.tga BBBB", "cb.Loaded 2 chapters/board.str"}));

    // Unload by hand: first pass withdraws all but the engine types; they go on the fourth deferred
    // call and the buffer is free on the sixth.
    mLog.clear();
    Stream& stream = Stream::It();
    EXPECT_TRUE(stream.VoskUnload(SOV_BUFFER_CHAPTER));
    EXPECT_EQ(mLog, (Log{"TX.DeInit a.tx 0"}));
    EXPECT_FALSE(stream.VoskUnload(SOV_BUFFER_CHAPTER)) << "an unload is in progress";
    for (int call = 1; call <= 6; ++call) {
        stream.DeferredProcessing();
        EXPECT_EQ(mLog.size(), call < 4 ? 1u : 2u) << call;
        EXPECT_EQ(stream.Buffer(SOV_BUFFER_CHAPTER).mState == BUFFERSTATE_UNLOCKED, call == 6) << call;
    }
    EXPECT_EQ(mLog.back(), "TGA.DeInit b.tga 0");
    EXPECT_EQ(stream.Buffer(SOV_BUFFER_CHAPTER).mParseState, PARSESTATE_FREE);
    EXPECT_TRUE(stream.VoskUnload(SOV_BUFFER_CHAPTER)) << "nothing left to unload";
    EXPECT_EQ(stream.GetUnloadState(SOV_BUFFER_CHAPTER), UNLOADSTATE_NULL);
}

TEST_F(StreamLoadTest, SlotUnloadClearsTheBufferWithoutALoadNotification) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "a.tx", Bytes("AAAA"));
    Write("game.rpk", Pack(writer));
    RecordingHandler texts(mLog, "TX");
    gVoskAssetManager.AssetHandlerAdd(&texts, "TX");
    RecordingCallbacks callbacks(mLog);
    (void)SlotLoad(SOV_SLOT_GLOBAL, "Game.str", nullptr, &callbacks);
    ASSERT_TRUE(Settle());
    mLog.clear();

    (void)SlotUnload(SOV_SLOT_GLOBAL);
    EXPECT_EQ(GlobalSlotManager::It().GetSlot(SOV_SLOT_GLOBAL)->GetState(), ssLoading);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mLog, (Log{"TX.DeInit a.tx 0"}));
    EXPECT_EQ(Stream::It().Buffer(SOV_BUFFER_GLOBAL).mState, BUFFERSTATE_UNLOCKED);
    ASSERT_TRUE(Pump([] { return GlobalSlotManager::It().GetSlot(SOV_SLOT_GLOBAL)->GetState() == ssEmpty; }, 4));

    // Unloading a slot that holds nothing reports loaded at once with the empty name.
    (void)SlotFlush(SOV_SLOT_GLOBAL);
    EXPECT_EQ(mLog.back(), "cb.Loaded 0 ");
    EXPECT_FALSE(AsyncStreamManager::It().StreamsPending());
}

TEST_F(StreamLoadTest, QueueServesByPriorityAndCancelsWaitingRequestsSilently) {
    const BufferId buffers[] = {SOV_BUFFER_VANTOR_BOARD, SOV_BUFFER_VANTOR_PIECES, SOV_BUFFER_VANTOR_RULES};
    const char* names[] = {"p16.str", "p0.str", "p8.str"};
    const int priorities[] = {-16, 0, -8};
    for (const char* name : {"p16.rpk", "p0.rpk", "p8.rpk", "late.rpk"}) {
        Tools::StreamImageWriter writer;
        writer.AddAsset(writer.AddGroup("TX"), "x.tx", Bytes(name));
        Write(name, Pack(writer));
    }
    RecordingCallbacks callbacks(mLog);
    AsyncStreamManager& manager = AsyncStreamManager::It();
    for (int i = 0; i < 3; ++i) {
        (void)manager.Load(FileName(names[i]), buffers[i], priorities[i], nullptr, &callbacks);
    }
    // A fourth request, cancelled while it waits, leaves without a word.
    const int late = manager.Load(FileName("late.str"), SOV_BUFFER_VANTOR_MONEY, -24, nullptr, &callbacks);
    EXPECT_TRUE(manager.IsFileStillLoading(late));
    EXPECT_TRUE(manager.CancelSlot(SOV_BUFFER_VANTOR_MONEY));
    EXPECT_FALSE(manager.IsFileStillLoading(late));
    ASSERT_TRUE(Settle());
    Log loaded;
    for (const std::string& line : mLog) {
        if (line.rfind("cb.Loaded", 0) == 0) {
            loaded.push_back(line);
        }
    }
    EXPECT_EQ(loaded, (Log{"cb.Loaded 8 p0.str", "cb.Loaded 9 p8.str", "cb.Loaded 7 p16.str"}));
    EXPECT_EQ(manager.GetQueue()->FreeCount(), StreamQueueHandler::kMaxQueueSize);
    (void)manager.Load(FileName("p0.str"), SOV_BUFFER_VANTOR_PIECES, 0, nullptr, nullptr);
    EXPECT_TRUE(manager.IsFileStillLoading(0)) << "id 0 counts as still loading";
    ASSERT_TRUE(Settle());
    // The manager goes idle at the first step that finds the queue empty.
    EXPECT_TRUE(manager.IsStreaming());
    (void)SOV::GetSOVModule().LoadUpdate(cTime{});
    EXPECT_FALSE(manager.IsStreaming());
}

// A request cancelled after it started opening still finishes, then hears it was cancelled.
TEST_F(StreamLoadTest, RequestCancelledWhileReadingEndsLoadedThenCancelled) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "a.tx", Bytes("AAAA"));
    Write("game.rpk", Pack(writer));
    RecordingCallbacks callbacks(mLog);
    AsyncStreamManager& manager = AsyncStreamManager::It();
    (void)manager.Load(FileName("Game.str"), SOV_BUFFER_GLOBAL, 0, nullptr, &callbacks);
    // The entry leaves the queue only on this thread, so once it has announced the start it is
    // committed, however far the stream itself has got.
    ASSERT_TRUE(Pump([this] { return mLog.size() >= 2; }));
    ASSERT_EQ(mLog.back(), "cb.StartLoad 0 game.str");
    EXPECT_FALSE(manager.CancelSlot(SOV_BUFFER_GLOBAL));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mLog, (Log{"cb.Cleared 0", "cb.StartLoad 0 game.str", "cb.Loaded 0 game.str", "cb.Canceled 0 game.str"}));
}

// Files that cannot be loaded: each is cancelled with a diagnostic, hands nothing over, leaves its
// buffer empty and ends with a failure status in place of a load notification.
TEST_F(StreamLoadTest, BadStreamFilesFailWithADiagnosticAndLeaveTheSlotEmpty) {
    Tools::StreamImageWriter good;
    good.AddAsset(good.AddGroup("TX"), "a.tx", Bytes("AAAA"));
    std::vector<std::uint8_t> goodImage;
    std::string error;
    ASSERT_TRUE(good.Build(goodImage, error));
    const std::vector<std::uint8_t> goodFile = PackImage(goodImage);

    std::vector<std::uint8_t> unknownChunk = goodImage;
    std::memcpy(unknownChunk.data(), "XXXX", 4);
    std::vector<std::uint8_t> tinyChunk = goodImage;
    tinyChunk[4] = tinyChunk[5] = tinyChunk[6] = 0;
    tinyChunk[7] = 4;
    Tools::StreamImageWriter crowded;
    const int group = crowded.AddGroup("TX", 4);
    for (int i = 0; i <= OOPChunkedStreamReaderBase::kMaxAssets; ++i) {
        crowded.AddAsset(group, "n" + std::to_string(i) + ".tx", Bytes("x"));
    }
    std::vector<std::uint8_t> truncated = goodFile;
    truncated.resize(goodFile.size() / 2);
    std::vector<std::uint8_t> wrongLength = LiteralRpk(goodImage, static_cast<std::uint32_t>(goodImage.size() + 1));

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;  // empty with write false: no file at all
        bool write;
        const char* error;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"missing", {}, false, "open failed", "could not open"},
        {"empty", {}, true, "bad compression", "too short"},
        {"truncated", truncated, true, "bad compression", "does not decompress"},
        {"wrong length", wrongLength, true, "bad compression", "does not decompress"},
        {"unknown chunk", PackImage(unknownChunk), true, "bad image", "Unrecognised chunk"},
        {"chunk below 8", PackImage(tinyChunk), true, "bad image", "below 8"},
        {"too many assets", Pack(crowded), true, "bad image", "more than 2048 assets"},
    };
    RecordingHandler texts(mLog, "TX");
    gVoskAssetManager.AssetHandlerAdd(&texts, "TX");
    RecordingCallbacks callbacks(mLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(mRoot / "game.rpk");
        if (c.write) {
            Write("game.rpk", c.file);
        }
        mLog.clear();
        Host::ReportCapture capture;
        (void)SlotLoad(SOV_SLOT_GLOBAL, "Game.str", nullptr, &callbacks);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(mLog, (Log{std::string("cb.Failed 0 game.str ") + c.error}));
        EXPECT_NE(capture.Text().find(c.diagnostic), std::string::npos) << capture.Text();
        EXPECT_NE(capture.Text().find("Stream cancelled"), std::string::npos) << capture.Text();
        const Slot* slot = GlobalSlotManager::It().GetSlot(SOV_SLOT_GLOBAL);
        EXPECT_EQ(slot->GetState(), ssEmpty);
        EXPECT_EQ(slot->GetLastError() == StreamError::None, false);
        EXPECT_EQ(Stream::It().Buffer(SOV_BUFFER_GLOBAL).mState, BUFFERSTATE_UNLOCKED);
        EXPECT_EQ(Stream::It().Buffer(SOV_BUFFER_GLOBAL).mParseState, PARSESTATE_FREE);
    }
    // The stream is free again: a good file loads.
    Write("game.rpk", goodFile);
    mLog.clear();
    (void)SlotLoad(SOV_SLOT_GLOBAL, "Game.str", nullptr, &callbacks);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mLog, (Log{"TX.Init a.tx AAAA", "cb.Loaded 0 game.str"}));
}

// The money buffer holds 9,216 bytes: a file of exactly that size is read to the buffer's start and
// expands in place; one byte more is refused with the budget message, as is an image claiming more.
TEST_F(StreamLoadTest, MoneyBufferTakesExactlyItsBudget) {
    constexpr std::uint32_t kBudget = 9216;
    ASSERT_EQ(Stream::It().GetBufferSize(SOV_BUFFER_VANTOR_MONEY), kBudget);
    std::vector<std::uint8_t> exact;
    for (std::uint32_t length = 9000; length < kBudget && exact.size() != kBudget; ++length) {
        exact = LiteralRpk(PaddingImage(length));
    }
    ASSERT_EQ(exact.size(), kBudget);
    Write("money.rpk", exact);
    std::vector<std::uint8_t> over = exact;
    over.push_back(0);
    Write("over.rpk", over);
    Write("claims.rpk", LiteralRpk(PaddingImage(64), kBudget + 1));

    RecordingCallbacks callbacks(mLog);
    Host::ReportCapture capture;
    (void)SlotLoad(SOV_SLOT_VANTOR_MONEY, "money.str", nullptr, &callbacks);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mLog, (Log{"cb.Loaded 18 money.str"}));
    EXPECT_EQ(capture.Text().find("SLOT BUDGET"), std::string::npos);

    for (const char* name : {"over.str", "claims.str"}) {
        mLog.clear();
        capture.Clear();
        (void)SlotLoad(SOV_SLOT_VANTOR_MONEY, name, nullptr, &callbacks);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(mLog, (Log{std::string("cb.Failed 18 ") + name + " over budget"}));
        const std::string expected = std::string("SLOT BUDGET buffer memory exceeded for ") +
                                     (name[0] == 'o' ? "over.rpk! Stream cancelled!!\nActual:9217 Budget:9216\n"
                                                     : "claims.rpk! Stream cancelled!!\nActual:9217 Budget:9216\n");
        EXPECT_NE(capture.Text().find(expected), std::string::npos) << capture.Text();
    }
}

// A small fixture assembled byte by byte: one group, one asset, its name in a string chunk.
//   0 STRM (104)   8 AGRP (76)   16 GHDR (16): alignment 4, type name at 92
//  32 ASET (40): data at 80 (4 bytes), file name at 95   72 DATA (12)   84 STRS (20): "TX" "hand.tx"
TEST_F(StreamLoadTest, HandAssembledStreamLoads) {
    std::vector<std::uint8_t> image;
    const auto text = [&image](const char* t, std::size_t n) { image.insert(image.end(), t, t + n); };
    text("STRM", 4), PutWord(image, 104);
    text("AGRP", 4), PutWord(image, 76);
    text("GHDR", 4), PutWord(image, 16), PutWord(image, 4), PutWord(image, 92);  // type name at 92
    text("ASET", 4), PutWord(image, 40);
    PutWord(image, ELFHASH::BuildHash("hand")), PutWord(image, ELFHASH::BuildHash("TX"));
    PutWord(image, 0), PutWord(image, 0), PutWord(image, 80), PutWord(image, 4), PutWord(image, 95), PutWord(image, 0);
    text("DATA", 4), PutWord(image, 12), text("\x01\x02\x03\x04", 4);
    text("STRS", 4), PutWord(image, 20), text("TX\0hand.tx\0\0\0\0\0\0", 12);
    ASSERT_EQ(image.size(), 104u);
    Write("hand.rpk", LiteralRpk(image));

    RecordingHandler texts(mLog, "TX");
    gVoskAssetManager.AssetHandlerAdd(&texts, "TX");
    (void)SlotLoad(SOV_SLOT_VANTOR_RULES, "hand.str", nullptr, nullptr);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(mLog, (Log{"TX.Init hand.tx \x01\x02\x03\x04"}));
    // The header's offsets now hold console addresses inside the buffer.
    const std::byte* buffer = Stream::It().GetpBuffer(SOV_BUFFER_VANTOR_RULES);
    const auto* header = reinterpret_cast<const ResourceHeader*>(buffer + 40);
    EXPECT_EQ(header->mpData.Address(), Host::AddressSpace::ToConsole(buffer) + 80);
    EXPECT_EQ(header->mFilename.Address(), Host::AddressSpace::ToConsole(buffer) + 95);
    EXPECT_EQ(GlobalSlotManager::It().GetSlot(SOV_SLOT_VANTOR_RULES)->GetState(), ssReady);
}

// With all 45 entries taken, a further request services the queue until the head finishes.
TEST_F(StreamLoadTest, TheFortySixthRequestWaitsForTheHead) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "a.tx", Bytes("AAAA"));
    Write("game.rpk", Pack(writer));
    RecordingCallbacks callbacks(mLog);
    AsyncStreamManager& manager = AsyncStreamManager::It();
    for (int i = 0; i < StreamQueueHandler::kMaxQueueSize; ++i) {
        (void)manager.Load(FileName("game.str"), SOV_BUFFER_GLOBAL, -i, nullptr, &callbacks);
    }
    EXPECT_EQ(manager.GetQueue()->FreeCount(), 0);
    (void)manager.Load(FileName("game.str"), SOV_BUFFER_GLOBAL, -100, nullptr, &callbacks);
    ASSERT_FALSE(mLog.empty());
    EXPECT_EQ(mLog[0], "cb.Cleared 0");
    EXPECT_EQ(mLog[2], "cb.Loaded 0 game.str") << "the head finished before the request was queued";
    ASSERT_TRUE(Settle());
}

TEST(StreamMemoryLayout, BuffersFollowEachOtherInIdOrder) {
    std::uint32_t sum = 0;
    for (const BufferBudget& entry : kBufferBudgets) {
        EXPECT_EQ(entry.budget % kStreamBufferAlignment, 0u) << entry.name;
        sum += entry.budget;
    }
    EXPECT_EQ(sum, 33760256u);
    EXPECT_EQ(Stream::It().GetBufferSize(SOV_BUFFER_EVENT), 0u);
    EXPECT_EQ(Stream::It().GetBufferSize(SOV_BUFFER_SCATTER), 0u);
    EXPECT_EQ(Stream::It().GetBufferSize(SOV_BUFFER_INVALID_ID), 0u);
}

TEST(StreamFileName, DifferentlyWrittenPathsAreOneName) {
    const FileName plain("chapters/board/zones/start.str");
    for (const char* path : {"\\Chapters\\Board\\Zones\\START.str", "//chapters//board///zones/start.str",
                             "/CHAPTERS/board\\/zones/Start.STR"}) {
        const FileName other(path);
        EXPECT_STREQ(other.Get(), plain.Get()) << path;
        EXPECT_EQ(other.mHashCode, plain.mHashCode) << path;
    }
    // djb2 over signed bytes.
    std::uint32_t h = 5381;
    for (const char c : std::string("a\xE9")) {
        h = h * 33 + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }
    EXPECT_EQ(FileName("A\xE9").mHashCode, h);
    EXPECT_EQ(FileName("").mHashCode, 0u);
    EXPECT_EQ(FileName(nullptr).mHashCode, 0u);
    EXPECT_EQ(std::strlen(FileName(std::string(300, 'x').c_str()).Get()), FileName::kCapacity - 1);
}

}  // namespace stream_load_test
