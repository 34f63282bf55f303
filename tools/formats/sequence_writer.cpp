/*
 * Compiles a line-based text description of a cut-scene into one big-endian binary. The fixed
 * header is laid down first with its defaults, and header lines patch it in place. Any other line
 * is looked up as an operation, whose layout drives the field writer word by word into a separate
 * buffer, which joins the output only when the line has been used up exactly. The total size is
 * patched in last. A line that does not fit makes the whole result empty, with the reason in the
 * error text.
 */
#include "tools/formats/sequence_writer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "animation/corvel/sequence_bin.h"
#include "foundation/strings/text_lines.h"
#include "tools/formats/byte_put.h"
#include "tools/formats/rcb_writer_text.h"

namespace Tools {

namespace {

using QV::Corvel::OperationLayout;
using QV::Corvel::SeqField;
using QV::Corvel::SeqFieldSpec;

constexpr std::size_t kSeqHeaderNameOffset = 48;
constexpr std::size_t kSeqHeaderSizeOffset = 176;
constexpr std::size_t kSeqHeaderEndTimeOffset = 180;
constexpr std::size_t kSeqHeaderFirstOffset = 184;
constexpr std::size_t kSeqHeaderSize = sizeof(QV::Corvel::SequenceBin);
constexpr std::size_t kSeqSplineArrays = 6;
constexpr std::size_t kSeqCoeffFloats = 6;

// The words of one operation line, read from the front.
class SeqWords {
public:
    explicit SeqWords(std::vector<std::string_view> words) : mWords(std::move(words)) {}

    [[nodiscard]] bool Done() const { return mAt >= mWords.size(); }
    bool Next(std::string_view& word) {
        if (Done()) {
            return false;
        }
        word = mWords[mAt++];
        return true;
    }
    // Takes the next word and parses it, with both limits inclusive. The word is used up even when
    // it is refused, so a caller cannot try it again as another kind.
    bool Integer(std::int64_t& value, std::int64_t least, std::int64_t most) {
        std::string_view word;
        return Next(word) && rcb_text::ParseInt(word, value) && value >= least && value <= most;
    }
    bool Float(float& value) {
        std::string_view word;
        return Next(word) && rcb_text::ParseFloat(word, value);
    }
    // "[ a b c ]": the numbers inside; the brackets may touch the numbers.
    bool Array(std::vector<std::string_view>& items) {
        items.clear();
        std::string_view word;
        if (!Next(word) || word.empty() || word.front() != '[') {
            return false;
        }
        word.remove_prefix(1);
        // Brackets are peeled off the ends of words and empty remains are skipped, so '[1 2]', '[
        // 1 2 ]' and '[ 1 2]' all give 1 and 2, and '[]' gives no items. Running out of words
        // before a closing bracket is a failure.
        for (;;) {
            const bool last = !word.empty() && word.back() == ']';
            if (last) {
                word.remove_suffix(1);
            }
            if (!word.empty()) {
                items.push_back(word);
            }
            if (last) {
                return true;
            }
            if (!Next(word)) {
                return false;
            }
        }
    }
    [[nodiscard]] bool PeekArray() const { return !Done() && !mWords[mAt].empty() && mWords[mAt].front() == '['; }

private:
    std::vector<std::string_view> mWords;
    std::size_t mAt = 1;  // the operation's name is word 0
};

// Appends the numbers as big-endian floats. On failure the earlier ones are already in the buffer,
// so the caller must discard it.
bool SeqFloats(const std::vector<std::string_view>& items, std::vector<std::uint8_t>& out) {
    for (const std::string_view item : items) {
        float v = 0.0f;
        if (!rcb_text::ParseFloat(item, v)) {
            return false;
        }
        AppendFloatBe(out, v);
    }
    return true;
}

// Turns the words of one operation into its field bytes, one layout entry at a time. It borrows
// both the word reader and the buffer, which must outlive it. A failed field may leave the buffer
// partly written; WriteSequenceBin then drops it.
class SeqOperationWriter {
public:
    SeqOperationWriter(SeqWords& words, std::vector<std::uint8_t>& out) : mWords(words), mOut(out) {}

