/*
 * Runs the core's save, load, save check and delete tasks against the host flash, with Play
 * standing in for the game. A test fills mData, starts one task and calls Play, which answers
 * texts and moves data until the closing message arrives, then returns the messages seen. The test
 * compares those messages, the result and status of the last one, and the files left on the flash.
 * File and the load buffer take their size from mData, so Fill has to come before a request, even
 * a load.
 */
#include "platform/nand/nand.h"
#include "save/memvocard/rev_interface.h"
#include "save/memvocard/trc_tasks.h"
#include "save/tests/core_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace trc_file_tasks_test {

using namespace Memvo;
namespace fs = std::filesystem;

// Text lookup given to the core. The words are the same for every id but 8, which has none, so the
// tests tell texts apart by id alone.
const char16_t* Texts(int id) {
    return id == 8 ? nullptr : u"text";
}

// What the game saw: a message kind, and for a text its id and number of answers.
struct Seen {
    LibMessage kind;
    std::uint32_t text = 0;
    std::uint32_t options = 0;
    TaskResult result = RESULT_UNKNOWN;
    CardStatus status = STATUS_UNKNOWN;
};

// Fixture that owns the game's side of a task: the bytes to save, the bytes loaded, the verdict on
// loaded data and a hook that runs just before a write.
class TrcFileTaskTest : public save_test::CoreTest {
protected:
    TrcFileTaskTest() : CoreTest("trcfile", &Texts) {}
    // The icon count is a global that a test may raise, so it goes back to zero here and does not
    // carry over into the next test.
    void TearDown() override {
        CoreTest::TearDown();
        gNumBannerIcons = 0;
    }

