/*
 * Tests the save library from its checksum and lookup tables up to whole requests. The request
 * tests go through the fixture: they start a save, load or bootup check on the task manager, run
 * updates until it is idle, then compare the recorded callbacks and text ids. Files are also read
 * and altered directly on the host, between requests, to pin down their layout and to imitate
 * damage. Recorded calls and shown texts pile up across requests, so a test takes or clears them
 * before the step it wants to judge.
 */
#include "save/memvocard/memcard_interface_impl.h"
#include "save/memvocard/memvo_signature.h"
#include "save/memvocard/memvo_task_manager.h"
#include "save/tests/memcard_interface_support.h"

#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace memcard_interface_test {

using namespace MemvoIface;
using save_test::InterfaceTest;
using Strings = std::vector<std::string>;

[[nodiscard]] std::uint32_t Be32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast keeps a byte of 0x80 or more from being sign-extended and setting the higher
        // bits. Bytes 00 00 40 00 give 16384.
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

TEST(SignatureTest, KnownValuesAndShortBuffers) {
    EXPECT_EQ(_CalcSignature("123456789", 9), 0x74527081u);
    // Exactly four bytes only prime the register, so the result is the bytes themselves, read
    // big-endian. With fewer than four the result is 0, and a null pointer is accepted with size
    // 0.
    EXPECT_EQ(_CalcSignature("abcd", 4), 0x61626364u);
    EXPECT_EQ(_CalcSignature("abc", 3), 0u);
    EXPECT_EQ(_CalcSignature(nullptr, 0), 0u);
}

// The value is the usual MSB-first CRC-32 (no reflection, complemented in and out) of every byte but
// the last four, XOR those four read big-endian: the register is primed with data instead of zeros.
TEST(SignatureTest, MatchesTheStandardCrcOnRandomBuffers) {
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        // Sizes run from 4 to 703; below 4 the relation does not hold, as the signature is then 0.
        // The fixed seed repeats the same buffers on every run.
        std::vector<std::uint8_t> bytes(4 + random() % 700);
        for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false> crc;
        crc.process_bytes(bytes.data(), bytes.size() - 4);
        const std::size_t tail = bytes.size() - 4;
        const std::uint32_t last = std::uint32_t{bytes[tail]} << 24 | std::uint32_t{bytes[tail + 1]} << 16 |
                                   std::uint32_t{bytes[tail + 2]} << 8 | bytes[tail + 3];
        ASSERT_EQ(_CalcSignature(bytes.data(), bytes.size()), crc.checksum() ^ last) << bytes.size() << " bytes";
    }
}

TEST(InterfaceTablesTest, StatusTranslation) {
    // The left column is the core's status and the right one the interface's, with like names in
    // both. The mapping loses detail: a full card shows as unknown, and too many open files and a
    // plain failure both become a card error. The bare 27 checks a number that must fall back to
    // unknown.
    const std::pair<Memvo::CardStatus, CardStatus> cases[] = {
        {Memvo::STATUS_OK, STATUS_OK},
        {Memvo::STATUS_NO_CARD, STATUS_NO_CARD},
        {Memvo::STATUS_CARD_UNFORMATTED, STATUS_CARD_UNFORMATTED},
        {Memvo::STATUS_ACCESS_DENIED, STATUS_WRONG_DEVICE},
        {Memvo::STATUS_CARD_FULL, STATUS_UNKNOWN},
        {Memvo::STATUS_INSUFFICIENT_HOME_FILE, STATUS_INSUFFICIENT_HOME_FILE},
        {Memvo::STATUS_DIRECTORY_NOT_FOUND, STATUS_ENTRY_NOT_FOUND},
        {Memvo::STATUS_TOO_MANY_OPENED_FILES, STATUS_CARD_ERROR},
        {Memvo::STATUS_RANGE_ERROR, STATUS_ENTRY_CORRUPTED},
        {Memvo::STATUS_FILE_DELETED, STATUS_ENTRY_DELETED},
        {Memvo::STATUS_CARD_REMOVED, STATUS_CARD_REMOVED},
        {Memvo::STATUS_EXIT_TO_CARD_MANAGER, STATUS_EXIT_TO_CARD_MANAGER},
        {Memvo::STATUS_FAILED, STATUS_CARD_ERROR},
        {Memvo::STATUS_UNKNOWN, STATUS_UNKNOWN},
        {static_cast<Memvo::CardStatus>(27), STATUS_UNKNOWN},
    };
    for (const auto& [core, shown] : cases) {
        EXPECT_EQ(TranslateStatus(core), shown) << core;
    }
}

