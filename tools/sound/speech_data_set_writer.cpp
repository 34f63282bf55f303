/*
 * Compiles the text form of a speech data set into its big-endian binary. ParseSpeechDataSet feeds
 * the source line by line to a parser, which builds the patch tables and a flat element list with
 * each parent ahead of its children, then checks what can only be known at the end: patch numbers
 * and repeated ids. WriteSpeechDataSet lays out the header, bank prefix, patches, elements and id
 * index in that order, and fills in the header last. It casts counts to bytes without checking
 * them, so it relies on the limits the parser enforces.
 */
#include "tools/sound/speech_data_set_writer.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

#include "audio/game/speech_data_format.h"
#include "foundation/hash/fnv.h"
#include "tools/formats/byte_put.h"

namespace Tools {

namespace {

using namespace Vorble2Format;

// The whole word has to be a decimal number: "12a" fails because parsing stops before the end, and
// an empty word fails too. A number out of range still lands in value, so callers use value only
// after true.
bool SpeechNumber(const std::string& text, long min, long max, long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= min && value <= max;
}

// In "playerid 2" the first word becomes its hash and the second stays 2. Whatever is not a whole
// number from 0 to 0xFFFFFFFF is hashed.
std::uint32_t SpeechToken(const std::string& word) {
    long value = 0;
    if (SpeechNumber(word, 0, 0xFFFFFFFFL, value)) {
        return static_cast<std::uint32_t>(value);
    }
    return Hash::Fnv1Folded(word.c_str());
}

struct SpeechFlagWord {
    const char* mWord;
    std::uint16_t mFlag;
};
// Words that set one flag bit each. "disabled" is handled apart in Element, because it clears a
// bit instead.
constexpr SpeechFlagWord kSpeechFlagWords[] = {
    {"once", kDisableWhenPlayed},   {"children-once", kDisableChildrenPlayed},
    {"cycle", kReenableChildren},   {"exhaust", kDisableWhenExhausted},
    {"keep-duck", kKeepDuckVolume}, {"flat", kNot3D},
};

// Keeps the state that spans lines: the line number for errors and the chain of open parents. Line
// must be called in source order and no more after it returns false, then Finish once. The name,
// result and error are held by reference and have to outlive the parser.
class SpeechSourceParser {
public:
    SpeechSourceParser(const std::string& name, SpeechDataSetSource& out, std::string& error)
        : mName(name), mOut(out), mError(error) {}

    bool Line(const std::string& raw, int number) {
        mLine = number;
        // A '#' starts a comment wherever it stands, even inside a word. Without one, find gives
        // npos and substr keeps the whole line.
        const std::string text = raw.substr(0, raw.find('#'));
        std::size_t indent = 0;
        // Only spaces count towards the level. A tab ends the count, though the word splitting
        // below skips it as blank.
        while (indent < text.size() && text[indent] == ' ') {
            ++indent;
        }
        std::istringstream in(text);
        std::vector<std::string> words;
        for (std::string w; in >> w;) {
            words.push_back(w);
        }
        // Blank and comment lines leave before their indentation is looked at, so they may stand
        // at any column and do not close a parent.
        if (words.empty()) {
            return true;
        }
        if (words[0] == "bank") {
            // The comma expression stores the prefix and yields true. A later bank line replaces
            // an earlier one.
            return words.size() == 2 ? (mOut.mBank = words[1], true) : Fail("bank takes one path prefix");
        }
        if (words[0] == "vorble") {
            return Vorble(words);
        }
        if (words[0] == "brisel") {
            return Brisel(words);
        }
        return Element(words, indent);
    }

    bool Finish() {
        if (mOut.mElements.empty()) {
            return Fail("no elements");
        }
        // Checked only now, so a patch may be listed after the elements that use it. An element
        // that names no patch uses number 0, so both tables need at least one entry, even for a
        // source of silences.
        for (const SpeechElementSource& e : mOut.mElements) {
            if (e.mVorble >= mOut.mVorble.size() || e.mBrisel >= mOut.mBrisel.size()) {
                return Fail(("element " + e.mName + " names a patch that is not listed").c_str());
            }
        }
        return true;
    }

private:
    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const char* what) {
        mError = mName + ":" + std::to_string(mLine) + ": " + what;
        return false;
    }

