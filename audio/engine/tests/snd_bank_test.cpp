/*
 * Builds small sound banks byte by byte, registers them with a running engine and checks what it
 * answers, plays and refuses. `Timbre` encodes one sound as a run of items, `Bank` wraps lists of
 * them in a header with a patch table, and the fixture lays the result in console memory as an
 * image for `SNDbankadd`. From there the tests work through the slot handle: querying patches,
 * playing by key, copying the header and removing the bank. The images share one address, so
 * placing a new one overwrites the last. The engine must be started before a bank is added, and
 * the slots are emptied before it stops.
 */
#include "audio/engine/banks/snd_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/tests/engine_start.h"
#include "platform/ax/ax.h"
#include "platform/os/os_address_space.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The last 256 KiB of MEM2 hold the image under test, so a bank and its samples together must stay
// below 0x40000 bytes.
constexpr Host::ConsoleAddress kBankAt = Host::kMem2Base + Host::kMem2Size - 0x40000;

// Stores big-endian, the byte order of the image: the shift runs 24, 16, 8, 0, so the value 4
// becomes 00 00 00 04. It overwrites in place and never grows the vector, so `at + 4` must not
// exceed its size.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

// A timbre of 16-bit PCM, one channel, 1400 frames at 32 kHz, for keys [low, high], its samples at `samples`.
Bytes Timbre(int low, int high, std::uint32_t samples, Bytes extra = {}) {
    // Each item is a tag, a length and that many big-endian bytes: 0x7D00 is 32000 and 0x0578 is
    // 1400. The fixed items take 17 bytes and the sample offset 6, so a timbre without extras is
    // 23 bytes long.
    Bytes t = {0x84,
               2,
               0x7D,
               0x00,
               0x85,
               2,
               0x05,
               0x78,
               3,
               1,
               static_cast<std::uint8_t>(low),
               4,
               1,
               static_cast<std::uint8_t>(high),
               6,
               1,
               50};
    // Extras follow the fixed items, so a tag given again here comes later in the run than the
    // default it is meant to replace; the coded banks below set their frame count this way.
    t.insert(t.end(), extra.begin(), extra.end());
    t.push_back(0x88);  // channel 0's sample offset
    t.push_back(4);
    // The offset takes four bytes whatever its value, so a bank built with 0 has the same length
    // as one built with the real offset. The two-pass builds below rely on this.
    for (int i = 0; i < 4; ++i) {
        t.push_back(static_cast<std::uint8_t>(samples >> (24 - 8 * i)));
    }
    return t;
}

constexpr std::uint32_t kSampleBytes = 1400 * 2;

// A bank of the given patches (each a list of timbres; empty: no patch) followed by their sample data.
Bytes Bank(const std::vector<std::vector<Bytes>>& patches) {
    // 20 bytes of fixed header, then one 4-byte table entry per patch. The entries start at zero,
    // and an empty patch keeps that zero.
    Bytes b(20 + 4 * patches.size(), 0);
    std::memcpy(b.data(), "BANKVER5", 8);
    // The count goes over the last two characters of the text just copied, as a big-endian 16-bit
    // number. Only its low byte is filled in, so this helper can describe at most 255 patches.
    b[6] = 0;
    b[7] = static_cast<std::uint8_t>(patches.size());
    for (std::size_t p = 0; p < patches.size(); ++p) {
        if (patches[p].empty()) {
            continue;
        }
        const std::size_t entry = 20 + 4 * p;
        // An entry holds the distance from itself to its patch, not from the start of the bank.
        // With one patch the table ends at 24 and the entry is at 20, so it stores 4. It must be
        // written before the patch is appended, while the size still marks where the patch begins.
        Put32(b, entry, static_cast<std::uint32_t>(b.size() - entry));
        b.insert(b.end(), {0, 0, 0, 0});
        for (std::size_t t = 0; t < patches[p].size(); ++t) {
            b.insert(b.end(), patches[p][t].begin(), patches[p][t].end());
            // 0xFE says another timbre follows and 0xFF closes the patch.
            b.push_back(t + 1 < patches[p].size() ? 0xFE : 0xFF);
        }
    }
    // Written last, since the size is final only once the patches are in. The word at 12 is added
    // to this one to give the size `SNDbankheadersize` reports; zero means the samples are not
    // counted as part of the header.
    Put32(b, 8, static_cast<std::uint32_t>(b.size()));
    Put32(b, 12, 0);
    return b;
}