TEST(InterfaceTablesTest, HidingBitsAndAutomaticAnswers) {
    struct Case {
        std::uint32_t id, bit;
        Memvo::UserMessage answer;
    };
    // One bit may cover several texts with different answers: 0x100 answers 24 with the second
    // option but 26 with the first. Id 46 stands for a text that cannot be hidden, with no bit and
    // no answer.
    const Case cases[] = {
        {24, 0x100, Memvo::UMSG_OPTION2},       {26, 0x100, Memvo::UMSG_OPTION1},
        {27, 0x200, Memvo::UMSG_EXPIRE_DELAY},  {28, 0x800, Memvo::UMSG_OPTION2},
        {35, 0x8000, Memvo::UMSG_OPTION2},      {37, 0x20000, Memvo::UMSG_EXPIRE_DELAY},
        {38, 0x80000, Memvo::UMSG_OPTION2},     {48, 0x10000, Memvo::UMSG_OPTION2},
        {49, 0x4, Memvo::UMSG_OPTION2},         {61, 0x1000, Memvo::UMSG_OPTION1},
        {62, 0x2000, Memvo::UMSG_EXPIRE_DELAY}, {46, 0, Memvo::UMSG_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HidingOf(c.id).mBit, c.bit) << c.id;
        EXPECT_EQ(HidingOf(c.id).mAnswer, c.answer) << c.id;
    }
}

