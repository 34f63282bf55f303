/*
 * Pins down the depacker's format and its limits with hand-written files, and its bulk behaviour
 * with data compressed by the project's own writer. A run has a fixed order: Init takes the input
 * and the destination, Update is called with a fresh budget until it returns true, and Finish
 * writes the remaining output and says whether the file was good. True from Update means only that
 * the run is over, so failures are read from Finish and Error. The Expand helpers wrap that
 * sequence for separate buffers, and ExpandInPlace does so for input lying inside the destination.
 */
#include "assets/compression/resource_depacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tools/formats/rpk_writer.h"

namespace resource_depacker_test {

using SOV::ResourceDePacker;

// Takes int so that a file can be spelled with hex bytes and characters side by side. A braced
// list picks this overload, a named vector the next one.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<std::byte>(v));
    }
    return bytes;
}

std::vector<std::byte> Bytes(const std::vector<std::uint8_t>& values) {
    std::vector<std::byte> bytes(values.size());
    std::memcpy(bytes.data(), values.data(), values.size());
    return bytes;
}

// Without the terminating zero, so it can be compared directly with expanded output.
std::vector<std::byte> Text(const char* text) {
    std::vector<std::byte> bytes(std::strlen(text));
    std::memcpy(bytes.data(), text, bytes.size());
    return bytes;
}

// On failure the output keeps its full capacity, filler included; it is cut to the produced length
// only on success. The call count includes the last Update, the one that returned true.
struct Expanded {
    bool ok = false;
    std::vector<std::byte> output;
    std::string error;
    int calls = 0;
};

// Expands into a separate destination of the given size, budget bytes per call.
Expanded Expand(ResourceDePacker& depacker, const std::vector<std::byte>& file, std::size_t capacity,
                std::int32_t budget = 0x7FFFFFFF) {
    Expanded result;
    result.output.assign(capacity, std::byte{0xEE});
    // The depacker writes into this vector until Finish, so it must not be resized before then.
    depacker.Init(file, result.output);
    for (;;) {
        std::int32_t left = budget;
        ++result.calls;
        if (depacker.Update(left)) {
            break;
        }
        // Update returns false for one reason only, a spent budget; bad input ends the run with
        // true and is reported by Finish.
        EXPECT_EQ(left, 0) << "a call stopped by the budget spends all of it";
    }
    result.ok = depacker.Finish();
    result.error = depacker.Error();
    if (result.ok) {
        result.output.resize(depacker.Produced());
    }
    return result;
}

// Uses a fresh depacker. Tests about state left over from an earlier file pass their own to the
// overload above.
Expanded Expand(const std::vector<std::byte>& file, std::size_t capacity, std::int32_t budget = 0x7FFFFFFF) {
    auto depacker = std::make_unique<ResourceDePacker>();
    return Expand(*depacker, file, capacity, budget);
}

// Mixed data: text-like runs, repeats near and far, and noise.
std::vector<std::uint8_t> Sample(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    // A fixed seed with wrapping unsigned arithmetic gives the same data on each run.
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t r = seed >> 16;
        if (i > 20000 && r % 7 == 0) {
            // Repeats from 19,937 to 20,000 bytes back; the check on i keeps the index inside the
            // data.
            data[i] = data[i - 20000 + (r % 64)];
        } else if (i > 300 && r % 3 == 0) {
            // Repeats from 1 to 300 bytes back. At the smallest i, 301, the furthest reach is
            // index 1.
            data[i] = data[i - 1 - (r % 300)];
        } else {
            data[i] = static_cast<std::uint8_t>("abcdefghij klmnop"[r % 17]);
        }
    }
    return data;
}

// When asked for, also hands back the buffer size that the writer says an in-place expansion of
// this file needs.
std::vector<std::byte> Compress(const std::vector<std::uint8_t>& data, std::uint32_t* inPlace = nullptr) {
    Tools::RpkOutput out;
    std::string error;
    EXPECT_TRUE(Tools::WriteRpk(data, Tools::RpkHeader::Long, out, error)) << error;
    if (inPlace != nullptr) {
        *inPlace = out.inPlaceBufferSize;
    }
    return Bytes(out.bytes);
}