    // Plays the game's part until the message `last`: answers each question by its text id, writes
    // mData when asked, reads into mRead, and answers the integrity question with mIntegrity. Busy
    // texts pass as the clock runs on.
    std::vector<Seen> Play(LibMessage last, const std::map<std::uint32_t, UserMessage>& answers = {}) {
        std::vector<Seen> seen;
        OpenFileDescriptor* handle = nullptr;
        // Turns with and without a message both count towards the limit. An idle turn sleeps for a
        // real millisecond, so a core that stops sending messages fails the test after some
        // seconds instead of hanging it.
        for (int i = 0; i < 4000; ++i) {
            const Message* message = mCore->GetMessage(500);
            if (message == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // Taken as a copy because m is read again after the switch, and by then the core
            // behind the pointer may have been called.
            const Message m = *message;
            // The text id and option count are copied for every kind of message, but they mean
            // something only when the kind is LMSG_TRC.
            seen.push_back({m.mMsg, m.info.trc.mMsgId, m.info.trc.mNumOptions, m.mTaskResult, m.mCardStatus});
            switch (m.mMsg) {
                case LMSG_TRC:
                    // A text without options is a notice and gets no reply. A question the test
                    // did not foresee is a failure, and Play returns at once, since the core would
                    // go on waiting for an answer.
                    if (m.info.trc.mNumOptions > 0) {
                        const auto answer = answers.find(m.info.trc.mMsgId);
                        if (answer == answers.end()) {
                            ADD_FAILURE() << "unanswered text " << m.info.trc.mMsgId;
                            return seen;
                        }
                        mCore->SendMessage(answer->second, 0);
                    }
                    break;
                case LMSG_OPEN_FILE_DONE:
                    // The handle arrives with this message and is kept for the later write or
                    // read, which cannot name the file without it.
                    handle = m.info.openResult.fileHandle;
                    break;
                case LMSG_WRITE_READY:
                    // The hook runs after the file is open and before any data is handed over, so
                    // a fault set here cannot hit the earlier steps of the save.
                    if (mBeforeWrite) {
                        mBeforeWrite();
                    }
                    mCore->Write(handle, mData.data(), static_cast<int>(mData.size()));
                    break;
                case LMSG_WRITE_DONE:
                    // Completion is confirmed only after a success. After a failed write Play
                    // sends nothing here and waits for what the core says next.
                    if (m.mTaskResult == RESULT_SUCCESS) {
                        mCore->SendMessage(UMSG_WRITE_COMPLETE, 0);
                    }
                    break;
                case LMSG_READ_READY:
                    // Cleared and sized afresh for every read, so bytes left by an earlier load
                    // cannot pass for this one's.
                    mRead.assign(mData.size(), 0);
                    mCore->Read(handle, mRead.data(), static_cast<int>(mRead.size()));
                    break;
                case LMSG_READ_DONE:
                    if (m.mTaskResult == RESULT_SUCCESS) {
                        mCore->SendMessage(UMSG_READ_COMPLETE, 0);
                    }
                    break;
                case LMSG_CHECK_DATA_INTEGRITY:
                    mCore->SendMessage(mIntegrity, 0);
                    break;
                default:
                    break;
            }
            // The closing message has to leave the core idle, because the tests start their next
            // request straight after Play returns.
            if (m.mMsg == last) {
                EXPECT_FALSE(mCore->IsBusy());
                return seen;
            }
        }
        ADD_FAILURE() << "no message " << last;
        return seen;
    }

    // The size is read from mData at the moment of the call, so a later Fill does not change a
    // request already made.
    [[nodiscard]] FileInfo File() const {
        FileInfo info;
        info.fileName = "KSTRBQ0";
        info.fileByteSize = static_cast<int>(mData.size());
        info.gameTitle = u"Vantor";
        info.fileTypeName = u"Profile";
        info.fileContentName = u"Player";
        info.deleteScreen = u"Data";
        return info;
    }
    // The type also decides the closing message to wait for: LMSG_TRC_SAVEFILE_DONE for a save,
    // LMSG_TRC_SAVECHECK_DONE for a check.
    void Save(SaveTaskType type = SAVETASK_SAVE, std::uint32_t blocks = 0, std::uint32_t files = 0) {
        mCore->TrcSaveFile(0, File(), type, blocks, files);
    }
    // Gives an empty string when the file does not exist, so a comparison with expected bytes then
    // fails without a separate check.
    [[nodiscard]] std::string HostBytes(const char* name) const {
        std::ifstream in(SaveFolder() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Neighbouring bytes differ by 7 and the pattern repeats only after 256 bytes, so data shifted
    // by a few bytes, such as the 8 of the header, does not compare equal. Two seeds such as 1 and
    // 5 differ at every position, which shows whether an overwrite took place.
    void Fill(std::size_t size, char seed) {
        mData.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            mData[i] = static_cast<char>(seed + i * 7);
        }
    }

    std::vector<char> mData;
    std::vector<char> mRead;
    UserMessage mIntegrity = UMSG_DATA_OK;
    std::function<void()> mBeforeWrite;  // runs when the data is asked for
};

// Keeps just the texts, in order, so a test can follow the dialogue without the file messages
// between them.
[[nodiscard]] std::vector<std::uint32_t> TextIds(const std::vector<Seen>& seen) {
    std::vector<std::uint32_t> ids;
    for (const Seen& s : seen) {
        if (s.kind == LMSG_TRC) {
            ids.push_back(s.text);
        }
    }
    return ids;
}

[[nodiscard]] std::vector<LibMessage> Kinds(const std::vector<Seen>& seen) {
    std::vector<LibMessage> kinds;
    for (const Seen& s : seen) {
        kinds.push_back(s.kind);
    }
    return kinds;
}

TEST_F(TrcFileTaskTest, FirstSaveOverwriteAndLoadMoveTheBytes) {
    Fill(8192, 1);
    Save();
    std::vector<Seen> seen = Play(LMSG_TRC_SAVEFILE_DONE, {{LC_SAVE_READY, UMSG_OPTION1}});
    EXPECT_EQ(Kinds(seen), (std::vector<LibMessage>{LMSG_TRC, LMSG_TRC, LMSG_OPEN_FILE_DONE, LMSG_WRITE_READY,
                                                    LMSG_WRITE_DONE, LMSG_TRC_SAVEFILE_DONE}));
    EXPECT_EQ(TextIds(seen), (std::vector<std::uint32_t>{26, 27}));
    EXPECT_EQ(seen[1].options, 0u);  // the saving notice asks nothing
    EXPECT_EQ(seen.back().result, RESULT_SUCCESS);
    EXPECT_EQ(seen.back().status, STATUS_OK);
    const std::string file = HostBytes("KSTRBQ0");
    // The 8 header bytes and 8192 data bytes make 8200, which is filled up to one sector of 16384.
    ASSERT_EQ(file.size(), 16384u);
    // Two big-endian numbers: 0x2008 = 8200 for header and data together, then 0x2000 = 8192 for
    // the data alone. The explicit length of 8 is needed because the literal contains zero bytes.
    EXPECT_EQ(file.substr(0, 8), std::string("\x00\x00\x20\x08\x00\x00\x20\x00", 8));
    EXPECT_EQ(file.substr(8, 8192), std::string(mData.data(), mData.size()));
    EXPECT_EQ(file.substr(8200), std::string(16384 - 8200, '\0'));
    EXPECT_FALSE(REVDriver::mMounted);

    // Over the file: text 25 first; no writes nothing.
    Fill(8192, 5);
    Save();
    seen = Play(LMSG_TRC_SAVEFILE_DONE, {{LC_FILE_EXISTS_OK_TO_PROCEED, UMSG_OPTION1}});
    EXPECT_EQ(TextIds(seen), (std::vector<std::uint32_t>{25}));
    // Refusing the overwrite is a cancel and not an error, so the status stays STATUS_OK. mData
    // already holds the seed 5 pattern, so any write would show in the comparison with the first
    // file.
    EXPECT_EQ(seen.back().result, RESULT_CANCELLED);
    EXPECT_EQ(seen.back().status, STATUS_OK);
    EXPECT_EQ(HostBytes("KSTRBQ0"), file);

    Save();
    // The option that means yes depends on the text: the second one for overwriting, the first one
    // for the save question after it.
    seen = Play(LMSG_TRC_SAVEFILE_DONE, {{LC_FILE_EXISTS_OK_TO_PROCEED, UMSG_OPTION2}, {LC_SAVE_READY, UMSG_OPTION1}});
    EXPECT_EQ(TextIds(seen), (std::vector<std::uint32_t>{25, 26, 27}));
    EXPECT_EQ(seen.back().result, RESULT_SUCCESS);
    EXPECT_EQ(HostBytes("KSTRBQ0").substr(8, 8192), std::string(mData.data(), mData.size()));

    // The save check asks text 24 about the file and writes nothing.
    Save(SAVETASK_CHECK, 1, 1);
    seen = Play(LMSG_TRC_SAVECHECK_DONE, {{LC_FILE_EXISTS, UMSG_OPTION2}});
    EXPECT_EQ(TextIds(seen), (std::vector<std::uint32_t>{24}));
    EXPECT_EQ(seen.back().result, RESULT_SUCCESS);
    EXPECT_EQ(seen.back().status, STATUS_OK);

    mCore->TrcLoadFile(0, File());
    seen = Play(LMSG_TRC_LOADFILE_DONE, {{LC_LOAD_READY, UMSG_OPTION1}});
    // The integrity question comes between the finished read and the closing message, so the game
    // judges the bytes before the load counts as a success.
    EXPECT_EQ(Kinds(seen),
              (std::vector<LibMessage>{LMSG_TRC, LMSG_TRC, LMSG_OPEN_FILE_DONE, LMSG_READ_READY, LMSG_READ_DONE,
                                       LMSG_CHECK_DATA_INTEGRITY, LMSG_TRC_LOADFILE_DONE}));
    EXPECT_EQ(TextIds(seen), (std::vector<std::uint32_t>{61, 62}));
    EXPECT_EQ(seen.back().result, RESULT_SUCCESS);
    EXPECT_EQ(mRead, mData);
}

TEST_F(TrcFileTaskTest, LoadOfAMissingFileOffersRetryOrGoingOn) {
    Fill(100, 0);
    mCore->TrcLoadFile(0, File());
    std::vector<Seen> seen =
        Play(LMSG_TRC_LOADFILE_DONE, {{LC_LOAD_READY, UMSG_OPTION1}, {LC_LOAD_FILE_NOT_FOUND, UMSG_OPTION2}});
    // The missing file is reported only after the player has agreed to load and the loading notice
    // 62 has been shown. Going on without it ends as a cancel, with the status keeping the reason.
    EXPECT_EQ(TextIds(seen), (std::vector<std::uint32_t>{61, 62, 46}));
    EXPECT_EQ(seen[2].options, 2u);
    EXPECT_EQ(seen[2].status, STATUS_FILE_NOT_FOUND);
    EXPECT_EQ(seen.back().result, RESULT_CANCELLED);
    EXPECT_EQ(seen.back().status, STATUS_FILE_NOT_FOUND);

    mCore->TrcLoadFile(0, File());
    seen = Play(LMSG_TRC_LOADFILE_DONE, {{LC_LOAD_READY, UMSG_OPTION1}, {LC_LOAD_FILE_NOT_FOUND, UMSG_OPTION1}});
    // Choosing retry also ends the request. The core does not start over by itself; RESULT_RETRY
    // leaves that to the caller.
    EXPECT_EQ(seen.back().result, RESULT_RETRY);
}

TEST_F(TrcFileTaskTest, CorruptFilesCanBeDeletedAndTheLastOneTakesTheBanner) {
    struct Case {
        const char* what;
        std::string bytes;  // of the file on the flash
        UserMessage integrity;
    };
    // A valid file for 4 bytes of data: the header says 12 in total and 4 of data, and 12 = 8 + 4.
    // It fails only in the first case, where the game itself calls the data corrupt.
    std::string good(16384, '\0');
    good.replace(0, 8, std::string("\x00\x00\x00\x0C\x00\x00\x00\x04", 8));
    std::string badHeader = good;
    // The total becomes 13 while the data size stays 4, which no longer fits 8 + 4 = 12.
    badHeader[3] = 0x0D;  // sizes that disagree
    std::string longerThanFile = good;
    // These sizes agree with each other, 0x4008 = 8 + 0x4000, but 16392 bytes are 8 more than the
    // file holds. The header alone cannot reveal that; it takes the file's real length.
    longerThanFile.replace(0, 8, std::string("\x00\x00\x40\x08\x00\x00\x40\x00", 8));
    const Case cases[] = {
        {"data reported corrupt", good, UMSG_DATA_CORRUPT},
        {"sizes that disagree", badHeader, UMSG_DATA_OK},
        {"longer than the file", longerThanFile, UMSG_DATA_OK},
        {"short of a sector", good.substr(0, 100), UMSG_DATA_OK},
    };
    // The load asks for 4 bytes, the size in the good header, so no case fails merely because the
    // request differs from that file.
    Fill(4, 0);
    for (const Case& c : cases) {
        // Both files are written anew for each case, as the case before it ended with both
        // deleted.
        PutHostFile("banner.bin", "banner");
        PutHostFile("KSTRBQ0", c.bytes);
        mIntegrity = c.integrity;
        mCore->TrcLoadFile(0, File());
        const std::vector<Seen> seen =
            Play(LMSG_TRC_LOADFILE_DONE,
                 {{LC_LOAD_READY, UMSG_OPTION1}, {LC_FILE_CORRUPT, UMSG_OPTION2}, {LC_DELETE_CONFIRM, UMSG_OPTION2}});
        const std::vector<std::uint32_t> texts = TextIds(seen);
        // Guards the end() - 3 below. Only the last three texts are compared, which leaves open
        // how many come before the corrupt text.
        ASSERT_GE(texts.size(), 3u) << c.what;
        EXPECT_EQ(std::vector<std::uint32_t>(texts.end() - 3, texts.end()), (std::vector<std::uint32_t>{29, 48, 37}))
            << c.what;
        // The delete works, but the request was a load and that did not succeed, so the result is
        // a failure and the status tells what became of the file.
        EXPECT_EQ(seen.back().result, RESULT_FAILED) << c.what;
        EXPECT_EQ(seen.back().status, STATUS_FILE_DELETED) << c.what;
        EXPECT_FALSE(HostHas("KSTRBQ0")) << c.what;
        EXPECT_FALSE(HostHas("banner.bin")) << c.what;
    }
}

TEST_F(TrcFileTaskTest, DeleteKeepsTheBannerWhileOtherFilesRemain) {
    PutHostFile("banner.bin", "banner");
    PutHostFile("KSTRBQ0", "a");
    PutHostFile("KSTRBQ1", "b");
    mCore->TrcDeleteFile(0, File());
    std::vector<Seen> seen = Play(LMSG_TRC_DELETEFILE_DONE, {{LC_DELETE_CONFIRM, UMSG_OPTION2}});
    EXPECT_EQ(TextIds(seen), (std::vector<std::uint32_t>{48, 37}));
    EXPECT_EQ(seen.back().result, RESULT_SUCCESS);
    EXPECT_EQ(seen.back().status, STATUS_OK);
    EXPECT_FALSE(HostHas("KSTRBQ0"));
    // KSTRBQ1 is still there and shares the banner, so the banner must outlive this delete.
    EXPECT_TRUE(HostHas("banner.bin"));

    mCore->TrcDeleteFile(0, File());
    seen = Play(LMSG_TRC_DELETEFILE_DONE, {{LC_DELETE_CONFIRM, UMSG_OPTION2}, {LC_DELETE_FAILED, UMSG_OPTION2}});
    // The file is already gone, yet the confirmation and the deleting notice still come first; the
    // absence shows up only in text 38.
    EXPECT_EQ(TextIds(seen), (std::vector<std::uint32_t>{48, 37, 38}));
    EXPECT_EQ(seen.back().result, RESULT_CANCELLED);
    EXPECT_EQ(seen.back().status, STATUS_FILE_NOT_FOUND);

    mCore->TrcDeleteFile(0, File());
    seen = Play(LMSG_TRC_DELETEFILE_DONE, {{LC_DELETE_CONFIRM, UMSG_OPTION1}});
    EXPECT_EQ(seen.back().result, RESULT_CANCELLED);
    // Nothing is reported as missing although KSTRBQ0 no longer exists: a refusal at the
    // confirmation ends the task with STATUS_OK.
    EXPECT_EQ(seen.back().status, STATUS_OK);
    EXPECT_TRUE(HostHas("KSTRBQ1"));
}

TEST_F(TrcFileTaskTest, TooLittleRoomShowsTheSpaceTextsAndWritesNothing) {
    struct Case {
        Host::FlashLimits limits;
        std::uint32_t text;
        std::uint32_t options;
        CardStatus status;
    };
    // Each case makes one of the four limits small and leaves the other three roomy, so the text
    // has to name the right shortage. The system texts offer two answers and the home texts one,
    // which is why the loop below replies with the first option, valid for all of them.
    const Case cases[] = {
        {{.homeBlocks = 100, .homeFiles = 10, .systemBlocks = 2, .systemFiles = 100},
         22,
         2,
         STATUS_INSUFFICIENT_SYS_BLOCK},
        {{.homeBlocks = 100, .homeFiles = 10, .systemBlocks = 100, .systemFiles = 5},
         23,
         2,
         STATUS_INSUFFICIENT_SYS_FILE},
        {{.homeBlocks = 2, .homeFiles = 10, .systemBlocks = 100, .systemFiles = 100},
         20,
         1,
         STATUS_INSUFFICIENT_HOME_BLOCK},
        {{.homeBlocks = 100, .homeFiles = 1, .systemBlocks = 100, .systemFiles = 100},
         21,
         1,
         STATUS_INSUFFICIENT_HOME_FILE},
    };
    gNumBannerIcons = 1;
    Fill(8192, 0);
    for (const Case& c : cases) {
        Host::Flash::SetLimits(c.limits);
        for (const SaveTaskType type : {SAVETASK_SAVE, SAVETASK_CHECK}) {
            Save(type, 3, 2);
            const std::vector<Seen> seen = Play(
                type == SAVETASK_SAVE ? LMSG_TRC_SAVEFILE_DONE : LMSG_TRC_SAVECHECK_DONE, {{c.text, UMSG_OPTION1}});
            // The space text is the only one shown, so the shortage is found before the player is
            // asked whether to save.
            ASSERT_EQ(TextIds(seen), (std::vector<std::uint32_t>{c.text})) << c.text;
            EXPECT_EQ(seen[0].options, c.options) << c.text;
            // A save that finds no room ends as cancelled. A check has done its job by finding
            // that out and ends as a success; in both, the status carries the shortage.
            EXPECT_EQ(seen.back().result, type == SAVETASK_SAVE ? RESULT_CANCELLED : RESULT_SUCCESS) << c.text;
            EXPECT_EQ(seen.back().status, c.status) << c.text;
            EXPECT_FALSE(HostHas("KSTRBQ0"));
        }
    }
    // The second answer of the system texts goes to the console's data screen.
    Host::Flash::SetLimits(cases[0].limits);
    // Even with 0 passed for both blocks and files, the two system blocks of the first case are
    // too few and text 22 appears.
    Save();
    const std::vector<Seen> seen = Play(LMSG_TRC_SAVEFILE_DONE, {{22, UMSG_OPTION2}});
    EXPECT_EQ(seen.back().result, RESULT_MENU_SCREEN);
}

TEST_F(TrcFileTaskTest, AFailedWriteEndsTheSaveFailedAndKeepsTheOldFile) {
    struct Case {
        const char* what;
        std::size_t size;  // more than a sector makes the write task itself write
        Host::NandCall call;
        int skip;
        CardStatus status;
    };
    // 20000 + 8 bytes exceed a sector of 16384, so the first write happens while the data is
    // handed over and the remaining 3624 bytes wait for the close. 8192 + 8 bytes fit in one
    // sector, so nothing is written before the close. That is why skip 0 hits the write task in
    // the first case and the close in the second, and skip 1 reaches the close in the last.
    const Case cases[] = {
        {"write of a whole sector", 20000, Host::NandCall::Write, 0, STATUS_FAILED},
        {"last sector on close", 8192, Host::NandCall::Write, 0, STATUS_FAILED},
        {"close", 8192, Host::NandCall::Close, 0, STATUS_FAILED},
        {"second sector on close", 20000, Host::NandCall::Write, 1, STATUS_FAILED},
    };
    const std::string old(32768, 'o');
    for (const Case& c : cases) {
        Fill(c.size, 3);
        PutHostFile("KSTRBQ0", old);
        // Set up through the hook, so writes and closes made before the data is asked for do not
        // use up the skip count.
        mBeforeWrite = [&] { Host::Flash::InjectAnswer(c.call, NAND_RESULT_UNKNOWN, c.skip); };
        Save();
        const std::vector<Seen> seen = Play(LMSG_TRC_SAVEFILE_DONE, {{LC_FILE_EXISTS_OK_TO_PROCEED, UMSG_OPTION2},
                                                                     {LC_SAVE_READY, UMSG_OPTION1},
                                                                     {LC_SAVE_ERROR, UMSG_OPTION1}});
        // Cleared before the next case, so a fault that was never reached cannot strike there.
        Host::Flash::ResetFaults();
        EXPECT_EQ(TextIds(seen), (std::vector<std::uint32_t>{25, 26, 27, 28})) << c.what;
        // The player gives up at the error text, hence a cancel; STATUS_FAILED still records that
        // the write went wrong.
        EXPECT_EQ(seen.back().result, RESULT_CANCELLED) << c.what;
        EXPECT_EQ(seen.back().status, c.status) << c.what;
        // The old file is two whole sectors of one letter, so even a partly replaced file would
        // differ from it.
        EXPECT_EQ(HostBytes("KSTRBQ0"), old) << c.what;
    }
}

}  // namespace trc_file_tasks_test