class SndBankTest : public testing::Test {
protected:
    void SetUp() override { engine_start::Start(); }
    void TearDown() override {
        // -1 empties all the slots, and succeeds when none is in use, so a test may already have
        // removed its banks. It has to come before the engine stops.
        SNDbankremove(-1);
        engine_start::Stop();
    }

    // The bank laid out in console memory, its samples at `samples` (a quiet ramp).
    static Image::ImageView Place(const Bytes& bank, const char* name = "test.bnk") {
        auto* at = static_cast<std::uint8_t*>(Host::AddressSpace::ToHost(kBankAt));
        // An empty vector may have a null `data()`, which `memcpy` must not be given even for zero
        // bytes. The zero-length prefix in the refusal test comes through here.
        if (!bank.empty()) {
            std::memcpy(at, bank.data(), bank.size());
        }
        return Image::ImageView(name, reinterpret_cast<std::byte*>(at), static_cast<std::uint32_t>(bank.size()),
                                kBankAt);
    }
    // A bank whose every timbre's samples lie at its end.
    static Image::ImageView PlaceWithSamples(std::vector<std::vector<Bytes>> (*patches)(std::uint32_t)) {
        // The first build, with offset 0, only measures the header; the second puts that length in
        // as the sample offset. One timbre in one patch gives 24 + 4 + 23 + 1 = 52 bytes, so its
        // samples start at 52. The timbres all share the single block of samples appended after
        // it.
        const std::uint32_t header = static_cast<std::uint32_t>(Bank(patches(0)).size());
        Bytes bank = Bank(patches(header));
        bank.resize(bank.size() + kSampleBytes, 0x10);
        return Place(bank);
    }
};

TEST_F(SndBankTest, BanksTakeSlotsAndAnswerForThemselves) {
    EXPECT_EQ(SNDbankremove(-1), 0);  // nothing registered
    const Image::ImageView image = PlaceWithSamples([](std::uint32_t s) {
        return std::vector<std::vector<Bytes>>{{Timbre(0, 127, s)}, {}};
    });
    // Starts at a value no slot has, so the 0 expected below shows that the call wrote it.
    int handle = -5;
    ASSERT_EQ(SNDbankadd(&handle, image), SNDBANK_ADDED) << SNDBANKI_refusal();
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(SNDBANKI_valid(0), 0);
    EXPECT_EQ(SNDBANKI_valid(1), -8);
    EXPECT_EQ(SNDBANKI_valid(-3), -8);
    // A patch that is empty or past the table answers 0, while a bank that isn't there answers -8.
    // Playing makes no such distinction and gives -8 for each.
    EXPECT_EQ(SNDbankpatpresent(0, 0), 1);
    EXPECT_EQ(SNDbankpatpresent(0, 1), 0);
    EXPECT_EQ(SNDbankpatpresent(0, 2), 0);
    EXPECT_EQ(SNDbankpatpresent(1, 0), -8);
    EXPECT_EQ(SNDbankheadersize(0), static_cast<int>(image.Size() - kSampleBytes));
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    EXPECT_EQ(SNDBANK_play(0, 1, &opts), -8);  // an empty entry
    EXPECT_EQ(SNDBANK_play(0, 2, &opts), -8);
    EXPECT_EQ(SNDBANK_play(4, 0, &opts), -8);
    SNDSAMPLEFORMAT format;
    SNDSAMPLEATTR attr;
    SNDSAMPLEDESC desc;
    ASSERT_EQ(SNDBANK_patchinfo(0, 0, &format, &attr, &desc), 0);
    EXPECT_EQ(format.samplerate, 32000);
    EXPECT_EQ(desc.totalframes, 1400);
    EXPECT_EQ(SNDBANK_patchinfo(0, 1, &format, &attr, &desc), -8);

    // The same image may be registered again and again; each time it takes the next slot, 1 to 31
    // here.
    for (int b = 1; b < 32; ++b) {
        ASSERT_EQ(SNDbankadd(&handle, image), SNDBANK_ADDED);
        EXPECT_EQ(handle, b);
    }
    EXPECT_EQ(SNDbankadd(&handle, image), -9);  // 32 slots
    EXPECT_EQ(handle, -9);
    EXPECT_EQ(SNDbankremove(5), 0);
    EXPECT_EQ(SNDbankremove(5), -8);
    ASSERT_EQ(SNDbankadd(&handle, image), SNDBANK_ADDED);
    EXPECT_EQ(handle, 5);  // the first free slot
}

