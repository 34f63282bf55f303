/*
 * Exercises the chunked stream loader and unloader against images held in memory, some assembled
 * byte by byte and some built by the pack tools. Subclasses of the two reader bases record what
 * OnResource is given. A loading reader validates, relocates and collects in ParseData, then hands
 * assets over through ProcessAssets, whereas an unloader is called back during ParseData itself.
 * Refusals are checked through the captured report text. Relocation writes into the caller's
 * buffer, so a test that loads and then unloads must pass the same buffer and the same console
 * address to both.
 */
#include "assets/stream/stream_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/compression/resource_depacker.h"
#include "assets/stream/stream_file_name.h"
#include "foundation/hash/elf_hash.h"
#include "framework/clocks/clocks.h"
#include "platform/os/os_arena.h"
#include "platform/os/os_report.h"
#include "platform/os/os_time.h"
#include "tools/formats/pack_command.h"
#include "tools/formats/stream_image_writer.h"

namespace stream_reader_test {

using SOV::GroupHeader;
using SOV::ResourceHeader;

// Made-up console address the images claim to sit at; a relocated pointer is expected to be kAt
// plus its file offset. It is a multiple of 128, so testing an address for alignment up to 128
// gives the same answer as testing the offset.
constexpr Image::ConsoleAddress kAt = 0x00100000;

// Appends big-endian words and text, so fixtures are written out by hand.
class Bytes {
public:
    // The most significant byte goes first whatever the host's byte order: 0x12345678 is appended
    // as 12 34 56 78. The cast to a byte drops the higher bits left after the shift.
    Bytes& Word(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            mBytes.push_back(static_cast<std::byte>(v >> shift));
        }
        return *this;
    }
    // The length is passed in rather than found by strlen, because the string table has zero bytes
    // between its names.
    Bytes& Text(const char* text, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            mBytes.push_back(static_cast<std::byte>(text[i]));
        }
        return *this;
    }
    // Returns a copy, so a chain that starts from a temporary Bytes can end in Get() without
    // leaving a reference to a dead object.
    [[nodiscard]] std::vector<std::byte> Get() const { return mBytes; }

private:
    std::vector<std::byte> mBytes;
};

// 164 bytes:
//   0 STRM (164)
//   8   AGRP (132)
//  16     GHDR (16): alignment 16, type name at 148
//  32     ASET (40): hashes 0x11111111 0x22222222, data 120 (4 bytes), file name 151, no extra data
//  72     ASET (40): hashes 0x33333333 0x22222222, data 124 (4 bytes), file name 158, extra data 126
// 112     DATA (16): "ABCDEFGH"
// 128     PADD (12)
// 140   STRS (24): "TX" "a/b.tx" "c.tx", padded
std::vector<std::byte> HandImage() {
    Bytes b;
    b.Text("STRM", 4).Word(164);
    b.Text("AGRP", 4).Word(132);
    b.Text("GHDR", 4).Word(16).Word(16).Word(148);
    // Pointer words are written as offsets from the start of the image, and chunk sizes include
    // the 8-byte chunk header. This record starts at 40, after its header, which puts the data
    // offset at 56, the data size at 60, the name offset at 64 and the extra data offset at 68.
    // The refusal cases patch these positions by number, so changing the layout means changing
    // them too.
    b.Text("ASET", 4).Word(40).Word(0x11111111).Word(0x22222222).Word(0).Word(0).Word(120).Word(4).Word(151).Word(0);
    // Extra data at 126 lies inside this asset's own data, 124 to 127, so the image also shows
    // that this overlap is accepted.
    b.Text("ASET", 4).Word(40).Word(0x33333333).Word(0x22222222).Word(0).Word(0).Word(124).Word(4).Word(158).Word(126);
    b.Text("DATA", 4).Word(16).Text("ABCDEFGH", 8);
    b.Text("PADD", 4).Word(12).Word(0xDDDDDDDD);
    // The payload starts at 148: "TX" there, "a/b.tx" at 151, "c.tx" at 158 with its terminator at
    // 162, and one spare zero at 163 that brings the payload to 16 bytes.
    b.Text("STRS", 4).Word(24).Text("TX\0a/b.tx\0c.tx\0\0", 16);
    return b.Get();
}

