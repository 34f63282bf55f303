/*
 * Tests the loading of mixer images and the queries and presets that work on a loaded one. A
 * handler records each call as text, so the order in which the mixer announces faders and applies
 * presets can be compared directly. Good images come from a writer and from hand-laid bytes; bad
 * ones are made by damaging or cutting a good image. The refusal tests also compare the image
 * memory afterwards, since a failed load must not have altered it.
 */
#include "audio/runtime/brisel/mixer_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audio/runtime/tests/console_image.h"
#include "tools/sound/sound_mixer_writer.h"

namespace mixer_data_test {

namespace mx = KRELL::audio;
using audio_runtime_test::ConsoleImage;

class RecordingHandler final : public mx::IMixerHandler {
public:
    void RemoveAll() override { mCalls.push_back("RemoveAll"); }
    void AddFader(int name, int parent, float value, bool muted) override {
        mCalls.push_back("Add " + std::to_string(name) + "<" + std::to_string(parent) + " " + Value(value) +
                         (muted ? " muted" : ""));
    }
    void SetFader(int name, float value, int time) override {
        mCalls.push_back("Set " + std::to_string(name) + " " + Value(value) + " " + std::to_string(time));
    }
    void HoldFader(int name, float value, int time) override {
        mCalls.push_back("Hold " + std::to_string(name) + " " + Value(value) + " " + std::to_string(time));
    }
    void ReleaseFader(int name, int time) override {
        mCalls.push_back("Release " + std::to_string(name) + " " + std::to_string(time));
    }
    void Mutefader(int name, bool muted) override {
        mCalls.push_back("Mute " + std::to_string(name) + (muted ? " on" : " off"));
    }

    // Writes hundredths and drops the rest, so 0.25 reads as 25 and the comparisons need no float
    // formatting.
    static std::string Value(float value) { return std::to_string(static_cast<int>(value * 100.0f)); }
    std::vector<std::string> mCalls;
};

// Buses: master (1) over sfx (2) and music (3); sfx over dice (4); fader 5 has no fader record.
Tools::MixerLayout GameMix() {
    // Fader 2 is the default, the answer when no decision branch matches.
    Tools::MixerLayout layout;
    layout.defaultFaderNameHash = 2;
    layout.tree.children = {Tools::MixerTreeLayout{1,
                                               {Tools::MixerTreeLayout{2, {Tools::MixerTreeLayout{4, {}}}},
                                                Tools::MixerTreeLayout{5, {Tools::MixerTreeLayout{3, {}}}}}}};
    layout.faders = {{1, 1.0f, false}, {2, 0.5f, false}, {3, 0.25f, true}, {4, 0.75f, false}};
    // category (100): dice (101) -> fader 4, and under it event (200): roll (201) -> fader 3
    layout.decisions = {Tools::MixerBranchLayout{
        100,
        {Tools::MixerLeafLayout{101, 4, {Tools::MixerBranchLayout{200, {Tools::MixerLeafLayout{201, 3, {}}}}}},
         Tools::MixerLeafLayout{102, 1, {}}}}};
    // Fader 3 is listed twice with different values, which shows whether a preset keeps its order
    // and its duplicates.
    layout.presets = {Tools::MixerPresetLayout{50, {{3, 0.0f, true}, {2, 0.1f, false}, {3, 0.2f, false}}}};
    layout.withStrings = true;
    layout.strings = {{2, "sfx"}, {4, "dice"}};
    return layout;
}

TEST(MixerData, LoadAnnouncesTheTreeAndAnswersLookUpsAndPresets) {
    ConsoleImage image("mix", Tools::WriteMixerImage(GameMix()));
    // Declared ahead of the mixer, so it is still alive when the mixer, which was given its
    // address, is destroyed.
    RecordingHandler handler;
    mx::Mixer mixer;
    mixer.SetHandler(&handler);
    ASSERT_TRUE(mixer.Load(image.Data(), static_cast<int>(image.Bytes().size()))) << mixer.LastError();
    // Parents are announced before their children, depth first, and the top bus has parent 0.
    // Fader 5 has no record and is not announced, yet fader 3 below it still names 5 as its
    // parent.
    EXPECT_EQ(handler.mCalls,
              (std::vector<std::string>{"RemoveAll", "Add 1<0 100", "Add 2<1 50", "Add 4<2 75", "Add 3<5 25 muted"}));
    struct Case {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> mCriteria;
        int mFader;
    };
    // The deepest match wins. With 100/101 matched, 200/201 leads on to fader 3, but 200/999 falls
    // back to fader 4. If the first pair fails, as 999/101 and 100/999 do, the default fader 2 is
    // returned. Leaf 102 has no branches below it, so its own fader 1 stands.
    for (const Case& c : {Case{{{100, 101}}, 4}, Case{{{100, 101}, {200, 201}}, 3}, Case{{{100, 101}, {200, 999}}, 4},
                          Case{{{100, 101}, {300, 201}}, 4}, Case{{{999, 101}}, 2}, Case{{{100, 999}}, 2},
                          Case{{{100, 102}, {200, 201}}, 1}}) {
        // Sized in full at the start, so the links between nodes stay valid while they are filled
        // in.
        std::vector<mx::CriteriaNode> nodes(c.mCriteria.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i] = {c.mCriteria[i].first, c.mCriteria[i].second, i + 1 < nodes.size() ? &nodes[i + 1] : nullptr};
        }
        EXPECT_EQ(mixer.FindFader(nodes[0]), c.mFader) << c.mCriteria.size() << " " << c.mCriteria.back().second;
    }
    EXPECT_EQ(mixer.Hash2String(4), "dice");
    EXPECT_EQ(mixer.Hash2String(3), "");