// Every prefix of a good bank, and each malformed one, is refused whole, naming the image and the offset.
TEST_F(SndBankTest, BadImagesAreRefusedWhole) {
    const Bytes good = [] {
        const std::uint32_t header = static_cast<std::uint32_t>(Bank({{Timbre(0, 127, 0)}}).size());
        Bytes b = Bank({{Timbre(0, 127, header)}});
        b.resize(b.size() + kSampleBytes, 0);
        return b;
    }();
    int handle = 0;
    // `good` is 52 + 2800 = 2852 bytes and its last sample ends exactly at the end, so even the
    // 2851-byte prefix must be refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_EQ(SNDbankadd(&handle, Place(cut, "cut.bnk")), -1) << n;
        EXPECT_EQ(handle, -1);
        EXPECT_NE(SNDBANKI_refusal().find("cut.bnk"), std::string::npos) << SNDBANKI_refusal();
    }
    struct Case {
        const char* what;
        Bytes bytes;
        const char* says;
    };
    const auto patched = [&good](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        Put32(b, at, v);
        return b;
    };
    const Bytes bigTable = [&good] {
        Bytes b = good;
        // Raises the patch count from 1 to 0x4001, or 16385, whose table alone would need 65540
        // bytes.
        b[6] = 0x40;
        return b;
    }();
    // Two channels whose data fits from channel 0's offset, channel 1's placed where its frames leave.
    const Bytes secondChannelPastEnd = [] {
        const auto stereo = [](std::uint32_t first, std::uint32_t second) {
            return Bank({{Timbre(
                0, 127, first,
                {0x82, 1, 2, 0x89, 4, static_cast<std::uint8_t>(second >> 24), static_cast<std::uint8_t>(second >> 16),
                 static_cast<std::uint8_t>(second >> 8), static_cast<std::uint8_t>(second)})}});
        };
        const auto header = static_cast<std::uint32_t>(stereo(0, 0).size());
        // Each channel needs 2800 bytes. Channel 1 starts 100 bytes before the end of the image
        // and so runs 2700 past it, while 5600 bytes lie behind channel 0's offset. Only a check
        // of channel 1's own offset can catch this.
        Bytes b = stereo(header, header + 2 * kSampleBytes - 100);
        b.resize(header + 2 * kSampleBytes, 0);
        return b;
    }();
    // Offset 20 is the first table entry, counted from itself: 0xFFFFFF00 read as signed is -256,
    // which lands before the bank, and 0x00100000 lands a megabyte beyond it. Offset 12 is the
    // second of the two header sizes.
    const std::vector<Case> cases = {
        {"patch table past the end", bigTable, "patches runs past the end"},
        {"patch before the bank", patched(20, 0xFFFFFF00u), "lies outside the bank"},
        {"patch after the bank", patched(20, 0x00100000u), "lies outside the bank"},
        {"header sizes beyond the bank", patched(12, 0x7FFFFFFFu), "header sizes"},
        {"samples past the end", Bank({{Timbre(0, 127, static_cast<std::uint32_t>(good.size() - 2))}}),
         "leaves the bank"},
        {"a bad timbre", Bank({{{0x82, 1, 9}}}), "9 channels"},
        {"a second channel past the end", secondChannelPastEnd, "channel 1's sample data"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SNDbankadd(&handle, Place(c.bytes, "bad.bnk")), -1) << c.what;
        const std::string& why = SNDBANKI_refusal();
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
        EXPECT_NE(why.find("bad.bnk"), std::string::npos) << c.what;
    }
    EXPECT_EQ(SNDBANKI_valid(0), -8);  // nothing was registered
}