    // Keys may come in any order, and those left out stay 0, as do the last three bytes of the
    // patch.
    bool Vorble(const std::vector<std::string>& words) {
        std::array<std::uint8_t, 8> patch{};
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::size_t eq = words[i].find('=');
            const std::string key = words[i].substr(0, eq);
            long value = 0;
            // The '=' is tested first: without one, eq + 1 would wrap round to 0 and the whole
            // word would be read as the value.
            if (eq == std::string::npos ||
                !SpeechNumber(words[i].substr(eq + 1), 0, key == "reset" ? 0xFFFF : 0xFF, value)) {
                return Fail("vorble takes reset=, weight=, priority= and expire= with numbers in range");
            }
            if (key == "reset") {
                // The one two-byte value, high byte first: reset=300 is 0x012C and is stored as 01
                // 2C.
                patch[0] = static_cast<std::uint8_t>(value >> 8);
                patch[1] = static_cast<std::uint8_t>(value);
            } else if (key == "weight") {
                patch[2] = static_cast<std::uint8_t>(value);
            } else if (key == "priority") {
                patch[3] = static_cast<std::uint8_t>(value);
            } else if (key == "expire") {
                patch[4] = static_cast<std::uint8_t>(value);
            } else {
                return Fail("unknown vorble key");
            }
        }
        mOut.mVorble.push_back(patch);
        // Elements name a patch by one byte, 0 to 255, so the 257th could not be reached.
        return mOut.mVorble.size() <= 256 || Fail("more than 256 vorble patches");
    }

    // The nine numbers go by position into the first nine bytes, and the last three stay 0.
    bool Brisel(const std::vector<std::string>& words) {
        if (words.size() != 10) {
            return Fail("brisel takes nine numbers");
        }
        std::array<std::uint8_t, 12> patch{};
        for (std::size_t i = 1; i < words.size(); ++i) {
            // The sixth and seventh numbers are the signed pitches. They are stored as two's
            // complement bytes, so -1 becomes 0xFF.
            const bool pitch = i == 6 || i == 7;
            long value = 0;
            if (!SpeechNumber(words[i], pitch ? -128 : 0, pitch ? 127 : 255, value)) {
                return Fail("brisel number out of range");
            }
            patch[i - 1] = static_cast<std::uint8_t>(value);
        }
        mOut.mBrisel.push_back(patch);
        return mOut.mBrisel.size() <= 256 || Fail("more than 256 brisel patches");
    }