TEST_F(InterfaceTest, SaveWritesTheLayersAndALoadGivesTheSameBytes) {
    SaveProfile();
    EXPECT_EQ(TakeCalls(), Strings{"SaveDone KSTRBQ0"});
    EXPECT_EQ(mGame.mShown, (std::vector<int>{26, 27}));
    const std::string file = HostBytes("KSTRBQ0");
    ASSERT_EQ(file.size(), 16384u);
    // The 28 bytes are the seven words from offset 8 to 35, so the user header starts at 36 and
    // the body at 36 + 56 = 92. The sum is 8276, and the first word holds 8 more, 8284, though the
    // file itself is 16384 bytes long.
    const std::uint32_t userData = 28 + 56 + 8192;
    EXPECT_EQ(Be32(file, 0), userData + 8);
    EXPECT_EQ(Be32(file, 4), userData);
    EXPECT_EQ(file.substr(8, 4), "MC02");
    EXPECT_EQ(Be32(file, 12), 16384u);
    EXPECT_EQ(Be32(file, 16), 56u);
    EXPECT_EQ(Be32(file, 20), 8192u);
    EXPECT_EQ(Be32(file, 24), _CalcSignature(mHeader.data(), 56));
    EXPECT_EQ(Be32(file, 28), _CalcSignature(mBody.data(), 8192));
    // Covers the six words at 8 to 31 and stops before the signature itself at 32.
    EXPECT_EQ(Be32(file, 32), _CalcSignature(file.data() + 8, 24));
    EXPECT_EQ(file.substr(36, 56), std::string(mHeader.data(), 56));
    EXPECT_EQ(file.substr(92, 8192), std::string(mBody.data(), 8192));
    // The banner with all eight frames: its header and images.
    const std::string banner = HostBytes("banner.bin");
    // 0x60A0 is the 0xA0 header plus the 0x6000 texture; eight frames of 0x1200 bytes follow,
    // 61600 bytes in all.
    ASSERT_EQ(banner.size(), 0x60A0u + 8 * 0x1200u);
    EXPECT_EQ(Be32(banner, 0), kNANDBannerSignature);
    EXPECT_EQ(static_cast<std::uint8_t>(banner[8]) << 8 | static_cast<std::uint8_t>(banner[9]), 0xAAAA);
    EXPECT_EQ(banner.substr(0xA0, 0x6000), std::string(0x6000, 0x55));
    // The last frame starts after seven others and carries its fill byte, 0x10 + 7.
    EXPECT_EQ(banner.substr(0x60A0 + 7 * 0x1200, 4), std::string(4, 0x17));

    // A later save leaves a whole banner alone and writes one cut short again.
    const std::string mine(banner.size(), 'm');
    PutHostFile("banner.bin", mine);
    Fill(2);
    mGame.mShown.clear();
    SaveProfile();
    EXPECT_EQ(TakeCalls(), Strings{"SaveDone KSTRBQ0"});
    EXPECT_EQ(mGame.mShown, (std::vector<int>{25, 26, 27}));
    EXPECT_EQ(HostBytes("banner.bin"), mine);
    // An empty file, a few bytes and a single missing byte must each lead to a full rewrite.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{4}, banner.size() - 1}) {
        PutHostFile("banner.bin", banner.substr(0, cut));
        SaveProfile();
        EXPECT_EQ(TakeCalls(), Strings{"SaveDone KSTRBQ0"});
        EXPECT_EQ(HostBytes("banner.bin"), banner) << "cut at " << cut;
    }

    std::vector<char> header(56), body(8192);
    mGame.mAnswers[61] = CHOICE_OPTION1;
    mImpl->GetTaskManager()->Load("KSTRBQ0", header.data(), body.data(), u"Player", u"Profile", nullptr);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(TakeCalls(), Strings{"LoadDone KSTRBQ0"});
    EXPECT_EQ(header, mHeader);
    EXPECT_EQ(body, mBody);

    // Without buffers the game is asked for them once the header has been read.
    mImpl->GetTaskManager()->Load("KSTRBQ0", nullptr, nullptr, u"Player", u"Profile", nullptr);
    ASSERT_TRUE(RunToIdle());
    // The sizes are those stored in the file. The load above, given its own buffers, never asked
    // for any.
    EXPECT_EQ(TakeCalls(), (Strings{"LoadReady 56 8192", "LoadDone KSTRBQ0"}));
    EXPECT_EQ(mGame.mBody, mBody);
}

TEST_F(InterfaceTest, DamagedFilesAreReportedCorrupt) {
    // Each case but the last flips one bit at a file offset. At 14 the file size turns from 0x4000
    // into 0x6000, and at 19 the header size from 56 into 24. In the last case the file stays
    // good, the offset is unused, and the game declines to give buffers.
    struct Case {
        const char* what;
        std::size_t offset;  // of the byte flipped in the file on the flash
        bool giveBuffers;
    };
    const Case cases[] = {
        {"version", 8, true},          {"file size", 14, true},   {"header signature", 34, true},
        {"user header", 40, true},     {"body", 92 + 8000, true}, {"header sizes", 19, true},
        {"game cancels", 8000, false},
    };
    SaveProfile();
    const std::string good = HostBytes("KSTRBQ0");
    for (const Case& c : cases) {
        std::string bad = good;
        if (c.giveBuffers) {
            bad[c.offset] = static_cast<char>(bad[c.offset] ^ 0x20);
        }
        PutHostFile("KSTRBQ0", bad);
        mGame.mGiveBuffers = c.giveBuffers;
        mGame.mShown.clear();
        // Drops the calls of the initial save or of the previous case.
        TakeCalls();
        mGame.mAnswers[61] = CHOICE_OPTION1;
        mGame.mAnswers[29] = CHOICE_OPTION1;  // go on without loading
        std::vector<char> header(56), body(8192);
        mImpl->GetTaskManager()->Load("KSTRBQ0", c.giveBuffers ? header.data() : nullptr,
                                      c.giveBuffers ? body.data() : nullptr, u"Player", u"Profile", nullptr);
        ASSERT_TRUE(RunToIdle()) << c.what;
        const Strings calls = TakeCalls();
        ASSERT_FALSE(calls.empty()) << c.what;
        // Only the last call is compared, because the cancelling case records a LoadReady before
        // it.
        EXPECT_EQ(calls.back(), "Failed 2 8") << c.what;  // cancelled, entry corrupted
        EXPECT_EQ(mGame.mShown, (std::vector<int>{61, 62, 29})) << c.what;
    }
}