// Compressed sample data is held against the bank too: an XA channel's blocks are walked to its frame
// count (a raw block is 61 bytes, a packed one 15), and Layer III and MT frames need their fewest bytes.
TEST_F(SndBankTest, CompressedSamplesMustFitTheirFrameCount) {
    const auto coded = [](std::uint8_t codec, std::uint32_t frames, std::uint8_t fill) {
        const Bytes items = {0xA0,
                             1,
                             codec,
                             0x8C,
                             2,
                             0x00,
                             0x04,
                             0x85,
                             4,
                             static_cast<std::uint8_t>(frames >> 24),
                             static_cast<std::uint8_t>(frames >> 16),
                             static_cast<std::uint8_t>(frames >> 8),
                             static_cast<std::uint8_t>(frames)};
        const auto header = static_cast<std::uint32_t>(Bank({{Timbre(0, 127, 0, items)}}).size());
        Bytes b = Bank({{Timbre(0, 127, header, items)}});
        b.resize(b.size() + kSampleBytes, fill);  // 2800 bytes of data
        return b;
    };
    // An XA block holds 28 frames, so 1400 frames take 50 blocks: 750 bytes packed, which fits in
    // 2800, but 3050 raw, which doesn't. 45 raw blocks take 2745 and fit. 0x40578 is 263544
    // frames, or 9413 blocks, far too many even when packed. The fill byte decides the kind of
    // block, 0x10 packed and 0xEE raw.
    const struct {
        const char* what;
        Bytes bank;
        bool fits;
    } cases[] = {
        {"XA: 1400 frames in 50 packed blocks", coded(10, 1400, 0x10), true},
        {"XA: 1400 frames in 50 raw blocks", coded(10, 1400, 0xEE), false},
        {"XA: 45 raw blocks", coded(10, 45 * 28, 0xEE), true},
        {"XA: a frame count with a bit flipped in its third byte", coded(10, 0x40578, 0x10), false},
        {"Layer III: 1400 frames", coded(23, 1400, 0x10), true},
        {"Layer III: 300000 frames", coded(23, 300000, 0x10), false},
        {"MT: 1400 frames", coded(4, 1400, 0x10), true},
        {"MT (22): 300000 frames", coded(22, 300000, 0x10), false},
    };
    for (const auto& c : cases) {
        int handle = -1;
        const int added = SNDbankadd(&handle, Place(c.bank, "coded.bnk"));
        if (c.fits) {
            EXPECT_EQ(added, SNDBANK_ADDED) << c.what << ": " << SNDBANKI_refusal();
            // Frees the slot before the next case overwrites the memory this bank is read from.
            SNDbankremove(handle);
            continue;
        }
        EXPECT_EQ(added, -1) << c.what;
        EXPECT_NE(SNDBANKI_refusal().find("coded.bnk"), std::string::npos) << c.what << ": " << SNDBANKI_refusal();
        EXPECT_NE(SNDBANKI_refusal().find("leaves the bank"), std::string::npos) << c.what;
    }
}