    handler.mCalls.clear();
    mixer.ApplyPreset(50, 250);
    mixer.ApplyPreset(51, 250);  // no such preset
    // Every entry gives a level call and then a mute call in list order. Fader 3 ends at 20 and
    // unmuted because its second entry comes last.
    EXPECT_EQ(handler.mCalls, (std::vector<std::string>{"Set 3 0 250", "Mute 3 on", "Set 2 10 250", "Mute 2 off",
                                                        "Set 3 20 250", "Mute 3 off"}));
    handler.mCalls.clear();
    mixer.HoldPreset(50, 10);
    mixer.ReleasePreset(50, 20);
    EXPECT_EQ(handler.mCalls.front(), "Hold 3 0 10");
    EXPECT_EQ(handler.mCalls[6], "Release 3 20");
    // Three entries with two calls each make six for the hold and six for the release, so index 6
    // is the first release.
    EXPECT_EQ(handler.mCalls.size(), 12u);

    handler.mCalls.clear();
    mixer.Unload();
    EXPECT_EQ(handler.mCalls, std::vector<std::string>{"RemoveAll"});
    EXPECT_FALSE(mixer.IsLoaded());
    mx::CriteriaNode any{100, 101, nullptr};
    // Unlike a failed match in a loaded mixer, a lookup without data gives 0 rather than the
    // default fader.
    EXPECT_EQ(mixer.FindFader(any), 0);
}

