/*
 * Feeds hand-built byte strings to the patch header reader and checks it layer by layer:
 * big-endian values, single tagged items, whole timbres, then sample descriptions. Most images
 * open with four leading bytes, so parsing starts with the cursor at 4, and the parser moves that
 * cursor on to the next timbre. An item is a tag, a length and its data, and 0xFF ends the list.
 * Failures are checked through both the return value and the error text kept by the image, which
 * names the image and the cause.
 */
#include "audio/engine/banks/snd_patch_header.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "audio/engine/core/snd_system.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The view is given a pointer into the vector's own storage, so the vector must outlive it and
// must not grow afterwards. The non-const reference keeps a temporary from being passed.
Image::ImageView View(Bytes& bytes, const char* name = "patch.hdr") {
    return Image::ImageView(name, reinterpret_cast<std::byte*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                            0);
}

// The sign comes from the top bit of the first byte, so 0x80 0x00 gives -32768 while 0x01 0x02
// 0x03 stays positive. A length of zero reads nothing and gives 0.
TEST(SndPatchHeader, ShortValuesReadBigEndianAndSignExtended) {
    const std::uint8_t one[] = {0x80};
    const std::uint8_t two[] = {0x80, 0x00};
    const std::uint8_t three[] = {0x01, 0x02, 0x03};
    const std::uint8_t four[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(SNDI_getb(one, 1), -128);
    EXPECT_EQ(SNDI_getb(two, 2), -32768);
    EXPECT_EQ(SNDI_getb(three, 3), 0x010203);
    EXPECT_EQ(SNDI_getb(four, 4), -1);
    EXPECT_EQ(SNDI_getb(four, 0), 0);
}

// Padding is skipped, markers carry nothing, a long length follows 0xFF, and long data keeps the last value.
TEST(SndPatchHeader, ItemsAreReadOneAfterAnother) {
    Bytes bytes = {0xFC, 0xFC, 0x84, 0x02, 0x7D, 0x00, 0xFD, 0x14, 0xFF, 0x00, 0x00, 0x01, 0x00};
    // The filler has to be stepped over by exactly 256 bytes: landing short would read 0xAB as a
    // tag instead of the 0xFE at offset 269.
    bytes.resize(bytes.size() + 256, 0xAB);
    bytes.push_back(0xFE);
    bytes.push_back(0xFF);
    const Image::ImageView image = View(bytes);
    SNDTAGINFO info{&image, 0, 0, 0, 0, 0};
    ASSERT_EQ(SNDI_gettag(&info), 1);
    EXPECT_EQ(info.tag, 0x84);
    EXPECT_EQ(info.value, 32000);
    ASSERT_EQ(SNDI_gettag(&info), 1);
    EXPECT_EQ(info.tag, 0xFD);
    ASSERT_EQ(SNDI_gettag(&info), 1);
    EXPECT_EQ(info.tag, 20);
    EXPECT_EQ(info.length, 256u);
    EXPECT_EQ(info.data, 13u);
    EXPECT_EQ(info.value, 32000);  // long data has no value of its own
    ASSERT_EQ(SNDI_gettag(&info), 1);
    EXPECT_EQ(info.tag, 0xFE);
    const std::uint32_t end = info.position;
    EXPECT_EQ(SNDI_gettag(&info), 0);
    EXPECT_EQ(info.position, end);  // stays on the end tag
    EXPECT_TRUE(image.Ok());
}

// A timbre of DSP ADPCM, 32 kHz, 2 channels, a two-segment envelope and a loop.
Bytes Timbre() {
    Bytes b = {0, 0, 0, 0};  // the patch's leading bytes
    // The length is written as one byte, so data must stay below 255 bytes; 0xFF there would
    // announce a long length.
    const auto item = [&b](std::uint8_t tag, Bytes data) {
        b.push_back(tag);
        b.push_back(static_cast<std::uint8_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    };
    item(0xA0, {18});
    item(0x82, {2});
    item(0x84, {0x7D, 0x00});
    item(0x85, {0x00, 0x00, 0x03, 0xE8});  // 1000 frames
    item(0x86, {0x64});
    // The loop end is the last frame played, not one past it: 999 is the highest value 1000 frames
    // allow.
    item(0x87, {0x03, 0xE7});
    item(9, {2});
    // The release index must lie below the segment count given just before, here 1 of 2.
    item(8, {1});
    item(6, {120});
    item(0x8F, Bytes(33, 1));
    item(0x90, Bytes(33, 2));
    // The zero is a placeholder, filled in once the position of the envelope is known.
    item(25, {0});  // the envelope, after the end tag
    const std::size_t pointer = b.size() - 1;
    b.push_back(0xFC);
    b.push_back(0xFF);
    // The offset counts from the pointer byte itself: past that byte, the padding and the end tag,
    // which makes 3.
    b[pointer] = static_cast<std::uint8_t>(b.size() - pointer);
    // Two segments of two big-endian 32-bit words each: 10 and 127, then -1 and 0.
    const Bytes envelope = {0, 0, 0, 10, 0, 0, 0, 127, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    b.insert(b.end(), envelope.begin(), envelope.end());
    return b;
}

TEST(SndPatchHeader, ATimbreParsesIntoItsHeaderWithDefaults) {
    Bytes bytes = Timbre();
    const Image::ImageView image = View(bytes);
    std::uint32_t at = 4;
    SNDIPATCHHEADER h;
    ASSERT_EQ(SNDI_parsetimbre(image, &at, &h), 0) << image.Error();
    EXPECT_EQ(h.codec, 18);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.sampleRate, 32000);
    EXPECT_EQ(h.frames, 1000);
    EXPECT_EQ(h.loopStart, 100);
    EXPECT_EQ(h.loopEnd, 999);
    EXPECT_EQ(h.priority, 120);
    // Root key, volume and pan have no item in the timbre, so these three are defaults.
    EXPECT_EQ(h.rootKey, 60);
    EXPECT_EQ(h.volume, 127);
    EXPECT_EQ(h.pan, 64);
    EXPECT_EQ(h.renderMode, SNDRENDER_DSP);
    ASSERT_NE(h.envelope, nullptr);
    EXPECT_EQ(SNDI_getb(h.envelope + 4, 4), 127);
    EXPECT_EQ(h.adpcm[1][0], 2);
    EXPECT_EQ(h.volumeCurve, nullptr);

    // The same header struct is parsed into again, so these checks also show that the rate, codec
    // and envelope of the first timbre do not linger.
    Bytes plain = {0, 0, 0, 0, 0xFF};  // nothing given: 24000 Hz, 16-bit PCM, the default envelope
    const Image::ImageView bare = View(plain);
    at = 4;
    ASSERT_EQ(SNDI_parsetimbre(bare, &at, &h), 0);
    EXPECT_EQ(h.sampleRate, 24000);
    EXPECT_EQ(h.codec, SNDCODEC_PCM16);
    EXPECT_EQ(h.envelope, nullptr);
    EXPECT_EQ(h.envelopeSegments, 1);
}

// Every prefix of a good header is refused, naming the image; so is each malformed one.
TEST(SndPatchHeader, TruncatedAndMalformedHeadersAreRefusedWhole) {
    const Bytes good = Timbre();
    // The cut starts at 4, an empty item list. The last 16 cuts keep the whole list with its end
    // tag and lose only envelope bytes, so they are refused for the envelope's extent alone.
    for (std::size_t n = 4; n < good.size(); ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        const Image::ImageView image = View(cut, "cut.hdr");
        std::uint32_t at = 4;
        SNDIPATCHHEADER h;
        EXPECT_EQ(SNDI_parsetimbre(image, &at, &h), -1) << n;
        EXPECT_NE(image.Error().find("cut.hdr"), std::string::npos) << image.Error();
    }
    struct Case {
        const char* what;
        Bytes bytes;
        const char* says;
    };
    // Each case breaks one rule, and its text ties the refusal to that rule. The envelope pointer
    // at offset 6 plus 127 lands far outside 8 bytes; the long length claims 4096 bytes with one
    // left; loop end 10 is one past the last of 10 frames; release 1 fails against the default
    // single segment.
    const std::vector<Case> cases = {
        {"envelope pointer out", {0, 0, 0, 0, 25, 1, 0x7F, 0xFF}, "points outside"},
        {"long length past the end", {0, 0, 0, 0, 20, 0xFF, 0, 0, 0x10, 0, 0xFF}, "runs past the end"},
        {"seven channels", {0, 0, 0, 0, 0x82, 1, 7, 0xFF}, "7 channels"},
        {"adpcm without a block", {0, 0, 0, 0, 0xA0, 1, 18, 0xFF}, "no decoder block"},
        {"short decoder block", {0, 0, 0, 0, 0xA0, 1, 18, 0x8F, 2, 0, 0, 0xFF}, "holds 2 bytes"},
        {"loop past the frames", {0, 0, 0, 0, 0x85, 1, 10, 0x86, 1, 0, 0x87, 1, 10, 0xFF}, "outside its 10 frames"},
        {"release past the segments", {0, 0, 0, 0, 8, 1, 1, 0xFF}, "released at 1"},
        {"five user data blocks", {0, 0, 0, 0, 20, 0, 20, 0, 20, 0, 20, 0, 20, 0, 0xFF}, "more than 4 user data"},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.bytes;
        const Image::ImageView image = View(bytes, "bad.hdr");
        std::uint32_t at = 4;
        SNDIPATCHHEADER h;
        EXPECT_EQ(SNDI_parsetimbre(image, &at, &h), -1) << c.what;
        EXPECT_NE(image.Error().find(c.says), std::string::npos) << c.what << ": " << image.Error();
        EXPECT_NE(image.Error().find("bad.hdr"), std::string::npos) << c.what;
    }
}

// A timbre closed by 0xFE returns 1, meaning another follows at the moved cursor; 0xFF returns 0.
// The patch description instead reads through both timbres, so priority 20 replaces 10.
TEST(SndPatchHeader, TimbresFollowOneAnotherAndPatchesDescribeThemselves) {
    Bytes bytes = {0, 0, 0, 0, 6, 1, 10, 0xFE, 6, 1, 20, 0x84, 2, 0x5D, 0xC0, 0xFF};
    const Image::ImageView image = View(bytes);
    std::uint32_t at = 4;
    SNDIPATCHHEADER h;
    EXPECT_EQ(SNDI_parsetimbre(image, &at, &h), 1);
    EXPECT_EQ(h.priority, 10);
    EXPECT_EQ(SNDI_parsetimbre(image, &at, &h), 0);
    EXPECT_EQ(h.priority, 20);
    SNDSAMPLEFORMAT format;
    SNDSAMPLEATTR attr;
    SNDSAMPLEDESC desc;
    // Starts at a value that is neither 0 nor 1, so the check proves the call wrote it.
    std::uint8_t generic = 9;
    ASSERT_TRUE(SNDI_patchtohdr(image, 0, nullptr, &format, &attr, &desc, &generic));
    EXPECT_EQ(generic, 0);
    EXPECT_EQ(attr.priority, 20);  // a later item overrides
    EXPECT_EQ(format.samplerate, 24000);

    // The four letters select the generic form, whose items start at offset 8 and whose defaults
    // differ: 48000 Hz and the XA codec. The channel item is honoured, but the priority of 50 is
    // not.
    Bytes gstr = {'G', 'S', 'T', 'R', 0, 0, 0, 0, 6, 1, 50, 0x82, 1, 2, 0xFF};
    const Image::ImageView g = View(gstr);
    ASSERT_TRUE(SNDI_patchtohdr(g, 0, nullptr, &format, &attr, &desc, &generic));
    EXPECT_EQ(generic, 1);
    EXPECT_EQ(format.samplerate, 48000);
    EXPECT_EQ(format.samplerep, SNDCODEC_XA);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(attr.rendermode, SNDRENDER_MAINCPU);
    EXPECT_EQ(attr.priority, 0);  // only the sample tags count
}

// A header mode of 0 accepts the platform's whole list in order; otherwise an entry is offered
// when it shares a bit with the header. So 0x004 gets only 0x024, 0x224 gets both, and 0x040 gets
// none.
TEST(SndPatchHeader, RenderModesFallFromTheDspToTheMainProcessor) {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);  // the platform's list: 0x220, then 0x024
    SNDIPATCHHEADER h{};
    const struct {
        std::uint16_t header;
        int first;
        int second;
    } cases[] = {{0x000, 0x220, 0x024}, {0x004, 0x024, 0}, {0x200, 0x220, 0}, {0x224, 0x220, 0x024}, {0x040, 0, 0}};
    for (const auto& c : cases) {
        h.renderMode = c.header;
        // The iterator carries the place in the list between calls, so it restarts at 0 for each
        // header; a result of 0 means no mode is left.
        int iterator = 0;
        EXPECT_EQ(SNDI_validrendermode(&iterator, &h), c.first) << c.header;
        EXPECT_EQ(SNDI_validrendermode(&iterator, &h), c.second) << c.header;
    }
}

}  // namespace