    bool Field(const SeqFieldSpec& f) {
        std::int64_t v = 0;
        float x = 0.0f;
        switch (f.kind) {
            case SeqField::Ref:
                return Ref();
            case SeqField::AttachTarget:
                if (!mWords.Integer(v, 0, std::numeric_limits<std::uint32_t>::max())) {
                    return Fail("an actor id");
                }
                // Each byte of the id gets a 4-byte word of its own, highest first: 0x01020304
                // becomes the words 1, 2, 3, 4, 16 bytes in all.
                for (int shift = 24; shift >= 0; shift -= 8) {
                    AppendBe(mOut, (static_cast<std::uint64_t>(v) >> shift) & 0xFF, 4);
                }
                return true;
            case SeqField::U32:
            case SeqField::I32:
                // The range spans signed and unsigned 32 bits, since both kinds come here and the
                // cast keeps the low bits: -1 and 4294967295 both write FF FF FF FF.
                if (!mWords.Integer(v, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::uint32_t>::max())) {
                    return Fail("a whole number");
                }
                AppendBe(mOut, static_cast<std::uint32_t>(v), 4);
                return true;
            case SeqField::F32:
                if (!mWords.Float(x)) {
                    return Fail("a number");
                }
                AppendFloatBe(mOut, x);
                return true;
            case SeqField::S8:
                if (!mWords.Integer(v, -128, 127)) {
                    return Fail("a number from -128 to 127");
                }
                mOut.push_back(static_cast<std::uint8_t>(v));
                return true;
            case SeqField::Name:
                return Name(f.size);
            case SeqField::Pad:
                mOut.insert(mOut.end(), f.size, 0);
                return true;
            case SeqField::Flags8:
                for (int i = 0; i < 8; ++i) {
                    if (!mWords.Integer(v, 0, 255)) {
                        return Fail("eight flags from 0 to 255");
                    }
                    mOut.push_back(static_cast<std::uint8_t>(v));
                }
                return true;
            case SeqField::Keys:
                return Keys(f.records);
            case SeqField::Spline:
                return Spline();
            case SeqField::Bytes:
                return Bytes(true);
            case SeqField::Blink:
                if (!mWords.Integer(v, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max())) {
                    return Fail("a blink type");
                }
                AppendBe(mOut, static_cast<std::uint32_t>(v), 4);
                // Type 1 ends here with no keys. For other types the zero record sizes after the
                // first make Keys read a single array, written after its count.
                return v == 1 || Keys({sizeof(QV::Corvel::Key3d), 0, 0});
        }
        return false;
    }
    // With sized set, a count byte comes first, and the limit of 127 items keeps it non-negative
    // as a signed byte too. Without it only the bytes are written, and their number shows only in
    // the size of the operation.
    bool Bytes(bool sized) {
        std::vector<std::string_view> items;
        if (!mWords.Array(items) || (sized && items.size() > 127)) {
            return Fail(sized ? "'[ ... ]' of at most 127 bytes" : "'[ ... ]' of bytes");
        }
        if (sized) {
            mOut.push_back(static_cast<std::uint8_t>(items.size()));
        }
        for (const std::string_view item : items) {
            std::int64_t b = 0;
            if (!rcb_text::ParseInt(item, b) || b < 0 || b > 255) {
                return Fail("bytes from 0 to 255");
            }
            mOut.push_back(static_cast<std::uint8_t>(b));
        }
        return true;
    }
    [[nodiscard]] const std::string& Why() const { return mWhy; }

private:
    bool Fail(const char* expected) {
        mWhy = std::string("expected ") + expected;
        return false;
    }
    // Writes 16 bytes: a zero word, the id, the override and another zero word. '7:9' gives 0, 7,
    // 9, 0 and '7' gives 0, 7, 0, 0, because with no colon substr runs to the end of the word and
    // the override keeps its zero.
    bool Ref() {
        std::string_view word;
        if (!mWords.Next(word)) {
            return Fail("an actor reference");
        }
        const std::size_t colon = word.find(':');
        std::int64_t id = 0;
        std::int64_t overriding = 0;
        if (!rcb_text::ParseInt(word.substr(0, colon), id) || id < 0 || id > 0xFFFFFFFFll ||
            (colon != std::string_view::npos && (!rcb_text::ParseInt(word.substr(colon + 1), overriding) ||
                                                 overriding < 0 || overriding > 0xFFFFFFFFll))) {
            return Fail("an actor reference ID or ID:OVERRIDE");
        }
        AppendBe(mOut, 0, 4);
        AppendBe(mOut, static_cast<std::uint64_t>(id), 4);
        AppendBe(mOut, static_cast<std::uint64_t>(overriding), 4);
        AppendBe(mOut, 0, 4);
        return true;
    }
    bool Name(std::size_t size) {
        std::string_view word;
        if (!mWords.Next(word)) {
            return Fail("a name");
        }
        if (word == "-") {
            word = {};
        }
        // A name as long as the field is refused too, which leaves at least one byte for a
        // terminator: a 32-byte field takes 31 characters.
        if (word.size() >= size) {
            mWhy = "the name '" + std::string(word) + "' does not fit its " + std::to_string(size) + " bytes";
            return false;
        }
        AppendFixedText(mOut, std::string(word), size);
        return true;
    }
    // Writes one shared count and then the arrays back to back. The record sizes are in bytes and
    // the first zero ends them: {16, 8, 0} reads two arrays with records of 4 and 2 numbers, so 8
    // and 4 numbers give a count of 2 followed by 48 bytes. A nonzero size must be at least 4,
    // since a quarter of it is used as a divisor.
    bool Keys(const std::array<std::uint8_t, 3>& records) {
        std::size_t count = 0;
        std::vector<std::uint8_t> arrays;
        for (std::size_t i = 0; i < records.size() && records[i] != 0; ++i) {
            std::vector<std::string_view> items;
            const std::size_t floats = records[i] / 4;
            if (!mWords.Array(items) || items.size() % floats != 0) {
                mWhy = "expected '[ ... ]' of records of " + std::to_string(floats) + " numbers";
                return false;
            }
            if (i == 0) {
                count = items.size() / floats;
            } else if (items.size() / floats != count) {
                return Fail("arrays of one count");
            }
            if (!SeqFloats(items, arrays)) {
                return Fail("numbers in the keys");
            }
        }
        AppendBe(mOut, count, 4);
        mOut.insert(mOut.end(), arrays.begin(), arrays.end());
        return true;
    }
    // Unlike in Keys, each of the six arrays has a count of its own, and the counts may differ.
    // They go straight to the output while the numbers wait in a side buffer, so all six counts,
    // 24 bytes, come before the first record.
    bool Spline() {
        std::vector<std::uint8_t> arrays;
        for (std::size_t i = 0; i < kSeqSplineArrays; ++i) {
            std::vector<std::string_view> items;
            if (!mWords.Array(items) || items.size() % kSeqCoeffFloats != 0) {
                return Fail("six '[ ... ]' of Coeff records of 6 numbers");
            }
            AppendBe(mOut, items.size() / kSeqCoeffFloats, 4);
            if (!SeqFloats(items, arrays)) {
                return Fail("numbers in the keys");
            }
        }
        mOut.insert(mOut.end(), arrays.begin(), arrays.end());
        return true;
    }

