// The whole-command fast path against the command-at-a-time path alone: the same output bytes, the same
// result and budget left after every call, the same status and error text, on the fuzz corpora and on
// mutations of the benchmark's image, with separate and in-place layouts and several budgets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/compression/resource_depacker.h"
#include "tools/formats/rpk_sample.h"
#include "tools/formats/rpk_writer.h"

namespace resource_depacker_fast_path_test {

using SOV::ResourceDePacker;

// Budgets per call: unbounded, tiny, odd, around a command's size, and drawn at random.
enum class Budgets { Unbounded, One, Seven, Ninety, Random };
// Ordered as in the enum, so that the mutation test can take a kind by index.
constexpr Budgets kBudgetKinds[] = {Budgets::Unbounded, Budgets::One, Budgets::Seven, Budgets::Ninety, Budgets::Random};

// One pair serves many files within a test, so Init has to clear what the last file left behind.
// The fast path is switched off just once, here, and the comparison relies on that setting
// outlasting each Init.
struct Pair {
    std::unique_ptr<ResourceDePacker> fast = std::make_unique<ResourceDePacker>();
    std::unique_ptr<ResourceDePacker> reference = std::make_unique<ResourceDePacker>();
    Pair() { reference->SetFastPath(false); }
};

// Expands `file` with both paths, either into a separate destination of `capacity` bytes or in place
// at the far end of such a buffer; fails the test at the first difference.
void ExpandBoth(Pair& pair, const std::vector<std::byte>& file, std::size_t capacity, bool inPlace, Budgets budgets,
                const std::string& what) {
    SCOPED_TRACE(what);
    // The capacity must be at least the file's size, or the unsigned subtraction wraps. With a
    // capacity of 1000 and a file of 300 bytes, 700 rounds down to 640, and the file lies at 640
    // to 939.
    const std::size_t start = inPlace ? (capacity - file.size()) / 128 * 128 : 0;
    // Both buffers start with the same filler, so a byte written by just one path shows up in the
    // final comparison, even past the end of the output.
    std::vector<std::byte> fastBuffer(capacity, std::byte{0xEE});
    std::vector<std::byte> referenceBuffer(capacity, std::byte{0xEE});
    std::vector<std::byte> fastSource;
    std::vector<std::byte> referenceSource;
    std::span<const std::byte> fastIn;
    std::span<const std::byte> referenceIn;
    if (inPlace) {
        // Each path needs its own copy of the input, because expanding in place overwrites it as
        // it goes.
        std::copy(file.begin(), file.end(), fastBuffer.begin() + static_cast<std::ptrdiff_t>(start));
        std::copy(file.begin(), file.end(), referenceBuffer.begin() + static_cast<std::ptrdiff_t>(start));
        fastIn = std::span<const std::byte>(fastBuffer.data() + start, file.size());
        referenceIn = std::span<const std::byte>(referenceBuffer.data() + start, file.size());
    } else {
        fastSource = file;
        referenceSource = file;
        fastIn = fastSource;
        referenceIn = referenceSource;
    }
    pair.fast->Init(fastIn, fastBuffer);
    pair.reference->Init(referenceIn, referenceBuffer);
    // Seeding from the file's size makes a failing file draw the same budgets again on the next
    // run.
    std::mt19937 random(static_cast<std::uint32_t>(file.size()));
    // The bound ends the test if Update never reports that it is over; at one byte per call it
    // still allows about four million bytes.
    for (int call = 0; call < 1 << 22; ++call) {
        std::int32_t budget = 0x7FFFFFFF;
        switch (budgets) {
            case Budgets::Unbounded:
                break;
            case Budgets::One:
                budget = 1;
                break;
            case Budgets::Seven:
                budget = 7;
                break;
            case Budgets::Ninety:
                budget = 90;
                break;
            case Budgets::Random:
                // Zero can be drawn too, which covers a call that may produce nothing. One draw
                // serves both paths, so that they stop at comparable points.
                budget = std::uniform_int_distribution<std::int32_t>(0, 5000)(random);
                break;
        }
        // Update takes the budget by reference and lowers it, so each path gets its own copy and
        // the leftovers can be compared.
        std::int32_t fastBudget = budget;
        std::int32_t referenceBudget = budget;
        const bool fastOver = pair.fast->Update(fastBudget);
        const bool referenceOver = pair.reference->Update(referenceBudget);
        // A failed ASSERT leaves only this function. The caller goes on with its next layout or
        // file, and Init starts the pair afresh.
        ASSERT_EQ(fastOver, referenceOver) << "call " << call;
        ASSERT_EQ(fastBudget, referenceBudget) << "call " << call;
        ASSERT_EQ(pair.fast->Status(), pair.reference->Status()) << "call " << call;
        ASSERT_EQ(pair.fast->Produced(), pair.reference->Produced()) << "call " << call;
        if (fastOver) {
            break;
        }
    }
    // Has to run before the buffers are compared, since Finish writes the last partial block.
    // Success is not required anywhere here: a damaged file passes as long as both paths refuse it
    // alike.
    EXPECT_EQ(pair.fast->Finish(), pair.reference->Finish());
    EXPECT_EQ(pair.fast->Status(), pair.reference->Status());
    EXPECT_EQ(pair.fast->Error(), pair.reference->Error());
    EXPECT_EQ(pair.fast->GetDepackLength(), pair.reference->GetDepackLength());
    // Compared as a plain bool so that a failure prints the message and not the contents of the
    // buffers.
    EXPECT_TRUE(fastBuffer == referenceBuffer) << "the destinations differ";
}

std::vector<std::byte> AsBytes(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::byte> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// The size is that of the expanded data; what comes back is the compressed file with the long
// header, whose commands start at byte 6.
std::vector<std::byte> BenchImage(std::size_t size) {
    Tools::RpkOutput out;
    std::string error;
    EXPECT_TRUE(Tools::WriteRpk(Tools::MakeAssetLikeBytes(size), Tools::RpkHeader::Long, out, error)) << error;
    return AsBytes(out.bytes);
}

TEST(ResourceDePackerFastPath, MatchesTheCommandPathOnTheBenchImage) {
    Pair pair;
    const std::vector<std::byte> image = BenchImage(4 * 1024 * 1024);
    // The destination holds exactly the expanded size, so the fast path has no slack to write into
    // near the end.
    ExpandBoth(pair, image, 4 * 1024 * 1024, false, Budgets::Unbounded, "whole image");
    ExpandBoth(pair, image, 4 * 1024 * 1024 + 4096, true, Budgets::Random, "whole image in place");
}

TEST(ResourceDePackerFastPath, MatchesTheCommandPathOnMutationsOfTheBenchImage) {
    Pair pair;
    constexpr std::size_t kSize = 40 * 1024;
    const std::vector<std::byte> image = BenchImage(kSize);
    std::mt19937 random(2026);
    // Gives 0 to n - 1. An n of 0 would wrap the upper bound, so callers must pass at least 1.
    auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int mutation = 0; mutation < 120; ++mutation) {
        std::vector<std::byte> file = image;
        const std::size_t kind = pick(4);
        if (kind == 0) {
            // The new length runs from 0 to one less than the old, so the cut can also fall inside
            // the header or leave nothing.
            file.resize(pick(file.size()));  // cut short
        } else if (kind == 1) {
            for (std::size_t i = 0, n = 1 + pick(4); i < n; ++i) {
                // Starting at byte 6 spares the header, so the damage reaches the command decoder
                // instead of being caught by the length checks.
                file[6 + pick(file.size() - 6)] = static_cast<std::byte>(pick(256));  // commands and literals
            }
        } else if (kind == 2) {
            // Removing one to eight bytes shifts the rest of the file, so literals may be read as
            // commands and the other way round. The min keeps the end of the range inside the file
            // when the cut starts near its end.
            const std::size_t at = 6 + pick(file.size() - 6);
            file.erase(file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), at + 1 + pick(8))));
        } else {
            file[2 + pick(4)] = static_cast<std::byte>(pick(256));  // the header's length
        }
        const std::size_t capacity = kSize + pick(3) * 4096;
        // The kinds rotate: mutation 7 takes index 2, a budget of seven. Over 120 mutations each
        // kind is used 24 times.
        const Budgets budgets = kBudgetKinds[mutation % std::size(kBudgetKinds)];
        const std::string what = "mutation " + std::to_string(mutation);
        // The max keeps the capacity no smaller than the file, as ExpandBoth needs for its start
        // offset.
        ExpandBoth(pair, file, std::max(capacity, file.size()), false, budgets, what);
        ExpandBoth(pair, file, std::max(capacity, file.size()) + 256, true, budgets, what + " in place");
    }
}

