/*
 * Reads a line-based music recipe into a MusicProjectLayout and serialises that layout.
 * ParseMusicRecipe sends each line through Line, where subordinate lines attach to the latest
 * parent, so the order of lines matters. WriteMusicMap builds the big-endian map, appending each
 * section and recording its offset in a 60-byte header. WriteMusicProject wraps that map in a
 * little-endian container with the project's name and the tables of track and event names.
 */
#include "tools/sound/sound_music_map_writer.h"

#include <map>
#include <utility>

#include "tools/sound/sound_recipe_words.h"

namespace Tools {

namespace {

// A growing byte buffer. The Be, Le, Text and Append methods add at the end, while the Put methods
// overwrite bytes that must already exist; the writers use them to fill in offsets known only
// later.
class Bytes {
public:
    [[nodiscard]] std::size_t Size() const { return mBytes.size(); }
    void Be32(std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) {
            mBytes.push_back(static_cast<std::uint8_t>(v >> s));
        }
    }
    void Be16(std::uint32_t v) {
        mBytes.push_back(static_cast<std::uint8_t>(v >> 8));
        mBytes.push_back(static_cast<std::uint8_t>(v));
    }
    void Le32(std::uint32_t v) {
        for (int s = 0; s < 32; s += 8) {
            mBytes.push_back(static_cast<std::uint8_t>(v >> s));
        }
    }
    void Pad4() { mBytes.resize((mBytes.size() + 3) / 4 * 4, 0); }
    void Text(const std::string& s) {
        mBytes.insert(mBytes.end(), s.begin(), s.end());
        mBytes.push_back(0);
    }
    void Append(const std::vector<std::uint8_t>& b) { mBytes.insert(mBytes.end(), b.begin(), b.end()); }
    void PutBe32(std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            mBytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
        }
    }
    void PutBe16(std::size_t at, std::uint32_t v) {
        mBytes[at] = static_cast<std::uint8_t>(v >> 8);
        mBytes[at + 1] = static_cast<std::uint8_t>(v);
    }
    void PutLe32(std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            mBytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
        }
    }
    std::vector<std::uint8_t> mBytes;
};

// Masks before shifting, so a negative value keeps its low bits in two's complement and cannot
// spill into neighbouring fields: Bits(-1, 0, 5) is 31. The width must stay below 32, where the
// shift of 1U would be undefined.
std::uint32_t Bits(int value, int shift, int width) {
    return (static_cast<std::uint32_t>(value) & ((1U << width) - 1U)) << shift;
}

// The sign tells the kinds apart later: a positive type is an audio node. The 1 here is only a
// mark, which NodeLine replaces with the sample's index plus one.
const std::map<std::string, int> kNodeKinds = {
    {"audio", 1}, {"section", 0}, {"loop", -1}, {"random", -2}, {"event", -3}};

void NodeLine(Words& w, MusicProjectLayout& layout) {
    const std::string kind = w.Name();
    const auto k = kNodeKinds.find(kind);
    if (!w.Ok() || k == kNodeKinds.end()) {
        w.Fail("a node is audio, section, loop, random or event");
        return;
    }
    MusicNode n;
    n.type = k->second;
    int sample = -1;
    w.Pairs([&](const std::string& key, const std::string& value) {
        // Each key is paired with its target in n and its highest value. The limits fit the bit
        // widths WriteMusicMap gives these fields, such as 4095 for the 12 bits of routing, so
        // raising one means widening its field there. The map is local because it points into this
        // node.
        const std::map<std::string, std::pair<int*, int>> fields = {
            {"slot", {&n.slot, 23}},          {"label", {&n.label, 63}}, {"routing", {&n.routing, 4095}},
            {"random", {&n.random, 7}},       {"beats", {&n.beats, 15}}, {"bars", {&n.bars, 255}},
            {"section", {&n.section, 65535}}, {"note", {&n.note, 15}},   {"sync", {&n.sync, 3}},
            {"event", {&n.event, 0xFFFFFF}}};
        // On a node that is not audio, sample= fails this test, matches no other key and ends at
        // Unknown.
        if (key == "sample" && n.type > 0) {
            // The limit of 32766 leaves room for the plus one below: the type then reaches at most
            // 32767, still positive as a signed 16-bit number.
            sample = static_cast<int>(w.Whole(key, value, 0, 32766));
        } else if (key == "repeat") {
            // The range of a signed five-bit field, which is how the map stores it.
            n.repeat = static_cast<int>(w.Whole(key, value, -16, 15));
        } else if (key == "follow" || key == "sliced") {
            (key == "follow" ? n.follow : n.sliced) = true;
        } else if (const auto f = fields.find(key); f != fields.end()) {
            *f->second.first = static_cast<int>(w.Whole(key, value, 0, f->second.second));
        } else {
            w.Unknown(key);
        }
    });
    if (n.type > 0) {
        if (sample < 0) {
            w.Fail("an audio node needs sample=");
        }
        n.type = sample + 1;
    }
    layout.nodes.push_back(n);
}