// One hand-over as the reader saw it. The two pointers lead into the image buffer and hold only
// while that buffer is alive and not reallocated; the strings are copies.
struct Seen {
    const GroupHeader* group;
    const ResourceHeader* header;
    std::string type;
    std::string file;
    std::string data;
    std::string extra;
};

class RecordingReader : public SOV::OOPChunkedStreamReaderBase {
public:
    std::vector<Seen> seen;
    // Simulated time each asset appears to take. The default of 0 keeps the time budget out of
    // tests that don't care about it.
    std::int64_t advanceMs = 0;

protected:
    // Resolves the names and data through the base class at the moment of hand-over, when the
    // header's pointers have already been relocated. A null group is recorded as an empty type
    // name.
    void OnResource(GroupHeader* group, ResourceHeader* header) override {
        const std::byte* extra = ExtraDataOf(*header);
        // The data string is built with an explicit length, so zero bytes in an asset do not cut
        // it short. The extra data comes without a length here, so two bytes are read; a fixture
        // that sets extra data must supply at least two.
        seen.push_back(Seen{group, header, group != nullptr ? TypeNameOf(*group) : "",
                            FileNameOf(*header),
                            std::string(reinterpret_cast<const char*>(DataOf(*header)), header->mDataSize.Get()),
                            extra != nullptr ? std::string(reinterpret_cast<const char*>(extra), 2) : ""});
        // Moving the clock inside the callback lets ProcessAssets see its budget being used up
        // between assets.
        Host::Clock::AdvanceMilliseconds(advanceMs);
    }
};

// Records the assets that the pass given to the constructor would withdraw. It needs an image that
// a loader has already relocated, since its pointers are checked as console addresses.
class RecordingUnloader : public SOV::OOPChunkedStreamUnloaderBase {
public:
    explicit RecordingUnloader(std::uint32_t pass) : OOPChunkedStreamUnloaderBase(pass) {}
    std::vector<std::string> withdrawn;

protected:
    void OnResource(GroupHeader*, ResourceHeader* header) override {
        // The callback also arrives for assets that belong to the other pass, so the filter is
        // applied here.
        if (UnloadsInThisPass(*header)) {
            withdrawn.push_back(FileNameOf(*header));
        }
    }
};

// Drives the reader until ProcessAssets reports that nothing is left. Each call may stop on its
// budget, so a single call is not enough in general.
void HandAll(RecordingReader& reader) {
    int count = 0;
    while (!reader.ProcessAssets(1000, true, &count)) {
    }
}