// References reaching the whole window back read the last block's bytes just ahead of the write position,
// which a command's few literals may not overwrite first: every count of literals (0 to 3) with every
// distance from 16,376 to 16,384 and copies of 4 to 9 bytes, after more than a window of varied bytes.
TEST(ResourceDePackerFastPath, MatchesTheCommandPathOnReferencesReachingTheWholeWindowBack) {
    std::vector<std::uint8_t> commands;
    std::uint32_t length = 0;
    // 160 runs of 112 literals make 17,920 bytes, so even a distance of 16,384 lands on real
    // output.
    for (int run = 0; run < 160; ++run) {
        commands.push_back(0xFB);  // 112 literals
        for (int i = 0; i < 112; ++i) {
            // Neighbouring bytes differ by 13, so a copy that starts one byte off gives different
            // output.
            commands.push_back(static_cast<std::uint8_t>(run * 7 + i * 13));
        }
        length += 112;
    }
    std::uint8_t next = 1;
    for (std::uint32_t distance = 16376; distance <= 16384; ++distance) {
        for (std::uint32_t literals = 0; literals < 4; ++literals) {
            for (std::uint32_t copy = 4; copy <= 9; ++copy) {
                // The 3-byte command holds the copy length less 4 in its low six bits, the literal
                // count in the top two bits of the second byte, and the distance less 1 in the
                // remaining 14 bits. Two literals and a copy of 9 from 16,384 back give 0x85,
                // 0xBF, 0xFF.
                commands.push_back(static_cast<std::uint8_t>(0x80 | (copy - 4)));
                commands.push_back(static_cast<std::uint8_t>((literals << 6) | ((distance - 1) >> 8)));
                commands.push_back(static_cast<std::uint8_t>((distance - 1) & 0xFF));
                for (std::uint32_t i = 0; i < literals; ++i) {
                    commands.push_back(next++);
                }
                length += literals + copy;
            }
        }
    }
    commands.push_back(0xFC);
    // Built last because the length is only known now: 17,920 from the runs, 324 literals and
    // 1,404 copied bytes make 19,648, stored high byte first as 0x00, 0x4C, 0xC0.
    std::vector<std::uint8_t> file = {0x10, 0xFB, static_cast<std::uint8_t>(length >> 16),
                                      static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    file.insert(file.end(), commands.begin(), commands.end());
    Pair pair;
    for (const Budgets budgets : kBudgetKinds) {
        ExpandBoth(pair, AsBytes(file), length, false, budgets, "whole window back");
        // The extra 256 bytes outweigh the rounding to 128, so the input starts beyond the end of
        // the output and is not overwritten.
        ExpandBoth(pair, AsBytes(file), length + file.size() + 256, true, budgets, "whole window back in place");
    }
}

TEST(ResourceDePackerFastPath, MatchesTheCommandPathOnTheFuzzCorpora) {
    Pair pair;
    int files = 0;
    for (const char* corpus : {"tests/fuzz/corpus/rpk", "tests/fuzz/corpus/stream"}) {
        if (!std::filesystem::is_directory(corpus)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<char> raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // An empty file has no control byte, and the size less one below would wrap.
            if (raw.empty()) {
                continue;
            }
            ++files;
            // As the fuzz target reads it: the first byte picks the destination size, the rest is the file;
            // and the whole input taken as a file.
            const auto control = static_cast<std::uint8_t>(raw[0]);
            std::vector<std::byte> file(raw.size() - 1);
            std::memcpy(file.data(), raw.data() + 1, file.size());
            std::vector<std::byte> whole(raw.size());
            std::memcpy(whole.data(), raw.data(), raw.size());
            // The low four bits add 0 to 15 steps of 4096 to the file's size: a control byte of
            // 0x23 with 100 bytes left gives 12,388. When they are zero, the in-place layout puts
            // the input at the very start of the output.
            const std::size_t capacity = static_cast<std::size_t>(control & 0x0F) * 4096 + file.size();
            const std::string name = entry.path().string();
            for (const Budgets budgets : kBudgetKinds) {
                ExpandBoth(pair, file, capacity, false, budgets, name);
                ExpandBoth(pair, file, capacity, true, budgets, name + " in place");
                ExpandBoth(pair, whole, whole.size() + 8192, false, budgets, name + " whole");
            }
        }
    }
    // Guards against passing without comparing anything, since missing directories are skipped and
    // the paths are relative.
    EXPECT_GT(files, 0) << "no corpus found; the test runs from the repository root";
}

}  // namespace resource_depacker_fast_path_test