void EventLine(Words& w, MusicProjectLayout& layout) {
    MusicEvent e;
    e.name = w.Name();
    w.Pairs([&](const std::string& key, const std::string& value) {
        if (key == "id") {
            e.id = static_cast<int>(w.Whole(key, value, 0, 0xFFFFFF));
        } else if (key == "lifetime") {
            e.lifetime = static_cast<std::uint32_t>(w.Whole(key, value, 0, 0xFFFFFFFF));
        } else if (key == "first") {
            e.first = static_cast<int>(w.Whole(key, value, 0, 255));
        } else if (key == "priority") {
            // Stored in four bits as two's complement, hence -8 to 7.
            e.priority = static_cast<int>(w.Whole(key, value, -8, 7));
        } else if (key == "nostart") {
            e.noStart = true;
        } else {
            w.Unknown(key);
        }
    });
    layout.events.push_back(e);
}

void TrackLine(Words& w, MusicProjectLayout& layout) {
    MusicTrack t;
    t.name = w.Name();
    w.Pairs([&](const std::string& key, const std::string& value) {
        if (key == "selector") {
            t.selector = static_cast<std::uint32_t>(w.Whole(key, value, 0, 0xFFFFFFFF));
        } else if (key == "first") {
            t.first = static_cast<std::uint32_t>(w.Whole(key, value, 0, 0xFFFFFFFF));
        } else if (key == "purge") {
            t.purge = static_cast<int>(w.Whole(key, value, 0, 2));
        } else if (key == "aram" || key == "mram") {
            (key == "aram" ? t.aram : t.mram) = static_cast<std::uint32_t>(w.Whole(key, value, 0, 0xFFFFFFFF));
        } else {
            w.Unknown(key);
        }
    });
    layout.tracks.push_back(t);
}

// A line whose words after the kind are whole numbers from low to high.
std::vector<std::int64_t> Numbers(Words& w, std::size_t count, std::int64_t low, std::int64_t high) {
    std::vector<std::int64_t> out;
    // Count includes the line's kind, hence the extra one. A wrong count returns an empty vector,
    // so callers must check Ok before they index the result.
    if (w.Count() != count + 1) {
        w.Fail(w.Kind() + " takes " + std::to_string(count) + " numbers");
        return out;
    }
    for (std::size_t i = 1; i <= count; ++i) {
        out.push_back(w.Whole(w.Kind(), w.At(i), low, high));
    }
    return out;
}