TEST(StreamReader, RelocatesAndCollectsTheAssetsOfAHandAssembledImage) {
    std::vector<std::byte> image = HandImage();
    auto reader = std::make_unique<RecordingReader>();
    // True is what the loading tests pass, and the image's pointers are relocated; the unloader
    // tests pass false and expect the bytes to stay as they are.
    ASSERT_TRUE(reader->ParseData(Image::ImageView("hand.str", image.data(), 164, kAt), true));
    ASSERT_EQ(reader->AssetCount(), 2);
    EXPECT_TRUE(reader->seen.empty()) << "the loader collects before it hands over";

    // Skips the STRM and AGRP headers and the header of the GHDR chunk, 8 bytes each, to reach the
    // record itself at 24. The asset records are found the same way, at 32 + 8 and 72 + 8.
    const auto* group = reinterpret_cast<const GroupHeader*>(image.data() + 24);
    EXPECT_EQ(group->mTypename.Address(), kAt + 148);
    EXPECT_EQ(group->mAlignment.Get(), 16u);
    const auto* second = reinterpret_cast<const ResourceHeader*>(image.data() + 80);
    EXPECT_EQ(second->mpData.Address(), kAt + 124);
    EXPECT_EQ(second->mFilename.Address(), kAt + 158);
    EXPECT_EQ(second->mExtraDataPtr.Address(), kAt + 126);
    const auto* first = reinterpret_cast<const ResourceHeader*>(image.data() + 40);
    EXPECT_TRUE(first->mExtraDataPtr.IsNull()) << "0 means none and stays 0";

    HandAll(*reader);
    ASSERT_EQ(reader->seen.size(), 2u);
    // Comparing addresses shows that the handler gets the record inside the image and not a copy
    // of it.
    EXPECT_EQ(reader->seen[0].group, group);
    EXPECT_EQ(reader->seen[0].type, "TX");
    EXPECT_EQ(reader->seen[0].file, "a/b.tx");
    EXPECT_EQ(reader->seen[0].data, "ABCD");
    EXPECT_EQ(reader->seen[0].header->mGuid[0].Get(), 0x11111111u);
    EXPECT_EQ(reader->seen[1].file, "c.tx");
    EXPECT_EQ(reader->seen[1].data, "EFGH");
    EXPECT_EQ(reader->seen[1].extra, "GH");
    EXPECT_TRUE(reader->IsIdle());
}

TEST(StreamReader, HandsAssetsOverInTimeSlicesAndInEitherOrder) {
    // Must be in place before the clock reset below and stay alive through the loop, so that
    // elapsed time comes from advanceMs alone.
    Host::ScopedSimulatedClock clock;
    KRELL::Clocks::Time::Reset();  // the milliseconds count from the simulated clock's start
    Tools::StreamImageWriter writer;
    const int group = writer.AddGroup("TX");
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        writer.AddAsset(group, name, {1});
    }
    std::vector<std::uint8_t> built;
    std::string error;
    ASSERT_TRUE(writer.Build(built, error)) << error;

    for (const bool forward : {true, false}) {
        // A fresh copy for each direction, because parsing relocates the pointers in place and an
        // image that has been parsed no longer holds plain offsets.
        std::vector<std::byte> image(built.size());
        std::memcpy(image.data(), built.data(), built.size());
        auto reader = std::make_unique<RecordingReader>();
        reader->advanceMs = 2;  // each asset takes 2 ms: a 3 ms budget hands over two per call
        ASSERT_TRUE(reader->ParseData(Image::ImageView("five.str", image.data(), static_cast<std::uint32_t>(image.size()), kAt), true));
        std::vector<int> counts;
        std::vector<bool> done;
        int count = 0;
        // The limit of 4 calls keeps a reader that never becomes idle from hanging the test; three
        // calls are expected.
        for (int call = 0; call < 4 && !reader->IsIdle(); ++call) {
            done.push_back(reader->ProcessAssets(3, forward, &count));
            counts.push_back(count);
        }
        // With 2 ms per asset and a budget of 3 ms, the first asset leaves time for another and
        // the second brings the total to 4 ms, which ends the call. Five assets therefore go 2, 2,
        // 1, and the last call reports completion.
        EXPECT_EQ(counts, (std::vector<int>{2, 2, 1}));
        EXPECT_EQ(done, (std::vector<bool>{false, false, true}));
        std::string order;
        for (const Seen& s : reader->seen) {
            order += s.file;
        }
        EXPECT_EQ(order, forward ? "abcde" : "edcba");
        EXPECT_EQ(reader->AssetIndex(), -1);
        // Calling again after the end is allowed: it reports done and sets the count to 0 instead
        // of leaving the previous 1.
        EXPECT_TRUE(reader->ProcessAssets(3, forward, &count));
        EXPECT_EQ(count, 0);
    }
}