    // Reads one element and links it to the parent its indentation selects. The element is built
    // in a local and joins the list only after every check has passed.
    bool Element(const std::vector<std::string>& words, std::size_t indent) {
        static const std::map<std::string, std::uint16_t> kinds{
            {"group", kGroup}, {"line", kLine}, {"emote", kEmote}, {"silence", kSilence}};
        static const std::map<std::string, std::uint16_t> plays{
            {"random", kPlayRandom}, {"first", kPlayFirst}, {"all", kPlayAll}, {"none", kPlayNone}};
        const auto kind = kinds.find(words[0]);
        if (kind == kinds.end() || words.size() < 2) {
            return Fail("expected bank, vorble, brisel or an element (group, line, emote, silence) with its name");
        }
        if (indent % 2 != 0) {
            return Fail("indent by two spaces a level");
        }
        const std::size_t depth = indent / 2;
        // mStack holds the path to the previous element, so its size is the deepest level allowed
        // now. Right after the root only depth 1 fits; after a child at depth 1, depth 1 makes a
        // sibling and depth 2 a child of it. Depth 0 is refused once there is a root.
        if (mOut.mElements.empty() ? depth != 0 : (depth == 0 || depth > mStack.size())) {
            return Fail("one root, and each child one level below its parent");
        }
        SpeechElementSource e;
        e.mName = words[1];
        long silence = 0;
        // A silence keeps its length where other kinds keep a name hash: "silence 500" has the id
        // 500. That is why silences are left out of the repeated-id check and of the index.
        if (kind->second == kSilence) {
            if (!SpeechNumber(words[1], 0, 0xFFFFFFFFL, silence)) {
                return Fail("a silence is named by its length in ms");
            }
            e.mId = static_cast<std::uint32_t>(silence);
        } else {
            e.mId = Hash::Fnv1Folded(words[1].c_str());
        }
        // Elements start enabled, with the play type bits as the kind leaves them unless play=
        // sets them.
        e.mFlags = static_cast<std::uint16_t>(kind->second | kEnabled);
        for (std::size_t i = 2; i < words.size(); ++i) {
            const std::string& w = words[i];
            // "if" takes every word left on the line, so keys and flags have to come before it.
            // With nothing after it, the element still has conditions, with a token count of 0.
            if (w == "if") {
                e.mHasConditions = true;
                for (++i; i < words.size(); ++i) {
                    e.mTokens.push_back(SpeechToken(words[i]));
                }
                break;
            }
            if (w == "disabled") {
                e.mFlags = static_cast<std::uint16_t>(e.mFlags & ~kEnabled);
                continue;
            }
            const auto* flag = std::find_if(std::begin(kSpeechFlagWords), std::end(kSpeechFlagWords),
                                            [&](const SpeechFlagWord& f) { return w == f.mWord; });
            if (flag != std::end(kSpeechFlagWords)) {
                e.mFlags = static_cast<std::uint16_t>(e.mFlags | flag->mFlag);
                continue;
            }
            const std::size_t eq = w.find('=');
            const std::string key = w.substr(0, eq);
            // A word without '=' gets an empty value, which each test below turns down, so it ends
            // as an unknown word.
            const std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
            long n = 0;
            if (key == "alt" && !value.empty()) {
                e.mAlternatives.push_back(Hash::Fnv1Folded(value.c_str()));
            } else if (key == "play" && plays.count(value) != 0) {
                // The two play type bits are cleared first, so a second play= replaces the first
                // rather than mixing with it.
                e.mFlags = static_cast<std::uint16_t>((e.mFlags & ~(3u << kPlayTypeShift)) |
                                                      (plays.at(value) << kPlayTypeShift));
            } else if ((key == "vorble" || key == "brisel" || key == "speaker" || key == "listener") &&
                       SpeechNumber(value, 0, 255, n)) {
                std::uint8_t& field = key == "vorble"    ? e.mVorble
                                      : key == "brisel"  ? e.mBrisel
                                      : key == "speaker" ? e.mSpeaker
                                                         : e.mListener;
                field = static_cast<std::uint8_t>(n);
            } else {
                return Fail(("unknown element word " + w).c_str());
            }
        }
        // The counts of alternatives and children are each stored in a single byte.
        if (e.mAlternatives.size() > 255) {
            return Fail("more than 255 alternatives");
        }
        // Keeps the stored flag in step with mHasConditions, which decides whether the writer adds
        // a token count and tokens.
        if (e.mHasConditions) {
            e.mFlags = static_cast<std::uint16_t>(e.mFlags | kHasConditions);
        }
        const std::size_t index = mOut.mElements.size();
        // Closes every element at this depth or deeper. With elements 0, 1 and 2 nested, the stack
        // is [0, 1, 2]; a new element 3 at depth 1 cuts it to [0], becomes a child of 0 and leaves
        // [0, 3].
        mStack.resize(depth);
        if (depth > 0) {
            // This reference into the list holds only until the push_back below, which may move
            // the elements, so the child is linked first.
            SpeechElementSource& parent = mOut.mElements[mStack.back()];
            if (parent.mChildren.size() == 255) {
                return Fail("more than 255 children");
            }
            parent.mChildren.push_back(index);
        }
        mStack.push_back(index);
        mOut.mElements.push_back(std::move(e));
        return true;
    }

    const std::string& mName;
    SpeechDataSetSource& mOut;
    std::string& mError;
    std::vector<std::size_t> mStack;  // the open parents, by depth
    int mLine = 0;
};

// Has to agree with what WriteSpeechDataSet appends for an element, since every offset is summed
// from it before anything is written. The fixed part there is 4 + 4 + 2 + 6 = 16 bytes. One
// alternative, two children and three tokens add 1 + 2 + (1 + 3) = 7 words, or 28 bytes.
std::uint32_t SpeechElementSize(const SpeechElementSource& e) {
    const std::size_t words =
        e.mAlternatives.size() + e.mChildren.size() + (e.mHasConditions ? 1 + e.mTokens.size() : 0);
    return static_cast<std::uint32_t>(kElementHeaderSize + 4 * words);
}

// A balanced search tree over the sorted ids: the middle at the top.
std::int32_t SpeechIndexNode(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& sorted, std::size_t lo,
                             std::size_t hi, std::vector<std::array<std::int32_t, 3>>& nodes, std::uint32_t base) {
    // An empty range is a missing child, and for a source with no named elements it is the whole
    // index.
    if (lo >= hi) {
        return kNone;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::size_t at = nodes.size();
    // The node goes in before its subtrees, so the top of the tree is node 0 and sits at base. The
    // recursion grows the vector, so the node is found again by its number and not by a reference.
    nodes.push_back({static_cast<std::int32_t>(sorted[mid].second), kNone, kNone});
    const std::int32_t left = SpeechIndexNode(sorted, lo, mid, nodes, base);
    const std::int32_t right = SpeechIndexNode(sorted, mid + 1, hi, nodes, base);
    nodes[at][1] = left;
    nodes[at][2] = right;
    // Links are byte offsets from the start of the output. Each node is written as three 4-byte
    // fields, so node 2 lies 24 bytes after base, and the size of IndexNode has to match that.
    return static_cast<std::int32_t>(base + at * sizeof(IndexNode));
}

}  // namespace