void Line(Words& w, MusicProjectLayout& layout) {
    const std::string& kind = w.Kind();
    if (kind == "project") {
        layout.name = w.Name();
    } else if (kind == "map") {
        w.Pairs([&](const std::string& key, const std::string& value) {
            if (key == "id") {
                layout.projectId = static_cast<int>(w.Whole(key, value, 0, 3));
            } else if (key == "compatibility") {
                layout.compatibility = static_cast<int>(w.Whole(key, value, -32768, 32767));
            } else {
                w.Unknown(key);
            }
        });
    } else if (kind == "track") {
        TrackLine(w, layout);
    } else if (kind == "subbank") {
        // The sub-bank goes into the last track read, so there must be one: back() on an empty
        // vector is undefined.
        if (layout.tracks.empty()) {
            w.Fail("a sub-bank follows its track");
            return;
        }
        MusicSubBank b;
        w.Pairs([&](const std::string& key, const std::string& value) {
            if (key == "bank" && !value.empty()) {
                b.bank = value;
                return;
            }
            std::uint32_t* const field = key == "priority" ? &b.priority
                                         : key == "aram"   ? &b.aram
                                         : key == "mram"   ? &b.mram
                                                           : nullptr;
            if (field == nullptr) {
                w.Unknown(key);
                return;
            }
            *field = static_cast<std::uint32_t>(w.Whole(key, value, 0, 0xFFFFFFFF));
        });
        layout.tracks.back().subBanks.push_back(b);
    } else if (kind == "sample") {
        std::array<std::uint32_t, 2> s = {};
        std::string tune;
        bool stretch = false;
        w.Pairs([&](const std::string& key, const std::string& value) {
            if (key == "position" || key == "ms") {
                // Element 0 is the position and element 1 the milliseconds, the order in which
                // WriteMusicMap unpacks them.
                s[key == "ms" ? 1 : 0] = static_cast<std::uint32_t>(w.Whole(key, value, 0, 0xFFFFFFFF));
            } else if (key == "tune" && !value.empty()) {
                tune = value;
            } else if (key == "stretch" && value.empty()) {
                stretch = true;
            } else {
                w.Unknown(key);
            }
        });
        if (stretch && tune.empty()) {
            w.Fail("only a tune's sample carries time-stretch analysis");
        }
        // The three vectors run in parallel, one entry a sample even where there is no tune, so
        // that one index serves them all.
        layout.samples.push_back(s);
        layout.sampleTunes.push_back(tune);
        layout.sampleStretch.push_back(stretch);
    } else if (kind == "node") {
        NodeLine(w, layout);
    } else if (kind == "branch") {
        // The three words are the kind itself, the range and the target.
        if (layout.nodes.empty() || w.Count() != 3) {
            w.Fail("a branch follows its node: branch low-high target");
            return;
        }
        // Each bound is stored as one signed byte in the map, which sets these limits.
        const auto [low, high] = w.Range("branch", w.At(1), -128, 127);
        layout.nodes.back().branches.push_back(
            {static_cast<int>(low), static_cast<int>(high), static_cast<int>(w.Whole("target", w.At(2), 0, 65535))});
    } else if (kind == "event") {
        EventLine(w, layout);
    } else if (kind == "action") {
        const std::vector<std::int64_t> words = Numbers(w, 3, 0, 0xFFFFFFFF);
        // Ok is tested again below because this check may itself fail the line, and back() needs
        // an event to return.
        if (w.Ok() && layout.events.empty()) {
            w.Fail("an action follows its event");
        }
        if (w.Ok()) {
            layout.events.back().actions.push_back({static_cast<std::uint32_t>(words[0]),
                                                    static_cast<std::uint32_t>(words[1]),
                                                    static_cast<std::uint32_t>(words[2])});
        }
    } else if (kind == "variable") {
        const std::vector<std::int64_t> v = Numbers(w, 1, INT32_MIN, INT32_MAX);
        if (w.Ok()) {
            layout.variables.push_back(static_cast<std::int32_t>(v[0]));
        }
    } else if (kind == "routing") {
        // Opens an empty table; the route lines that follow fill it until the next routing line.
        layout.routing.emplace_back();
    } else if (kind == "route") {
        const std::vector<std::int64_t> v = Numbers(w, 2, 0, 32767);
        if (w.Ok() && layout.routing.empty()) {
            w.Fail("a route follows its routing table");
        }
        if (w.Ok()) {
            layout.routing.back().push_back({static_cast<int>(v[0]), static_cast<int>(v[1])});
        }
    } else {
        w.Fail("unknown line " + kind);
    }
}

}  // namespace

bool ParseMusicRecipe(const std::string& text, const std::string& name, MusicProjectLayout& layout,
                      std::string& error) {
    // Starts from a fresh layout, so nothing from an earlier parse remains in the caller's object.
    layout = MusicProjectLayout{};
    if (!ForEachLine(text, name, error, [&](Words& w) { Line(w, layout); })) {
        return false;
    }
    if (layout.name.empty()) {
        error = name + ": no project line";
    } else if (layout.tracks.size() > 24 || layout.events.size() > 255 || layout.nodes.size() > 65535) {
        error = name + ": more than 24 tracks, 255 events or 65535 nodes";
    }
    return error.empty();
}