TEST_F(InterfaceTest, HiddenTextsAreAnsweredForTheGame) {
    // 0x100 covers text 26 and 0x200 covers 27, the two texts of a first save, so nothing reaches
    // the game and the automatic answers carry the save through.
    mImpl->SetMessage(MESSAGE_HIDE, 0x100 | 0x200);
    SaveProfile();
    EXPECT_EQ(TakeCalls(), Strings{"SaveDone KSTRBQ0"});
    EXPECT_TRUE(mGame.mShown.empty());

    // Forcing wins over hiding; the default state clears both.
    mImpl->SetMessage(MESSAGE_FORCE, 0x100);
    SaveProfile();
    // Forcing 0x100 brings back 26 while 27 stays hidden by 0x200. Text 25 is new because the
    // entry now exists.
    EXPECT_EQ(mGame.mShown, (std::vector<int>{25, 26}));
    mImpl->SetMessage(MESSAGE_DEFAULT, 0x300);
    mGame.mShown.clear();
    SaveProfile();
    EXPECT_EQ(mGame.mShown, (std::vector<int>{25, 26, 27}));
}

TEST_F(InterfaceTest, TheFilterHidesRepeatsAndTheBootupFlowsOwnTexts) {
    TaskManager& manager = *mImpl->GetTaskManager();
    const auto text = [](std::uint32_t id, Memvo::CardStatus status = Memvo::STATUS_OK) {
        Memvo::Message message;
        message.mMsg = Memvo::LMSG_TRC;
        message.mCardStatus = status;
        message.info.trc.mMsgId = id;
        return message;
    };
    // No main task: the damaged-flash text is answered by itself when it follows itself.
    Memvo::Message damaged = text(49);
    // The filter returns the bits to hide for this text and remembers the text it saw last. The
    // second 49 in a row gives 0x4, and after 28 has come between, 49 is shown again.
    EXPECT_EQ(manager.FilterGuidelinesMessage(&damaged), 0u);
    EXPECT_EQ(manager.FilterGuidelinesMessage(&damaged), 0x4u);
    Memvo::Message other = text(28);
    EXPECT_EQ(manager.FilterGuidelinesMessage(&other), 0u);
    EXPECT_EQ(manager.FilterGuidelinesMessage(&damaged), 0u);

    // During the bootup flow: the load-ready text always, the warning after its first showing, and the
    // corrupt-file texts of a missing file.
    BootupCheckParams params;
    params.mEntryNamePattern = "KSTRBQ#";
    manager.BootupCheck(&params, nullptr, nullptr);
    // The main task is set by the request itself, before any update, so the filter can be asked
    // about the bootup flow while nothing else has run.
    ASSERT_EQ(manager.MainTask(), TASK_BOOTUPCHECK);
    Memvo::Message warning = text(62);
    // 0x1000 is the bit of the load-ready text, 61, and is there from the start. The warning's own
    // bit, 0x2000, joins it only the second time.
    EXPECT_EQ(manager.FilterGuidelinesMessage(&warning), 0x1000u);
    EXPECT_EQ(manager.FilterGuidelinesMessage(&warning), 0x1000u | 0x2000u);
    Memvo::Message missing = text(29, Memvo::STATUS_FILE_NOT_FOUND);
    // Masked because other bits, such as 0x1000, may be set as well during this flow.
    EXPECT_EQ(manager.FilterGuidelinesMessage(&missing) & 0x8000u, 0x8000u);
    // The check has so far only been requested. Running it out shows that the messages fed to the
    // filter by hand did not disturb it.
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(TakeCalls(), Strings{"BootupCheckDone 0"});
}

}  // namespace memcard_interface_test