    SeqWords& mWords;
    std::vector<std::uint8_t>& mOut;
    std::string mWhy;
};

}  // namespace

std::vector<std::uint8_t> WriteSequenceBin(std::string_view text, std::string& error) {
    std::vector<std::uint8_t> out(kSeqHeaderSize, 0);
    std::memcpy(out.data(), QV::Corvel::kSequenceBinMagic, sizeof QV::Corvel::kSequenceBinMagic);
    PatchBe(out, 4, QV::Corvel::kSequenceBinVersion, 4);
    PatchBe(out, 28 + 12, std::bit_cast<std::uint32_t>(1.0f), 4);  // an identity world-to-local rotation
    PatchBe(out, kSeqHeaderFirstOffset, kSeqHeaderSize, 4);
    bool ok = true;
    bool ended = false;
    // The outcome is kept in ok because the result of ForEachTableLine is not used; the false
    // returned here is what the line callback passes back.
    const auto fail = [&](std::size_t number, const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        ok = false;
        return false;
    };
    KRELL::ForEachTableLine(text, [&](std::string_view line, std::size_t number) {
        std::vector<std::string_view> split = KRELL::SplitWords(line);
        if (split.empty()) {
            return true;
        }
        // Copied before the vector is moved into the reader; split must not be used after that.
        const std::string_view head = split[0];
        SeqWords words(std::move(split));
        if (head == "name") {
            std::string_view name;
            if (!words.Next(name) || !words.Done() || name.size() >= QV::Corvel::kSequenceNameLength) {
                return fail(number, "'name' takes one word of at most 127 characters");
            }
            // Clears the whole field first, or a shorter second name would keep the tail of the
            // first.
            std::memset(out.data() + kSeqHeaderNameOffset, 0, QV::Corvel::kSequenceNameLength);
            std::memcpy(out.data() + kSeqHeaderNameOffset, name.data(), name.size());
            return true;
        }
        if (head == "id" || head == "kill_vfx_at_end") {
            std::int64_t v = 0;
            if (!words.Integer(v, 0, head == "id" ? 0xFFFFFFFFll : 1) || !words.Done()) {
                return fail(number, "'" + std::string(head) + "' takes one whole number");
            }
            if (head == "id") {
                PatchBe(out, 8, static_cast<std::uint64_t>(v), 4);
            } else {
                out[44] = static_cast<std::uint8_t>(v);
            }
            return true;
        }
        if (head == "world_to_local" || head == "end_time") {
            const std::size_t n = head == "end_time" ? 1 : 7;
            float v[7] = {};
            for (std::size_t i = 0; i < n; ++i) {
                if (!words.Float(v[i])) {
                    return fail(number, "'" + std::string(head) + "' takes " + std::to_string(n) + " numbers");
                }
            }
            if (!words.Done()) {
                return fail(number, "'" + std::string(head) + "' takes " + std::to_string(n) + " numbers");
            }
            if (n == 1) {
                PatchBe(out, kSeqHeaderEndTimeOffset, std::bit_cast<std::uint32_t>(v[0]), 4);
            } else {
                // Translation x, y, z (the fourth float unused), then the quaternion.
                for (std::size_t i = 0; i < 3; ++i) {
                    PatchBe(out, 12 + 4 * i, std::bit_cast<std::uint32_t>(v[i]), 4);
                }
                for (std::size_t i = 0; i < 4; ++i) {
                    PatchBe(out, 28 + 4 * i, std::bit_cast<std::uint32_t>(v[3 + i]), 4);
                }
            }
            return true;
        }
        const OperationLayout* layout = QV::Corvel::FindOperationLayout(head);
        if (layout == nullptr) {
            return fail(number, "unknown word '" + std::string(head) + "'");
        }
        // Built apart from the output so that the size can be measured once the fields are in; the
        // second 16-bit value is a placeholder for it.
        std::vector<std::uint8_t> op;
        AppendBe(op, layout->code, 2);
        AppendBe(op, 0, 2);
        SeqOperationWriter writer(words, op);
        for (std::size_t i = 0; i < layout->fieldCount; ++i) {
            if (!writer.Field(layout->fields[i])) {
                return fail(number, std::string(layout->name) + ": " + writer.Why());
            }
        }
        // Only a bracket starts this optional tail, so any other leftover word falls through to
        // the check below.
        if (layout->anySize && words.PeekArray() && !writer.Bytes(false)) {
            return fail(number, std::string(layout->name) + ": " + writer.Why());
        }
        if (!words.Done()) {
            return fail(number, std::string(layout->name) + ": more fields than it takes");
        }
        // The size field has 16 bits and counts the operation's own 4-byte head, so at most 65531
        // bytes of fields fit.
        if (op.size() > 0xFFFF) {
            return fail(number, std::string(layout->name) + ": larger than an operation can be");
        }
        PatchBe(op, 2, op.size(), 2);
        out.insert(out.end(), op.begin(), op.end());
        // Assigned for each operation, not just set once, so an end followed by another operation
        // does not count; header lines leave it alone.
        ended = layout->code == QV::Corvel::kSequenceEnd;
        return true;
    });
    if (!ok) {
        return {};
    }
    if (!ended) {
        AppendBe(out, QV::Corvel::kSequenceEnd, 2);
        AppendBe(out, 4, 2);
    }
    // Patched last, so that the total covers the header and the closing operation.
    PatchBe(out, kSeqHeaderSizeOffset, out.size(), 4);
    return out;
}

// The binary is copied as it is: the empty result of a failed WriteSequenceBin would give a block
// of just the 4 hash bytes, so callers must look for that failure first.
std::vector<std::uint8_t> WriteSpeechCutsceneBlock(std::uint32_t nameHash,
                                                   const std::vector<std::uint8_t>& sequenceBin) {
    std::vector<std::uint8_t> out;
    AppendBe(out, nameHash, 4);
    out.insert(out.end(), sequenceBin.begin(), sequenceBin.end());
    return out;
}

}  // namespace Tools