TEST_F(SndBankTest, PatchesPlayTheirTimbresByKey) {
    // Patch 0: one timbre for keys 0..59, a second for 48..127; patch 1: keys 100..127 only.
    const Image::ImageView image = PlaceWithSamples([](std::uint32_t s) {
        return std::vector<std::vector<Bytes>>{{Timbre(0, 59, s), Timbre(48, 127, s)}, {Timbre(100, 127, s)}};
    });
    int bank = -1;
    ASSERT_EQ(SNDbankadd(&bank, image), SNDBANK_ADDED) << SNDBANKI_refusal();
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);

    EXPECT_EQ(SNDBANK_play(bank, 1, &opts), -9);  // key 60 matches no timbre
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 0);

    opts.keynum = 72;  // one timbre, an octave above its root
    const int one = SNDBANK_play(bank, 0, &opts);
    ASSERT_GE(one, 0);
    // The low byte of a handle is the index of its voice.
    const CHANPUB& v = SNDVOICEI_voice(one & 0xFF);
    EXPECT_EQ(v.keyGroup, 0);
    // 4096 is the pitch at the root key, and twelve keys up, from 60 to 72, doubles it.
    EXPECT_EQ(v.finalPitch, 2 * 4096);
    EXPECT_EQ(v.bank, bank);
    EXPECT_EQ(v.priority, 50);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 1);
    EXPECT_EQ(SNDstop(one), one & 0xFF);

    opts.keynum = 50;  // both timbres: one handle stops both keys
    const int both = SNDBANK_play(bank, 0, &opts);
    ASSERT_GE(both, 0);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 2);
    // Voices started together share a non-zero key group, where a lone voice has 0. The handle
    // names the one marked as primary.
    EXPECT_NE(SNDVOICEI_voice(both & 0xFF).keyGroup, 0);
    EXPECT_EQ(SNDVOICEI_voice(both & 0xFF).primaryKey, 1);
    SNDstop(both);
    EXPECT_EQ(SNDover(both), 1);
    EXPECT_EQ(Host::Ax::ActiveVoiceCount(), 0);

    // Removing the bank stops what it plays.
    const int again = SNDBANK_play(bank, 0, &opts);
    // The key is still 50, so two voices are sounding when the bank is removed.
    ASSERT_GE(again, 0);
    EXPECT_EQ(SNDbankremove(bank), 0);
    EXPECT_EQ(SNDover(again), 1);
    EXPECT_EQ(SNDBANK_play(bank, 0, &opts), -8);
}

// Levels, detunes and volumes from the image beyond their fields' ranges are held at the ends.
TEST_F(SndBankTest, ValuesBeyondTheirRangesStayAtTheEnds) {
    const Image::ImageView image = PlaceWithSamples([](std::uint32_t s) {
        // Three of the values are far above their range and the one for the detune far below.
        // Cutting them to the field's width would not pass for holding them: the low 16 bits of
        // 0x7FFFFFFF are -1 and those of 0x80000000 are 0.
        return std::vector<std::vector<Bytes>>{
            {Timbre(0, 127, s, {28, 4, 0x7F, 0xFF, 0xFF, 0xFF, 16, 4, 0x80, 0, 0, 0,
                                14, 4, 0x7F, 0xFF, 0xFF, 0xFF, 10, 4, 0x7F, 0, 0, 0})}};
    });
    int bank = -1;
    ASSERT_EQ(SNDbankadd(&bank, image), SNDBANK_ADDED) << SNDBANKI_refusal();
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    const int handle = SNDBANK_play(bank, 0, &opts);
    ASSERT_GE(handle, 0);
    const CHANPUB& v = SNDVOICEI_voice(handle & 0xFF);
    EXPECT_EQ(v.envLevel, 127 << 16);
    EXPECT_EQ(v.detune, INT16_MIN);
    EXPECT_EQ(v.bendRange, INT16_MAX);
    EXPECT_EQ(v.volume, 127);
    EXPECT_LE(v.computedVolume, 1.0f);
}

std::vector<SNDUSERDATACBINFO> gSeen;
void Seen(SNDUSERDATACBINFO* info) {
    // Copies the struct so that entries outlive the call; whatever it points to is not copied.
    gSeen.push_back(*info);
}