TEST(StreamReader, AnImageWithoutAssetsIsDoneAtOnce) {
    // The container's 20 bytes are its own 8-byte header plus a 12-byte padding chunk, so the
    // image is well formed and merely has no assets.
    std::vector<std::byte> image = Bytes().Text("STRM", 4).Word(20).Text("PADD", 4).Word(12).Word(0).Get();
    auto reader = std::make_unique<RecordingReader>();
    ASSERT_TRUE(reader->ParseData(Image::ImageView("empty.str", image.data(), 20, kAt), true));
    // Starts at -1 so that a count left unwritten would show up.
    int count = -1;
    EXPECT_TRUE(reader->ProcessAssets(3, true, &count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(reader->IsIdle());
}

// Patches one word of a good image per case and expects ParseData to refuse it with a message
// naming the image and an offset. Structural errors give the offset of the chunk, while a pointer
// out of range gives the offset of the field, such as 0x38 for the first asset's data. All checks
// must finish before the first pointer is relocated, since the bytes are compared afterwards.
TEST(StreamReader, RefusesABadImageWholeNamingImageAndOffset) {
    struct Case {
        const char* what;
        std::uint32_t at;  // word to patch
        std::uint32_t value;
        const char* error;
    };
    // Several values sit right on a limit. Data at 161 with 4 bytes ends at 165, one past the
    // image. Size 0xFFFFFFF0 added to 0x78 would wrap to 0x68 in 32 bits and look in range. Data
    // at 150 touches the zero that ends "TX" at 148, so a name's terminator is protected along
    // with its letters. A name at 120 does find an end, in the zero byte at 132, and is refused
    // because it lies in asset data.
    const Case cases[] = {
        {"chunk size below 8", 20, 4, "image 'bad.str' at offset 0x10: chunk size 4 is below 8"},
        {"chunk size 0", 132, 0, "at offset 0x80: chunk size 0 is below 8"},
        {"chunk past its container", 116, 0x100, "at offset 0x70: chunk of 0x100 bytes runs past its container"},
        {"unknown magic", 128, 0x4A554E4B, "at offset 0x80: Unrecognised chunk found during Vosk parse! (magic 0x4A554E4B)"},
        {"asset chunk too short", 36, 16, "at offset 0x20: asset chunk of 16 bytes is too short"},
        {"group header too short", 20, 12, "at offset 0x10: group header chunk of 12 bytes is too short"},
        {"data past the end", 56, 161, "at offset 0x38: asset data 0xA1 (0x4 bytes) lies outside the image"},
        {"data size past the end", 60, 0xFFFFFFF0, "at offset 0x38: asset data 0x78"},
        {"file name outside", 64, 164, "at offset 0x40: file name 0xA4 lies outside the image"},
        {"file name unterminated", 64, 163, "at offset 0x40: file name at 0xA3 runs past the end"},
        {"extra data outside", 108, 200, "at offset 0x6C: extra data 0xC8 lies outside the image"},
        {"type name outside", 28, 0xFFFFFFFF, "at offset 0x1C: type name 0xFFFFFFFF lies outside the image"},
        {"image shorter than its container", 4, 168, "at offset 0x0: chunk of 0xA8 bytes runs past its container"},
        // Data a handler may rewrite in place must leave every record read after it alone.
        {"data over a later asset record", 56, 80, "at offset 0x48: asset data covers the chunk record at 0x48"},
        {"data over a chunk header", 56, 112, "at offset 0x70: asset data covers the chunk record at 0x70"},
        {"data over the group header", 56, 24, "at offset 0x10: asset data covers the chunk record at 0x10"},
        {"data over the type name", 56, 150,
         "at offset 0x10: asset data covers the name at 0x94 of the record at 0x10"},
        {"file name inside asset data", 104, 120, "at offset 0x48: asset data covers the name at 0x78"},
    };
    for (const Case& c : cases) {
        std::vector<std::byte> image = HandImage();
        for (int i = 0; i < 4; ++i) {
            // Writes the word big-endian, as the image stores it: i = 0 takes the top byte with a
            // shift of 24, i = 3 the lowest with a shift of 0.
            image[c.at + static_cast<std::uint32_t>(i)] = static_cast<std::byte>(c.value >> (24 - 8 * i));
        }
        image[163] = std::byte{'x'};  // the last padding byte: a name starting there has no end
        // Taken after both patches, so the comparison below sees only what ParseData changed.
        const std::vector<std::byte> before = image;
        Host::ReportCapture capture;
        auto reader = std::make_unique<RecordingReader>();
        EXPECT_FALSE(reader->ParseData(Image::ImageView("bad.str", image.data(), 164, kAt), true)) << c.what;
        EXPECT_NE(capture.Text().find(c.error), std::string::npos) << c.what << ": " << capture.Text();
        EXPECT_EQ(image, before) << c.what << ": nothing is relocated in a refused image";
        EXPECT_TRUE(reader->IsIdle());
        // A refused image leaves nothing to hand over, so the reader counts as done at once; the
        // count pointer may be null.
        EXPECT_TRUE(reader->ProcessAssets(3, true, nullptr));
        EXPECT_TRUE(reader->seen.empty()) << c.what;
    }
}

TEST(StreamReader, RefusesImagesTheLoaderCannotHold) {
    // Trailing bytes too few for a chunk header.
    std::vector<std::byte> trailing = HandImage();
    // The STRM chunk still says 164, so it ends properly and 4 bytes remain after it, half of a
    // chunk header.
    trailing.resize(168, std::byte{0});
    // Containers nested seventeen deep.
    Bytes nested;
    for (int depth = 0; depth < 17; ++depth) {
        // Each container exactly fills the one around it: the sizes run 136, 128 and so on down to
        // 8. Nothing but the depth is wrong, and the seventeenth header sits at 16 * 8 = 0x80, the
        // offset in the expected message.
        nested.Text("AGRP", 4).Word(8 * static_cast<std::uint32_t>(17 - depth));
    }
    std::vector<std::byte> deep = nested.Get();

    struct Case {
        const char* what;
        std::vector<std::byte>* image;
        const char* error;
    };
    Case cases[] = {
        {"header cut short", &trailing, "at offset 0xA4: chunk header cut short (4 bytes left)"},
        {"nested too deep", &deep, "at offset 0x80: chunks nested deeper than 16 levels"},
    };
    for (Case& c : cases) {
        Host::ReportCapture capture;
        auto reader = std::make_unique<RecordingReader>();
        EXPECT_FALSE(reader->ParseData(
            Image::ImageView("odd.str", c.image->data(), static_cast<std::uint32_t>(c.image->size()), kAt), true));
        EXPECT_NE(capture.Text().find(c.error), std::string::npos) << c.what << ": " << capture.Text();
    }

    std::vector<std::byte> image = HandImage();
    auto reader = std::make_unique<RecordingReader>();
    Host::ReportCapture capture;
    // The image is good but its console address is 0, which leaves no base to relocate the
    // pointers against.
    EXPECT_FALSE(reader->ParseData(Image::ImageView("nowhere.str", image.data(), 164, 0), true));
    EXPECT_NE(capture.Text().find("no console address"), std::string::npos);
}

// Builds a stream of count assets with empty data and distinct names, so that the number of assets
// is what varies. The build is checked with EXPECT because ASSERT returns without a value and
// cannot be used in a function that returns one.
std::vector<std::uint8_t> ManyAssets(int count) {
    Tools::StreamImageWriter writer;
    const int group = writer.AddGroup("TX", 4);
    for (int i = 0; i < count; ++i) {
        writer.AddAsset(group, "n" + std::to_string(i), {});
    }
    std::vector<std::uint8_t> built;
    std::string error;
    EXPECT_TRUE(writer.Build(built, error)) << error;
    return built;
}

TEST(StreamReader, HoldsAtMost2048AssetsAndRefusesMore) {
    // The last count that fits and the first that does not.
    for (const int count : {2048, 2049}) {
        const std::vector<std::uint8_t> built = ManyAssets(count);
        std::vector<std::byte> image(built.size());
        std::memcpy(image.data(), built.data(), built.size());
        Host::ReportCapture capture;
        auto reader = std::make_unique<RecordingReader>();
        const bool ok = reader->ParseData(
            Image::ImageView("many.str", image.data(), static_cast<std::uint32_t>(image.size()), kAt), true);
        EXPECT_EQ(ok, count <= 2048) << count;
        if (ok) {
            EXPECT_EQ(reader->AssetCount(), count);
        } else {
            EXPECT_NE(capture.Text().find("image 'many.str' at offset 0x"), std::string::npos);
            EXPECT_NE(capture.Text().find("more than 2048 assets in one stream"), std::string::npos) << capture.Text();
        }
    }
}

TEST(StreamReader, RefusesEveryTruncationOfAnImage) {
    const std::vector<std::byte> whole = HandImage();
    Host::ReportCapture capture;
    // Below 8 bytes even the first chunk header is incomplete; from 8 to 163 the STRM chunk still
    // claims 164 bytes and runs past what is there.
    for (std::uint32_t length = 1; length < whole.size(); ++length) {
        // Copying just the prefix puts the missing bytes outside the buffer, so reading past the
        // cut cannot quietly find the rest of the image.
        std::vector<std::byte> image(whole.begin(), whole.begin() + length);
        auto reader = std::make_unique<RecordingReader>();
        EXPECT_FALSE(reader->ParseData(Image::ImageView("cut.str", image.data(), length, kAt), true)) << length;
    }
}

TEST(StreamReader, UnloaderWalksTheRelocatedImageInTwoPasses) {
    Tools::StreamImageWriter writer;
    const int textures = writer.AddGroup("TGA");
    writer.AddAsset(textures, "board.tga", {1, 2});
    const int texts = writer.AddGroup("TX");
    writer.AddAsset(texts, "names.tx", {3});
    const int models = writer.AddGroup(".QV3");
    writer.AddAsset(models, "piece.qv3", {4});
    std::vector<std::uint8_t> built;
    std::string error;
    ASSERT_TRUE(writer.Build(built, error)) << error;
    std::vector<std::byte> image(built.size());
    std::memcpy(image.data(), built.data(), built.size());
    const Image::ImageView view("two.str", image.data(), static_cast<std::uint32_t>(image.size()), kAt);

    auto reader = std::make_unique<RecordingReader>();
    // The image must be loaded first: this turns its offsets into the console addresses that the
    // unloaders below expect.
    ASSERT_TRUE(reader->ParseData(view, true));
    HandAll(*reader);
    const std::vector<std::byte> loaded = image;

    // Pass 0 withdraws the TX asset; the TGA and .QV3 assets are left for pass 1. Together the two
    // passes cover the three assets without repeating one.
    auto first = std::make_unique<RecordingUnloader>(0);
    ASSERT_TRUE(first->ParseData(view, false));
    EXPECT_EQ(first->withdrawn, (std::vector<std::string>{"names.tx"}));
    auto second = std::make_unique<RecordingUnloader>(1);
    ASSERT_TRUE(second->ParseData(view, false));
    EXPECT_EQ(second->withdrawn, (std::vector<std::string>{"board.tga", "piece.qv3"}));
    EXPECT_EQ(image, loaded) << "unloading relocates nothing";
    EXPECT_TRUE(SOV::OOPChunkedStreamUnloaderBase::IsEngineType(ELFHASH::BuildHash("PEF")));

    // The same image at another address: its pointers now lie outside it.
    Host::ReportCapture capture;
    auto moved = std::make_unique<RecordingUnloader>(0);
    // The pointers were relocated against kAt, so with a base 0x10000 higher they fall below the
    // start of the image. The refusal comes before any callback, which is why nothing is
    // withdrawn.
    EXPECT_FALSE(moved->ParseData(Image::ImageView("two.str", image.data(), view.Size(), kAt + 0x10000), false));
    EXPECT_NE(capture.Text().find("lies outside the image"), std::string::npos) << capture.Text();
    EXPECT_TRUE(moved->withdrawn.empty());
}

TEST(StreamReader, WriterImagesCarryTheLoadersHashesAndAlignments) {
    Tools::StreamImageWriter writer;
    const int wide = writer.AddGroup("TGA", 128);
    // The name has a directory and two dots. The expected hash is that of "Board": the directory
    // is dropped and the name is cut at its first dot, not its last.
    writer.AddAsset(wide, "Textures\\Board.Main.tga", std::vector<std::uint8_t>(300, 5), {9, 9});
    writer.AddAsset(wide, "Textures/sky.tga", std::vector<std::uint8_t>(7, 6));
    // The leading dot is left out of the type hash, which is that of "TX", but the group's stored
    // type name keeps it and is read back as ".TX".
    const int narrow = writer.AddGroup(".TX", 4);
    writer.AddAsset(narrow, "strings.tx", {1, 2, 3});
    std::vector<std::uint8_t> built;
    std::string error;
    ASSERT_TRUE(writer.Build(built, error)) << error;
    std::vector<std::byte> image(built.size());
    std::memcpy(image.data(), built.data(), built.size());

    auto reader = std::make_unique<RecordingReader>();
    ASSERT_TRUE(reader->ParseData(Image::ImageView("w.str", image.data(), static_cast<std::uint32_t>(image.size()), kAt), true));
    HandAll(*reader);
    ASSERT_EQ(reader->seen.size(), 3u);
    const std::uint32_t alignments[] = {128, 128, 4};
    const char* bases[] = {"Board", "sky", "strings"};
    const char* types[] = {"TGA", "TGA", "TX"};
    for (std::size_t i = 0; i < 3; ++i) {
        const ResourceHeader& h = *reader->seen[i].header;
        EXPECT_EQ(h.mpData.Address() % alignments[i], 0u) << i;
        EXPECT_EQ(h.mGuid[0].Get(), ELFHASH::BuildHash(bases[i])) << i;
        EXPECT_EQ(h.mGuid[1].Get(), ELFHASH::BuildHash(types[i])) << i;
    }
    EXPECT_EQ(reader->seen[0].data, std::string(300, '\x05'));
    EXPECT_EQ(reader->seen[0].extra, "\x09\x09");
    EXPECT_EQ(reader->seen[2].type, ".TX");
    // Names travel with the disc's separator, which string tables and fonts take their names after.
    EXPECT_EQ(reader->seen[0].file, "Textures\\Board.Main.tga");
    EXPECT_EQ(reader->seen[1].file, "Textures\\sky.tga");
}

TEST(StreamFile, PackedFileLoadsThroughDecompressionAndParsing) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "stream_file_test";
    std::filesystem::create_directories(dir);
    const std::string text = (dir / "hello.tx").string();
    const std::string picture = (dir / "sky.tga").string();
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before the pack command reads them.
    std::ofstream(text, std::ios::binary) << std::string(5000, 'h') << "end";
    std::ofstream(picture, std::ios::binary) << std::string(40000, 'p');
    const std::string rpk = (dir / "Game.rpk").string();

    // The pack argument is type, colon, path, with an optional stored name and equals sign before
    // the path. These are named variables because args only views them; views of temporary strings
    // would dangle by the time the command is parsed.
    const std::string argTx = "TX:Game/hello.tx=" + text;
    const std::string argTga = "TGA:" + picture;
    const std::vector<std::string_view> args = {"stream", rpk, argTx, argTga};
    Tools::PackCommand command;
    std::string report;
    std::string error;
    ASSERT_TRUE(Tools::ParsePackCommand(args, command, error)) << error;
    ASSERT_TRUE(Tools::RunPack(command, report, error)) << error;

    std::string disc;
    ASSERT_TRUE(SOV::StreamDiscName((dir / "Game.str").string(), disc));
    EXPECT_EQ(disc, rpk);
    std::ifstream in(disc, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());

    // As the stream loads it: the file at the far end of a 128-aligned buffer in console memory,
    // expanded in place to its start, walked at the buffer's address.
    std::uint32_t length = 0;
    ASSERT_TRUE(SOV::ResourceDePacker::ReadStreamLength(std::as_bytes(std::span(file)), length));
    // Must hold the expanded image, whose two assets alone take 5003 + 40000 bytes, and must not
    // be smaller than the packed file, or the unsigned subtraction below would wrap.
    const std::uint32_t budget = 64 * 1024;
    auto* buffer = static_cast<std::byte*>(OSAllocFromMEM2ArenaLo(budget, 128));
    ASSERT_NE(buffer, nullptr);
    // Rounds the latest possible start down to a multiple of 128. A packed file of 1000 bytes, for
    // instance, would start at 64536 / 128 * 128 = 64512 and leave 24 bytes unused at the end.
    const std::uint32_t start = (budget - static_cast<std::uint32_t>(file.size())) / 128 * 128;
    std::memcpy(buffer + start, file.data(), file.size());
    auto depacker = std::make_unique<SOV::ResourceDePacker>();
    // Input and output share the buffer: the output span covers all of it, including the packed
    // bytes at the far end, so expansion must not overtake the input still to be read.
    depacker->Init(std::span<const std::byte>(buffer + start, file.size()), std::span<std::byte>(buffer, budget));
    std::int32_t step = 0x2000;
    // Expansion runs in steps until Update reports the end, with the step set to 0x2000 again
    // before each call. Finish then decides whether the result is good, so it is checked before
    // the length.
    while (!depacker->Update(step)) {
        step = 0x2000;
    }
    ASSERT_TRUE(depacker->Finish()) << depacker->Error();
    ASSERT_EQ(depacker->Produced(), length);

    auto reader = std::make_unique<RecordingReader>();
    // The console address comes from the buffer itself this time, not from kAt, because the buffer
    // really lies in the console arena.
    ASSERT_TRUE(reader->ParseData(Image::ImageView::InConsoleMemory(disc, buffer, length), true));
    HandAll(*reader);
    ASSERT_EQ(reader->seen.size(), 2u);
    EXPECT_EQ(reader->seen[0].file, "Game\\hello.tx");  // written with the disc's separator
    EXPECT_EQ(reader->seen[0].data, std::string(5000, 'h') + "end");
    EXPECT_EQ(reader->seen[1].type, "TGA");
    EXPECT_EQ(reader->seen[1].data, std::string(40000, 'p'));
    // Comes after the last look at the image, since the buffer belongs to the arena being reset.
    Host::ResetArenas();
}

TEST(StreamFile, DiscNameReplacesTheExtension) {
    struct Case {
        const char* request;
        const char* disc;  // null: refused
    };
    // The three characters after the first dot are replaced in "Game.str.bak", and the rest is
    // kept. The two names without a dot are refused.
    const Case cases[] = {
        {"Game.str", "Game.rpk"},
        {"Chapters/Board/EN-GB.str", "Chapters/Board/EN-GB.rpk"},
        {"Game.str.bak", "Game.rpk.bak"},
        {"s.x", "rpk"},
        {"ab", nullptr},
        {"abcdef", nullptr},
    };
    for (const Case& c : cases) {
        std::string disc;
        EXPECT_EQ(SOV::StreamDiscName(c.request, disc), c.disc != nullptr) << c.request;
        // A refused request has a null expectation, which must not be compared with a std::string.
        if (c.disc != nullptr) {
            EXPECT_EQ(disc, c.disc);
        }
    }
    std::string disc;
    // 252 letters and the 4 of ".str" make 256 characters, so the name is refused for its length
    // although its extension is fine.
    EXPECT_FALSE(SOV::StreamDiscName(std::string(252, 'a') + ".str", disc)) << "longer than the stream's path";
}

}  // namespace stream_reader_test