std::vector<std::uint8_t> WriteMusicMap(const MusicProjectLayout& layout) {
    Bytes b;
    // The header is reserved as zeros first, since its section offsets are known only as the
    // sections are appended. Fields not set below stay 0.
    b.mBytes.assign(60, 0);
    b.mBytes[0] = 'W', b.mBytes[1] = 'D', b.mBytes[2] = 'L', b.mBytes[3] = 'x', b.mBytes[4] = 5, b.mBytes[5] = 2;
    b.PutBe16(10, static_cast<std::uint32_t>(layout.compatibility));
    b.mBytes[12] = static_cast<std::uint8_t>(layout.projectId);
    b.mBytes[13] = static_cast<std::uint8_t>(layout.tracks.size());
    b.mBytes[15] = static_cast<std::uint8_t>(layout.events.size());
    b.PutBe16(18, static_cast<std::uint32_t>(layout.nodes.size()));

    // Indexed records: the index of 16-bit entries (offset / 4), then the records themselves.
    const auto indexed = [&](int field, std::size_t count, const auto& write) {
        // The header holds the index's offset in bytes, whereas the index entries count in units
        // of four bytes. Three nodes put the index at 60 and its end at 66, padded to 68, so the
        // first entry is 17; if that node has no branches it takes 16 bytes and the second entry
        // is 21. Each write must append a multiple of four bytes, or the division would lose part
        // of the next offset.
        b.PutBe32(static_cast<std::size_t>(field), static_cast<std::uint32_t>(b.Size()));
        const std::size_t index = b.Size();
        b.mBytes.resize(index + 2 * count, 0);
        b.Pad4();
        for (std::size_t i = 0; i < count; ++i) {
            // Taken before write runs, while the buffer's end is still this record's start.
            b.PutBe16(index + 2 * i, static_cast<std::uint32_t>(b.Size() / 4));
            write(i);
        }
    };
    indexed(20, layout.nodes.size(), [&](std::size_t i) {
        const MusicNode& n = layout.nodes[i];
        // The four fields fill the word exactly (16 + 5 + 6 + 5 bits). Type 1, slot 2, label 3 and
        // repeat 1 give 0x00011061.
        b.Be32(Bits(n.type, 16, 16) | Bits(n.slot, 11, 5) | Bits(n.label, 5, 6) | Bits(n.repeat, 0, 5));
        b.Be32(Bits(n.routing, 20, 12) | Bits(static_cast<int>(n.branches.size()), 15, 5) | Bits(n.random, 12, 3) |
               Bits(n.beats, 8, 4) | Bits(n.bars, 0, 8));
        b.Be32(Bits(n.section, 16, 16) | Bits(n.note, 4, 4) | Bits(n.sync, 2, 2));
        // The last word has two readings: an event node keeps its event id in the upper 24 bits,
        // and other nodes keep follow in bit 31 and sliced in bit 30. Those two flags are
        // therefore not written for an event node.
        b.Be32(n.type == -3 ? Bits(n.event, 8, 24) : (n.follow ? 1U << 31 : 0U) | (n.sliced ? 1U << 30 : 0U));
        for (const MusicBranch& br : n.branches) {
            // Two bytes for the bounds and two for the target make four, which keeps the next
            // record aligned.
            b.mBytes.push_back(static_cast<std::uint8_t>(br.low));
            b.mBytes.push_back(static_cast<std::uint8_t>(br.high));
            b.Be16(static_cast<std::uint32_t>(br.target));
        }
    });
    indexed(28, layout.events.size(), [&](std::size_t i) {
        const MusicEvent& e = layout.events[i];
        b.Be32(0);
        b.Be32(e.lifetime);
        b.Be32(0);
        // The low byte gives the number of actions, each of them three words behind this 20-byte
        // head.
        b.Be32(Bits(e.id, 8, 24) | Bits(static_cast<int>(e.actions.size()), 0, 8));
        // First 2, priority -1 and nostart give 0x020F4000: the priority's four bits sit at 16 to
        // 19 and the flag at bit 14.
        b.Be32(Bits(e.first, 24, 8) | Bits(e.priority, 16, 4) | (e.noStart ? 1U << 14 : 0U));
        for (const auto& a : e.actions) {
            b.Be32(a[0]), b.Be32(a[1]), b.Be32(a[2]);
        }
    });
    b.PutBe32(36, static_cast<std::uint32_t>(b.Size()));
    for (const std::int32_t v : layout.variables) {
        // A variable takes 20 bytes: 16 zeros, then its initial value. The header has no count for
        // them, but the section ends where the next one starts, at the offset stored in field 40.
        b.mBytes.resize(b.Size() + 16, 0);
        b.Be32(static_cast<std::uint32_t>(v));
    }
    b.PutBe32(40, static_cast<std::uint32_t>(b.Size()));
    // Counted in four-byte words: the first route's position, just behind one start entry a table
    // and a closing entry. With the section at byte 400 and tables of 3 and 1 routes, start is 100
    // + 2 + 1 = 103 and the entries are 103, 106 and 107. A table runs from its own entry to the
    // next, which is why the closing one is needed.
    std::uint32_t start =
        static_cast<std::uint32_t>(b.Size() / 4 + layout.routing.size() + (layout.routing.empty() ? 0 : 1));
    // Without tables not even the closing entry is written, so the section is empty and fields 40
    // and 44 hold the same offset.
    if (!layout.routing.empty()) {
        b.Be32(start);
        for (const auto& table : layout.routing) {
            start += static_cast<std::uint32_t>(table.size());
            b.Be32(start);
        }
        for (const auto& table : layout.routing) {
            for (const auto& [replaced, replacement] : table) {
                b.Be32(Bits(replaced, 16, 16) | Bits(replacement, 0, 16));
            }
        }
    }
    b.PutBe32(44, static_cast<std::uint32_t>(b.Size()));
    const std::size_t trackIndex = b.Size();
    // These entries are 32 bits wide, so the records behind them are aligned without padding.
    b.mBytes.resize(trackIndex + 4 * layout.tracks.size(), 0);
    for (std::size_t t = 0; t < layout.tracks.size(); ++t) {
        const MusicTrack& track = layout.tracks[t];
        // A track takes 20 bytes and 16 more for each sub-bank. With two tracks and the index at
        // 400, the first record is at 408 (entry 102); if it has one sub-bank, the second is at
        // 444 (entry 111).
        b.PutBe32(trackIndex + 4 * t, static_cast<std::uint32_t>(b.Size() / 4));
        b.Be32(track.first);
        b.Be16(static_cast<std::uint32_t>(track.subBanks.size()));
        b.Be16(static_cast<std::uint32_t>(track.purge));
        b.Be32(0);
        b.Be32(track.aram);
        b.Be32(track.mram);
        for (const MusicSubBank& s : track.subBanks) {
            b.Be32(0), b.Be32(s.priority), b.Be32(s.aram), b.Be32(s.mram);
        }
    }
    b.PutBe32(52, static_cast<std::uint32_t>(b.Size()));
    // Only position and milliseconds go into the map; a sample's tune and stretch flag stay in the
    // layout.
    for (const auto& [position, ms] : layout.samples) {
        b.Be32(position), b.Be32(ms);
    }
    // The end of the map, which also closes the sample section: the difference from field 52,
    // divided by 8, is the number of samples.
    b.PutBe32(56, static_cast<std::uint32_t>(b.Size()));
    // Returning a member of a local object would copy it, so the move is spelled out.
    return std::move(b.mBytes);
}