// Hand-assembled from the command table: one literal 'x', then a 2-byte command (one literal, copy
// length 10, distance 1), which repeats it: eleven equal bytes.
TEST(ResourceDePacker, ReadsEveryHeaderForm) {
    struct Case {
        const char* what;
        std::vector<std::byte> file;
    };
    // The command 0x1D 0x00 splits into one literal (low two bits), a copy of 7 + 3 = 10 (next
    // three bits) and a distance of 0 + 1. A distance of 1 makes the copy read bytes that it has
    // itself just written, so it has to go forward byte by byte.
    const Case cases[] = {
        {"0x10FB: 3-byte length, commands from byte 5", Bytes({0x10, 0xFB, 0, 0, 11, 0x1D, 0x00, 'x', 0xFC})},
        {"0x11FB: bytes 2 to 4 skipped", Bytes({0x11, 0xFB, 0xAA, 0xBB, 0xCC, 0, 0, 11, 0x1D, 0x00, 'x', 0xFC})},
        {"0x15FB: 4-byte length", Bytes({0x15, 0xFB, 0, 0, 0, 11, 0x1D, 0x00, 'x', 0xFC})},
        {"0x16FB: 4-byte length in bytes 2 to 5", Bytes({0x16, 0xFB, 0, 0, 0, 11, 0x1D, 0x00, 'x', 0xFC})},
        {"other magics read as the 3-byte form", Bytes({0x12, 0x34, 0, 0, 11, 0x1D, 0x00, 'x', 0xFC})},
    };
    for (const Case& c : cases) {
        const Expanded e = Expand(c.file, 64);
        ASSERT_TRUE(e.ok) << c.what << ": " << e.error;
        EXPECT_EQ(e.output, Text("xxxxxxxxxxx")) << c.what;
    }
    std::uint32_t length = 0;
    ASSERT_TRUE(ResourceDePacker::ReadStreamLength(cases[3].file, length));
    EXPECT_EQ(length, 11u);
    // Five bytes are one short of the six-byte header, so no length can be read.
    EXPECT_FALSE(ResourceDePacker::ReadStreamLength(Bytes({0x16, 0xFB, 0, 0, 0}), length));
}

TEST(ResourceDePacker, ExpandsEveryCommandKind) {
    struct Case {
        const char* what;
        std::vector<std::byte> file;
        std::vector<std::byte> expected;
    };
    // Four literals and a copy of 300 make 304 bytes, the 0x0130 in that case's header. The copy
    // length comes from 0xC4 and 0x27: 256 + 39 + 5.
    std::vector<std::byte> long304;
    for (int i = 0; i < 76; ++i) {
        const auto abcd = Text("abcd");
        long304.insert(long304.end(), abcd.begin(), abcd.end());
    }
    // "abcde" repeated to 1033 bytes, then ten bytes copied from 1023 back (position 10: "abcde...").
    std::vector<std::byte> far;
    // In the file this is four literals, then 0xCD with one more literal and a copy of 768 + 255 +
    // 5 = 1028 from 5 back: 1033 bytes in all.
    for (int i = 0; i < 1033; ++i) {
        far.push_back(static_cast<std::byte>("abcde"[i % 5]));
    }
    for (int i = 0; i < 10; ++i) {
        far.push_back(far[static_cast<std::size_t>(10 + i)]);
    }
    const Case cases[] = {
        {"end 0xFC copies no literal", Bytes({0x10, 0xFB, 0, 0, 0, 0xFC}), {}},
        {"end 0xFF copies three", Bytes({0x10, 0xFB, 0, 0, 3, 0xFF, 'a', 'b', 'c'}), Text("abc")},
        {"literal run 0xE0 is four bytes, then a 3-byte copy of 8 from 4 back",
         Bytes({0x10, 0xFB, 0, 0, 12, 0xE0, 'a', 'b', 'c', 'd', 0x84, 0x00, 0x03, 0xFC}), Text("abcdabcdabcd")},
        {"3-byte command carries its literals in the second byte",
         Bytes({0x10, 0xFB, 0, 0, 6, 0x80, 0x80, 0x01, 'a', 'b', 0xFC}), Text("ababab")},
        {"4-byte command: copy of 300 from 4 back",
         Bytes({0x10, 0xFB, 0, 0x01, 0x30, 0xE0, 'a', 'b', 'c', 'd', 0xC4, 0x00, 0x03, 0x27, 0xFC}), long304},
        {"2-byte command with the top distance bits: copy of 10 from 1023 back",
         Bytes({0x10, 0xFB, 0, 0x04, 0x13, 0xE0, 'a', 'b', 'c', 'd', 0xCD, 0x00, 0x04, 0xFF, 'e', 0x7C, 0xFE, 0xFC}),
         far},
    };
    for (const Case& c : cases) {
        // Larger than the longest case, 1043 bytes, so the capacity plays no part here.
        const Expanded e = Expand(c.file, 2000);
        ASSERT_TRUE(e.ok) << c.what << ": " << e.error;
        EXPECT_EQ(e.output, c.expected) << c.what;
    }
}