// User data goes to the clients when the bank comes (0), when a timbre plays (1, its handle) and goes (2).
TEST_F(SndBankTest, UserDataReachesTheClients) {
    const Image::ImageView image = PlaceWithSamples([](std::uint32_t s) {
        return std::vector<std::vector<Bytes>>{{Timbre(0, 127, s, {20, 3, 'a', 'b', 'c'})}};
    });
    gSeen.clear();
    // The client must be in place before the bank is added and stay until it is removed, or the
    // first or last of the three events would be missed.
    SNDSYS_adduserdataclient(Seen);
    int bank = -1;
    ASSERT_EQ(SNDbankadd(&bank, image), SNDBANK_ADDED);
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    const int handle = SNDBANK_play(bank, 0, &opts);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SNDbankremove(bank), 0);
    SNDSYS_removeuserdataclient(Seen);
    ASSERT_EQ(gSeen.size(), 3u);
    const int events[] = {0, 1, 2};
    const int ids[] = {-1, handle, -1};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gSeen[i].event, events[i]);
        EXPECT_EQ(gSeen[i].id, ids[i]);
        EXPECT_EQ(gSeen[i].size, 3);
        EXPECT_EQ(std::memcmp(gSeen[i].data, "abc", 3), 0);
    }
}

// The header copy moves the slot to the copy, which must hold every patch by itself.
TEST_F(SndBankTest, TheHeaderCopyMovesTheBank) {
    const std::uint32_t header = static_cast<std::uint32_t>(Bank({{Timbre(0, 127, 0)}}).size());
    Bytes whole = Bank({{Timbre(0, 127, header)}});
    whole.resize(whole.size() + kSampleBytes, 0x10);
    // With the 2800 sample bytes counted in, the header size becomes 52 + 2800, the whole image,
    // so the copy has its samples within it.
    Put32(whole, 12, kSampleBytes);  // the samples travel with the header
    const Image::ImageView image = Place(whole);
    int bank = -1;
    ASSERT_EQ(SNDbankadd(&bank, image), SNDBANK_ADDED);
    const int size = SNDbankheadersize(bank);
    ASSERT_EQ(size, static_cast<int>(whole.size()));
    // After the copy the slot reads from this vector, so the vector must live as long as the bank
    // is registered. `TearDown` runs only after the test's locals are gone, too late to remove it.
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(size));
    EXPECT_EQ(SNDbankheadercopy(copy.data(), bank), 0);
    EXPECT_EQ(std::memcmp(copy.data(), image.Data(), copy.size()), 0);
    // Wipes the original, so the patch found next can only come from the copy. The comparison
    // above has to be done first.
    std::memset(const_cast<std::byte*>(image.Data()), 0, image.Size());
    EXPECT_EQ(SNDbankpatpresent(bank, 0), 1);  // read from the copy
    EXPECT_EQ(SNDbankheadercopy(copy.data(), 7), -8);

    // Samples past the header cannot go with it.
    const Image::ImageView split =
        PlaceWithSamples([](std::uint32_t s) { return std::vector<std::vector<Bytes>>{{Timbre(0, 127, s)}}; });
    int second = -1;
    ASSERT_EQ(SNDbankadd(&second, split), SNDBANK_ADDED);
    std::vector<std::uint8_t> small(static_cast<std::size_t>(SNDbankheadersize(second)));
    // This header is 52 bytes and its sample offset is 52, so a copy by itself would point just
    // past its own end. The refusal leaves the slot registered on the original image.
    EXPECT_EQ(SNDbankheadercopy(small.data(), second), -1);
    EXPECT_NE(SNDBANKI_refusal().find("leaves the bank"), std::string::npos);
    EXPECT_EQ(SNDBANKI_valid(second), 0);
    EXPECT_EQ(SNDbankremove(-1), 0);  // before the copy goes
}

}  // namespace