std::vector<std::uint8_t> WriteMusicProject(const MusicProjectLayout& layout) {
    const std::vector<std::uint8_t> map = WriteMusicMap(layout);
    Bytes b;
    // Seven little-endian words: the name's offset, the map's offset and size, then a count and an
    // offset for the track table and the same for the event table.
    b.mBytes.assign(28, 0);
    b.PutLe32(0, static_cast<std::uint32_t>(b.Size()));
    b.Text(layout.name);
    b.Pad4();
    // A five-letter name takes six bytes with its terminator, from 28 to 34, so the map then
    // starts at 36.
    b.PutLe32(4, static_cast<std::uint32_t>(b.Size()));
    b.PutLe32(8, static_cast<std::uint32_t>(map.size()));
    // Copied in unchanged: the offsets inside the map count from its own start, not from the
    // container's.
    b.Append(map);
    b.Pad4();
    // Writes a count and an offset into the header, then 12-byte entries, then the names they
    // point to. All the entries are reserved first, so they stay adjacent while the names are
    // appended behind them.
    const auto table = [&](int countField, std::size_t count, const auto& name, const auto& value) {
        b.PutLe32(static_cast<std::size_t>(countField), static_cast<std::uint32_t>(count));
        b.PutLe32(static_cast<std::size_t>(countField + 4), static_cast<std::uint32_t>(b.Size()));
        const std::size_t at = b.Size();
        b.mBytes.resize(at + 12 * count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            // The name's offset is the buffer's end at this moment, so it must be stored before
            // Text appends.
            b.PutLe32(at + 12 * i, static_cast<std::uint32_t>(b.Size()));
            b.PutLe32(at + 12 * i + 8, value(i));  // the hash between is made at load time
            b.Text(name(i));
        }
        b.Pad4();
    };
    table(
        12, layout.tracks.size(), [&](std::size_t i) { return layout.tracks[i].name; },
        [&](std::size_t i) { return layout.tracks[i].selector; });
    // An event's value is its 24-bit id with one bit above it that marks the project: id 5 in
    // project 2 gives 0x04000005. The recipe limits the project id to 0 to 3, so the mark falls in
    // bits 24 to 27.
    table(
        20, layout.events.size(), [&](std::size_t i) { return layout.events[i].name; },
        [&](std::size_t i) { return Bits(layout.events[i].id, 0, 24) | (1U << (24 + layout.projectId)); });
    return std::move(b.mBytes);
}

}  // namespace Tools
