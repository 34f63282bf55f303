#include "audio/engine/banks/snd_bank_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "assets/file/file_operations.h"
#include "assets/file/file_system.h"
#include "assets/tests/file_test_disc.h"
#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/tests/engine_start.h"
#include "platform/os/os_thread.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A bank of no patches whose header sizes say A + B bytes, the rest a pattern; `fileSize` may cut it.
Bytes BankFile(std::uint32_t a, std::uint32_t b, std::size_t fileSize) {
    Bytes bytes = file_test::Pattern(fileSize, 7);
    std::memcpy(bytes.data(), "BANKVER5", 8);
    bytes[6] = 0;
    bytes[7] = 0;
    for (int i = 0; i < 4; ++i) {
        bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(a >> (24 - 8 * i));
        bytes[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b >> (24 - 8 * i));
    }
    return bytes;
}

Bytes gDestination;
int gAskedSize = 0;

void* Destination(int size, void*, void*) {
    gAskedSize = size;
    gDestination.assign(static_cast<std::size_t>(size), 0);
    return gDestination.data();
}

void* NoRoom(int, void*, void*) {
    return nullptr;
}

class SndBankLoaderTest : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        engine_start::Start();
        mBlock.assign(98808 + 64, 0);
    }
    void TearDown() override {
        SNDbankremove(-1);
        engine_start::Stop();
        StartedDiscFixture::TearDown();
    }

    void* Block() { return mBlock.data() + (64 - reinterpret_cast<std::uintptr_t>(mBlock.data()) % 64) % 64; }

    // Runs the service loop and the 100 Hz server until the load ends; the most reads ever in flight.
    // Each pass runs in a section that holds the loader's reads back, so the reads a pass issues are
    // all still in flight when counted, however fast the file thread is; it settles after the pass.
    int RunLoad(int bank, const char* file) {
        struct Pass {
            int bank;
            const SNDBANKLOADSTATE* state;
        } pass{bank, static_cast<const SNDBANKLOADSTATE*>(Block())};
        const auto tick = [](int, void* argument) {
            const Pass& p = *static_cast<const Pass*>(argument);
            EXPECT_EQ(SNDBANKI_valid(p.bank), -18);
            SNDSYS_service();
            SNDSYS_entercritical();
            SNDSYSI_100hzserver();
            SNDSYS_leavecritical();
            return p.state->issued - p.state->completed;
        };
        int most = 0;
        for (int n = 0; n < 1000 && SNDBANK_asyncdone() == 0; ++n) {
            most = std::max(most, FILESYS_atomic(tick, ServingDevice(file), kHeldBelow, &pass));
            Host::SettleThreads();
        }
        return most;
    }
    static constexpr int kHeldBelow = 50;  // the loader reads at 100

    // Starts the load with the serving device's reads held back: the sound thread may run above this one
    // and issue the first reads at once, and they are still in flight when counted. The bank, and the
    // reads then in flight.
    std::pair<int, int> StartLoad(const char* file, int offset, SNDBANKDESTFN callback) {
        struct Start {
            const char* file;
            int offset;
            SNDBANKDESTFN callback;
            void* block;
            int bank;
        } start{file, offset, callback, Block(), -1};
        const auto begin = [](int, void* argument) {
            Start& s = *static_cast<Start*>(argument);
            s.bank = SNDBANK_asyncload(s.file, s.offset, s.block, 98808, s.callback);
            const auto* state = static_cast<const SNDBANKLOADSTATE*>(s.block);
            return s.bank >= 0 ? state->issued - state->completed : 0;
        };
        const int held = FILESYS_atomic(begin, ServingDevice(file), kHeldBelow, &start);
        return {start.bank, held};
    }

    // The open of a plain name goes through the search device, but the reads go to the device of the
    // search location that holds the file, which is the one to hold back.
    static FILEDEVICE* ServingDevice(const char* file) { return FILE_nametodevice(("/" + std::string(file)).c_str()); }

    std::vector<std::uint8_t> mBlock;
};

TEST(SndBankLoader, ReadSizesFollowTheBlock) {
    const struct {
        int block;
        int read;
    } cases[] = {{98808, 24576}, {98808 + 4096, 24576}, {436 + 256, 64}, {436 + 4 * 100, 64}, {436 + 4 * 1000, 960}};
    for (const auto& c : cases) {
        EXPECT_EQ(SNDBANKI_readsize(c.block), c.read) << c.block;
    }
}

// A bank of 100000 bytes comes in four chunks of 24576 and one of 1696, never more than four reads at a
// time, and answers for the size it holds.
TEST_F(SndBankLoaderTest, ABankLoadsInChunks) {
    const Bytes file = BankFile(20, 100000 - 20, 100000);
    Bytes disc(512, 0xEE);  // the bank starts at an offset of the file
    disc.insert(disc.end(), file.begin(), file.end());
    Write("banks/tune.bnk", disc);
    const auto [bank, first] = StartLoad("banks/tune.bnk", 512, Destination);
    ASSERT_GE(bank, 0);
    const int most = std::max(first, RunLoad(bank, "banks/tune.bnk"));
    ASSERT_EQ(SNDBANK_asyncdone(), 1);
    const auto* state = static_cast<const SNDBANKLOADSTATE*>(Block());
    EXPECT_EQ(state->readSize, 24576);
    EXPECT_EQ(state->transferred, 5);
    EXPECT_EQ(state->lastLength, 1696);
    EXPECT_LE(most, 4);
    EXPECT_GT(most, 1);
    EXPECT_EQ(gAskedSize, 100000);
    EXPECT_EQ(gDestination, file);
    EXPECT_EQ(SNDBANKI_valid(bank), 0);
    EXPECT_EQ(SNDbankheadersize(bank), 100000);  // not 100000 plus B again
}

TEST_F(SndBankLoaderTest, FailedLoadsFreeTheirSlot) {
    Write("short.bnk", BankFile(20, 50000, 30000));  // says more than the file holds
    Write("bad.bnk", [] {
        Bytes b = BankFile(20, 4000, 4020);
        b[7] = 200;  // a patch table past the end
        return b;
    }());
    Write("fine.bnk", BankFile(20, 100, 120));
    const struct {
        const char* file;
        SNDBANKDESTFN callback;
        int result;
    } cases[] = {
        {"missing.bnk", Destination, -19},
        {"fine.bnk", NoRoom, -6},
        {"short.bnk", Destination, -19},
        {"bad.bnk", Destination, -19},
    };
    for (const auto& c : cases) {
        const int bank = SNDBANK_asyncload(c.file, 0, Block(), 98808, c.callback);
        if (bank >= 0) {
            RunLoad(bank, c.file);
        }
        EXPECT_EQ(SNDBANK_asyncdone(), c.result) << c.file;
        EXPECT_EQ(SNDBANKI_valid(0), -8) << c.file;  // the reserved slot is free again
    }
    EXPECT_NE(SNDBANKI_refusal().find("bad.bnk"), std::string::npos) << SNDBANKI_refusal();
    EXPECT_EQ(SNDBANK_asyncload("fine.bnk", 0, Block(), 436 + 255, Destination), -6);  // a block too small
}

}  // namespace