// Written by hand: one chunk of each kind, the fader list's element at chunk offset 16.
TEST(MixerData, HandAssembledImage) {
    // Numbers are big-endian, a chunk's size includes its 8-byte header, and list offsets count
    // from the chunk's start. The root's child is thus at 20, after 8 header bytes and a 12-byte
    // root record. The chunks of 24, 32, 28, 16 and 16 bytes and the 8-byte image header add up to
    // 0x7C.
    std::vector<std::uint8_t> bytes = {
        'M', 'I', 'X',  'R',  0, 0,  0, 0x7C, 'I', 'N', 'F',  'O',  0, 0, 0,   24,  0,   0,
        0,   9,   0,    0,    0, 1,  0, 0,    0,   7,   0x3F, 0x80, 0, 0, 'F', 'T', 'R', 'E',
        0,   0,   0,    32,   0, 0,  0, 0,    0,   0,   0,    20,   0, 0, 0,   1,  // root, one child at 20
        0,   0,   0,    7,    0, 0,  0, 0,    0,   0,   0,    0,                   // child: fader 7
        'F', 'R', 'D',  'S',  0, 0,  0, 28,   0,   0,   0,    16,   0, 0, 0,   1,   0,   0,
        0,   7,   0x3F, 0x00, 0, 0,  1, 0,    0,   0,  // fader 7 at 0.5, muted
        'D', 'T', 'R',  'E',  0, 0,  0, 16,   0,   0,   0,    0,    0, 0, 0,   0,   'P', 'S',
        'E', 'T', 0,    0,    0, 16, 0, 0,    0,   0,   0,    0,    0, 0};
    ASSERT_EQ(bytes.size(), 0x7Cu);
    ConsoleImage image("hand mix", bytes);
    RecordingHandler handler;
    mx::Mixer mixer;
    mixer.SetHandler(&handler);
    ASSERT_TRUE(mixer.Load(image.Data(), static_cast<int>(bytes.size()))) << mixer.LastError();
    EXPECT_EQ(handler.mCalls, (std::vector<std::string>{"RemoveAll", "Add 7<0 50 muted"}));
    mx::CriteriaNode none{1, 2, nullptr};
    // The decision tree is empty, so the answer is the default fader 7 from the INFO chunk.
    EXPECT_EQ(mixer.FindFader(none), 7);
    EXPECT_EQ(mixer.Hash2String(7), "");  // no STRT
}

// Stores the highest byte first, as the image does: 0x10000 becomes 00 01 00 00. The four bytes
// from the given position must exist.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// Chunk starts of GameMix's image.
std::vector<std::size_t> ChunkStarts(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::size_t> starts;
    // Starts after the 8-byte image header and steps by each chunk's size. It needs an intact
    // image, because a size of 0 would never move on.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        starts.push_back(at);
        at += std::size_t{bytes[at + 4]} << 24 | std::size_t{bytes[at + 5]} << 16 | std::size_t{bytes[at + 6]} << 8 |
              bytes[at + 7];
    }
    return starts;
}