TEST(ResourceDePacker, AnyBudgetGivesTheSameResultAsAnUnboundedCall) {
    const std::vector<std::uint8_t> data = Sample(70000);
    const std::vector<std::byte> file = Compress(data);
    const std::vector<std::byte> expected = Bytes(data);
    // The small budgets stop inside literal runs and copies, so Update must resume a command
    // partway through.
    for (const std::int32_t budget : {1, 3, 1000, 0x2000, 0x7FFFFFFF}) {
        const Expanded e = Expand(file, data.size(), budget);
        ASSERT_TRUE(e.ok) << "budget " << budget << ": " << e.error;
        EXPECT_EQ(e.output, expected) << "budget " << budget;
        if (budget < 0x7FFFFFFF) {
            // The budget counts output bytes, so 70,000 bytes at 1000 per call need at least 70
            // calls.
            EXPECT_GE(e.calls, static_cast<int>(data.size() / static_cast<std::size_t>(budget)));
        }
    }
}

TEST(ResourceDePacker, WritesWholeWindowBlocksDuringTheRunAndTheRestAtFinish) {
    // One whole block and 100 bytes more, to tell what Update writes from what is left to Finish.
    const std::vector<std::uint8_t> data = Sample(ResourceDePacker::kWindowSize + 100);
    const std::vector<std::byte> file = Compress(data);
    std::vector<std::byte> out(data.size(), std::byte{0xEE});
    auto depacker = std::make_unique<ResourceDePacker>();
    depacker->Init(file, out);
    std::int32_t budget = 0x7FFFFFFF;
    ASSERT_TRUE(depacker->Update(budget));
    EXPECT_EQ(budget, 0x7FFFFFFF - static_cast<std::int32_t>(data.size()));
    EXPECT_EQ(std::memcmp(out.data(), data.data(), ResourceDePacker::kWindowSize), 0);
    // Sample makes only letters and spaces, so 0xEE here can only be the filler.
    EXPECT_EQ(out[ResourceDePacker::kWindowSize], std::byte{0xEE}) << "the partial block waits for Finish";
    ASSERT_TRUE(depacker->Finish());
    EXPECT_EQ(std::memcmp(out.data(), data.data(), data.size()), 0);
}

TEST(ResourceDePacker, RefusesBadFilesWithAReason) {
    struct Case {
        const char* what;
        std::vector<std::byte> file;
        std::size_t capacity;
        const char* error;
    };
    // Each file breaks one rule. The distance case sets the extra distance bit in 0xD0, which asks
    // for 65,537 bytes back, and its length of 9 matches 4 literals and a copy of 5, so the length
    // check cannot refuse it first. In the cut literal run, 0xE1 promises eight bytes and two
    // follow.
    const Case cases[] = {
        {"back-reference before the first byte", Bytes({0x10, 0xFB, 0, 0, 3, 0x00, 0x00, 0xFC}), 16,
         "before the start of the output"},
        {"distance beyond the window",
         Bytes({0x10, 0xFB, 0, 0, 9, 0xE0, 'a', 'b', 'c', 'd', 0xD0, 0x00, 0x00, 0x00, 0xFC}), 16,
         "beyond the window"},
        {"header length shorter than the output", Bytes({0x10, 0xFB, 0, 0, 5, 0x1D, 0x00, 'x', 0xFC}), 16,
         "longer than the header's length"},
        {"header length longer than the output", Bytes({0x10, 0xFB, 0, 0, 12, 0x1D, 0x00, 'x', 0xFC}), 16,
         "produced 11 bytes, the header says 12"},
        {"length larger than the destination", Bytes({0x10, 0xFB, 0, 0, 11, 0x1D, 0x00, 'x', 0xFC}), 10,
         "exceeds the destination"},
        {"huge 4-byte length", Bytes({0x16, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}), 16, "exceeds the destination"},
        {"no end command", Bytes({0x10, 0xFB, 0, 0, 11, 0x1D, 0x00, 'x'}), 16, "input ends before the end command"},
        {"literal run cut short", Bytes({0x10, 0xFB, 0, 0, 8, 0xE1, 'a', 'b'}), 16,
         "input ends before the end command"},
        {"empty file", {}, 16, "header cut short"},
    };
    for (const Case& c : cases) {
        const Expanded e = Expand(c.file, c.capacity);
        EXPECT_FALSE(e.ok) << c.what;
        // Only a fragment is matched, so the rest of the wording may change; the prefix with the
        // offset is required of every case.
        EXPECT_NE(e.error.find(c.error), std::string::npos) << c.what << ": " << e.error;
        EXPECT_NE(e.error.find("compressed data at offset 0x"), std::string::npos) << c.what;
    }
}

TEST(ResourceDePacker, NeverReadsStaleBytesOfThePreviousFile) {
    auto depacker = std::make_unique<ResourceDePacker>();
    // Must succeed, so that the window really holds eleven old bytes for the next file to reach.
    ASSERT_TRUE(Expand(*depacker, Bytes({0x10, 0xFB, 0, 0, 11, 0x1D, 0x00, 'x', 0xFC}), 16).ok);
    // Reuses the window: a copy from 4 back after one byte would reach into the first file's output.
    const Expanded e = Expand(*depacker, Bytes({0x10, 0xFB, 0, 0, 4, 0x01, 0x03, 'y', 0xFC}), 16);
    EXPECT_FALSE(e.ok);
    EXPECT_NE(e.error.find("before the start of the output"), std::string::npos) << e.error;
}