bool ParseSpeechDataSet(const std::string& text, const std::string& name, SpeechDataSetSource& out,
                        std::string& error) {
    // Clears what an earlier use left behind. After a failure the result may be partly filled and
    // should not be written.
    out = {};
    SpeechSourceParser parser(name, out, error);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        if (!parser.Line(line, ++number)) {
            return false;
        }
    }
    if (!parser.Finish()) {
        return false;
    }
    std::map<std::uint32_t, std::string> ids;
    for (const SpeechElementSource& e : out.mElements) {
        // Catches a name used twice as well as two names whose hashes meet, since the index could
        // not tell them apart. A failed emplace keeps the first entry, so the lookup below gives
        // the earlier name.
        if ((e.mFlags & kTypeMask) != kSilence && !ids.emplace(e.mId, e.mName).second) {
            error = name + ": " + e.mName + " and " + ids[e.mId] + " have the same id";
            return false;
        }
    }
    return true;
}

// Offsets in the output count from its first byte. The header is reserved as zeros here and filled
// in at the end, when the positions are known.
std::vector<std::uint8_t> WriteSpeechDataSet(const SpeechDataSetSource& source) {
    std::vector<std::uint8_t> out(sizeof(Header), 0);
    const auto bank = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), source.mBank.begin(), source.mBank.end());
    out.push_back(0);
    // Rounds up to a multiple of four, so the tables start aligned: 30 bytes become 32, and 32
    // stay 32.
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
    const auto vorble = static_cast<std::uint32_t>(out.size());
    for (const auto& patch : source.mVorble) {
        out.insert(out.end(), patch.begin(), patch.end());
    }
    const auto brisel = static_cast<std::uint32_t>(out.size());
    for (const auto& patch : source.mBrisel) {
        out.insert(out.end(), patch.begin(), patch.end());
    }
    // All positions are worked out first, because a parent is written before its children and
    // already needs their offsets.
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = static_cast<std::uint32_t>(out.size());
    for (const SpeechElementSource& e : source.mElements) {
        offsets.push_back(at);
        at += SpeechElementSize(e);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted;
    for (std::size_t i = 0; i < source.mElements.size(); ++i) {
        const SpeechElementSource& e = source.mElements[i];
        AppendBe(out, e.mId, 4);
        AppendBe(out, 0, 4);  // never played
        AppendBe(out, e.mFlags, 2);
        for (const std::uint8_t b :
             {e.mSpeaker, e.mListener, e.mVorble, e.mBrisel, static_cast<std::uint8_t>(e.mAlternatives.size()),
              static_cast<std::uint8_t>(e.mChildren.size())}) {
            out.push_back(b);
        }
        for (const std::uint32_t alt : e.mAlternatives) {
            AppendBe(out, alt, 4);
        }
        for (const std::size_t child : e.mChildren) {
            AppendBe(out, offsets[child], 4);
        }
        if (e.mHasConditions) {
            AppendBe(out, e.mTokens.size(), 4);
            for (const std::uint32_t token : e.mTokens) {
                AppendBe(out, token, 4);
            }
        }
        if ((e.mFlags & kTypeMask) != kSilence) {
            sorted.emplace_back(e.mId, offsets[i]);
        }
    }
    // The tree is built by halving this list, so it has to be in id order. Ids are unique here
    // once the parser has accepted the source.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::array<std::int32_t, 3>> nodes;
    // The current size is passed as the base, so the nodes must be the very next bytes appended.
    const std::int32_t index = SpeechIndexNode(sorted, 0, sorted.size(), nodes, static_cast<std::uint32_t>(out.size()));
    for (const auto& node : nodes) {
        // The order in a node is element offset, left child, right child.
        for (const std::int32_t field : node) {
            AppendBe(out, static_cast<std::uint32_t>(field), 4);
        }
    }
    PatchBe(out, 0x00, kMagic, 4);
    out[0x04] = static_cast<std::uint8_t>(kVersion);
    PatchBe(out, 0x08, bank, 4);
    // The root is the first element, so its offset stands for the whole tree. An absent root or
    // patch table is marked with all bits set, as 0 would read as an offset.
    PatchBe(out, 0x0C, offsets.empty() ? 0xFFFFFFFFu : offsets[0], 4);
    PatchBe(out, 0x10, source.mVorble.empty() ? 0xFFFFFFFFu : vorble, 4);
    PatchBe(out, 0x14, source.mBrisel.empty() ? 0xFFFFFFFFu : brisel, 4);
    PatchBe(out, 0x18, static_cast<std::uint32_t>(index), 4);
    return out;
}

}  // namespace Tools