TEST(MixerData, BadImagesAreRefusedUnchangedAndLeaveTheMixerEmpty) {
    const std::vector<std::uint8_t> good = Tools::WriteMixerImage(GameMix());
    const std::vector<std::size_t> chunk = ChunkStarts(good);  // INFO FTRE FRDS DTRE PSET STRT
    ASSERT_EQ(chunk.size(), 6u);
    Tools::MixerLayout deep = GameMix();
    // Each pass replaces the current node's children and steps into the new child, giving a chain
    // 40 levels deep that the load must refuse.
    Tools::MixerTreeLayout* node = &deep.tree;
    for (int i = 0; i < 40; ++i) {
        node->children = {Tools::MixerTreeLayout{i, {}}};
        node = &node->children[0];
    }
    struct Case {
        const char* mWhat;
        std::function<void(std::vector<std::uint8_t>&)> mDamage;
    };
    // Each entry breaks one thing. In a chunk, offset 4 holds its size; in FRDS, 8 holds the list
    // offset and 12 the count. In FTRE, 12 is the root's child offset, so the value 8 points back
    // at the root record itself.
    const std::vector<Case> cases = {
        {"unknown chunk", [&](auto& b) { PutWord(b, chunk[5], 0x58585858); }},
        {"chunk of size 0", [&](auto& b) { PutWord(b, chunk[1] + 4, 0); }},
        {"chunk past the end", [&](auto& b) { PutWord(b, chunk[1] + 4, 0x10000); }},
        {"image size past the bytes", [&](auto& b) { PutWord(b, 4, static_cast<std::uint32_t>(b.size()) + 4); }},
        {"no presets", [&](auto& b) { PutWord(b, chunk[4], 0x53545254); }},  // a second STRT instead
        {"negative count", [&](auto& b) { PutWord(b, chunk[2] + 12, 0xFFFFFFFF); }},
        {"list leaves its chunk", [&](auto& b) { PutWord(b, chunk[2] + 8, 1000); }},
        {"list longer than its chunk", [&](auto& b) { PutWord(b, chunk[2] + 12, 1000); }},
        {"list into the chunk header", [&](auto& b) { PutWord(b, chunk[2] + 8, 0); }},
        {"cyclic tree", [&](auto& b) { PutWord(b, chunk[1] + 12, 8); }},   // the root lists itself
        {"shared list", [&](auto& b) { PutWord(b, chunk[4] + 20, 16); }},  // a preset's faders over the list
        {"name not terminated", [&](auto& b) { std::fill(b.end() - 4, b.end(), 'x'); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage from adding up.
        std::vector<std::uint8_t> bytes = good;
        c.mDamage(bytes);
        ConsoleImage image("bad mix", bytes);
        RecordingHandler handler;
        mx::Mixer mixer;
        mixer.SetHandler(&handler);
        EXPECT_FALSE(mixer.Load(image.Data(), static_cast<int>(bytes.size()))) << c.mWhat;
        EXPECT_NE(mixer.LastError(), "") << c.mWhat;
        EXPECT_FALSE(mixer.IsLoaded()) << c.mWhat;
        // The mixer unloads before it examines the chunks, so RemoveAll is recorded but no fader
        // is added.
        EXPECT_EQ(handler.mCalls, std::vector<std::string>{"RemoveAll"}) << c.mWhat;
        // Offsets must not be converted in place before the whole image has passed, or a refused
        // one would be left half changed.
        EXPECT_EQ(image.Bytes(), bytes) << c.mWhat;
    }
    {
        const std::vector<std::uint8_t> bytes = Tools::WriteMixerImage(deep);
        ConsoleImage image("deep mix", bytes);
        RecordingHandler handler;
        mx::Mixer mixer;
        mixer.SetHandler(&handler);
        EXPECT_FALSE(mixer.Load(image.Data(), static_cast<int>(bytes.size())));
        EXPECT_EQ(image.Bytes(), bytes);
    }
    {
        // The image is good here; the missing handler alone makes the load fail.
        ConsoleImage image("no handler", good);
        mx::Mixer mixer;
        EXPECT_FALSE(mixer.Load(image.Data(), static_cast<int>(good.size())));
        EXPECT_EQ(image.Bytes(), good);
    }
    {
        std::vector<std::uint8_t> bytes = good;
        // A wrong leading tag is caught before the unload, so unlike the cases above not even
        // RemoveAll is called.
        bytes[0] = 'N';
        ConsoleImage image("not a mix", bytes);
        RecordingHandler handler;
        mx::Mixer mixer;
        mixer.SetHandler(&handler);
        EXPECT_FALSE(mixer.Load(image.Data(), static_cast<int>(bytes.size())));
        EXPECT_TRUE(handler.mCalls.empty());  // nothing changed, not even unloaded
    }
}

TEST(MixerData, EveryTruncationIsRefusedUnchanged) {
    const std::vector<std::uint8_t> good = Tools::WriteMixerImage(GameMix());
    for (std::size_t size = 0; size < good.size(); ++size) {
        // The full image is in memory each time and only the stated size is short, so the load has
        // to judge by that size. A new copy for each length keeps one failure from hiding another.
        ConsoleImage image("cut mix", good);
        RecordingHandler handler;
        mx::Mixer mixer;
        mixer.SetHandler(&handler);
        EXPECT_FALSE(mixer.Load(image.Data(), static_cast<int>(size))) << size;
        EXPECT_EQ(image.Bytes(), good) << size;
    }
}

}  // namespace mixer_data_test