TEST(ResourceDePacker, RefusesEveryTruncationOfAGoodFile) {
    const std::vector<std::uint8_t> data = Sample(40000);
    const std::vector<std::byte> file = Compress(data);
    auto depacker = std::make_unique<ResourceDePacker>();
    // Lengths below 64 are tried one at a time, which cuts inside the header and the first
    // commands. Longer ones go in strides of 97 while at least 64 bytes remain, to keep the number
    // of expansions down.
    for (std::size_t length = 0; length < file.size(); length += (length < 64 || file.size() - length < 64) ? 1 : 97) {
        const std::vector<std::byte> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(Expand(*depacker, prefix, data.size(), 5000).ok) << "prefix of " << length << " bytes";
    }
    // The same depacker, after all those failures, still expands the whole file: a broken run
    // leaves nothing behind that Init does not clear.
    EXPECT_TRUE(Expand(*depacker, file, data.size(), 5000).ok);
}

// The loader reads a file into the far end of its buffer (rounded down to 128) and expands it to the
// buffer's start.
struct InPlace {
    bool ok;
    std::string error;
    bool matches;
};

InPlace ExpandInPlace(const std::vector<std::byte>& file, const std::vector<std::uint8_t>& data, std::size_t bufferSize) {
    std::vector<std::byte> buffer(bufferSize);
    // The buffer must be at least as large as the file, or this subtraction wraps.
    const std::size_t start = (bufferSize - file.size()) / 128 * 128;
    std::memcpy(buffer.data() + start, file.data(), file.size());
    auto depacker = std::make_unique<ResourceDePacker>();
    depacker->Init(std::span<const std::byte>(buffer.data() + start, file.size()), buffer);
    std::int32_t budget = 0x7FFFFFFF;
    while (!depacker->Update(budget)) {
        // Refilled before each further call, since Update has spent it.
        budget = 0x7FFFFFFF;
    }
    const bool ok = depacker->Finish();
    // The bytes are compared only after success, so matches is false whenever ok is.
    return {ok, depacker->Error(), ok && std::memcmp(buffer.data(), data.data(), data.size()) == 0};
}

TEST(ResourceDePacker, InPlaceExpansionNeverOvertakesItsInput) {
    // A run that compresses to almost nothing before noise: its blocks are written while nearly all of
    // the file is still unread.
    std::vector<std::uint8_t> data(65536, 'z');
    std::uint32_t seed = 99;
    for (int i = 0; i < 65536; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte of the generator's state serves as noise that hardly compresses, which
        // keeps the file's unread part large while the run of 'z' is written.
        data.push_back(static_cast<std::uint8_t>(seed >> 24));
    }
    std::uint32_t needed = 0;
    const std::vector<std::byte> file = Compress(data, &needed);
    // Even the buffer 128 bytes smaller can hold the whole output, so its refusal below must come
    // from the overlap and not from the capacity.
    ASSERT_GE(needed - 128, data.size());

    const InPlace fits = ExpandInPlace(file, data, needed);
    EXPECT_TRUE(fits.ok) << fits.error;
    EXPECT_TRUE(fits.matches);

    // Taking off 128 moves the input exactly one alignment step towards the output. That this
    // already fails shows the writer's figure has no spare step in it.
    const InPlace tight = ExpandInPlace(file, data, needed - 128);
    EXPECT_FALSE(tight.ok);
    EXPECT_NE(tight.error.find("overwrite compressed bytes not yet read"), std::string::npos) << tight.error;
}

TEST(ResourceDePacker, RefusesAnInPlaceLayoutWhoseFirstBlockCoversTheInput) {
    // More than one window, so a whole block is written during Update while the input still lies
    // beneath it.
    const std::vector<std::uint8_t> data(20000, 'q');
    const std::vector<std::byte> file = Compress(data);
    std::vector<std::byte> buffer(data.size());
    std::memcpy(buffer.data(), file.data(), file.size());  // input at the very start of the output
    auto depacker = std::make_unique<ResourceDePacker>();
    depacker->Init(std::span<const std::byte>(buffer.data(), file.size()), buffer);
    std::int32_t budget = 0x7FFFFFFF;
    // True although the run failed: it only says there is nothing more to do, and Finish gives the
    // verdict.
    ASSERT_TRUE(depacker->Update(budget));
    EXPECT_FALSE(depacker->Finish());
    EXPECT_NE(depacker->Error().find("overwrite compressed bytes not yet read"), std::string::npos);
}

}  // namespace resource_depacker_test
