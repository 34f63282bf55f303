/*
 * Drives the core's single-step file and card operations against a host flash and checks the
 * message each one ends with. A test calls one operation, then One() or Until() collects messages
 * up to its done message before the next operation starts. Two results come back and have to be
 * read apart: mTaskResult for the task and mCardStatus for the card. Faults are injected into
 * single flash calls, and files are placed and looked up on the host without going through the
 * core. The last test needs no core and checks the status mapping directly.
 */
#include "platform/nand/nand.h"
#include "save/memvocard/rev_interface.h"
#include "save/tests/core_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plain_tasks_test {

using namespace Memvo;

// Each plain task has ended by the time its last message arrives.
class PlainTaskTest : public save_test::CoreTest {
protected:
    PlainTaskTest() : CoreTest("plain", nullptr) { mIdleAtLast = true; }
    Message One(LibMessage kind) {
        // Until() gathers messages up to and including the wanted kind, so a count of one means
        // that the task posted nothing before its done message.
        const std::vector<Message> messages = Until(kind);
        EXPECT_EQ(messages.size(), 1u);
        // Calling back() on an empty vector is undefined; the check above has already reported
        // that case.
        return messages.empty() ? Message{} : messages.back();
    }
};

TEST_F(PlainTaskTest, OpenWriteCloseThenReadBack) {
    // 20,000 bytes reach into a second block of 16,384. The pattern repeats every 199 bytes, which
    // does not divide the block size: byte 16,384 holds 66, not 0, so a first block written twice
    // would show up.
    std::vector<char> data(20000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i % 199);
    }
    FileInfo info;
    info.fileName = "KSTRBQ0";
    info.fileByteSize = static_cast<int>(data.size());
    mCore->OpenFile(0, info, FileOpenMode(FOM_READ_WRITE | FOM_CREATE));
    Message opened = One(LMSG_OPEN_FILE_DONE);
    ASSERT_EQ(opened.mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(opened.mCardStatus, STATUS_OK);
    EXPECT_STREQ(opened.info.openResult.fileName, "KSTRBQ0");
    OpenFileDescriptor* handle = opened.info.openResult.fileHandle;
    ASSERT_NE(handle, nullptr);
    mCore->Write(handle, data.data(), static_cast<int>(data.size()));
    const Message written = One(LMSG_WRITE_DONE);
    EXPECT_EQ(written.mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(written.info.writeResult.bytesWritten, 20000);
    mCore->CloseFile(handle);
    EXPECT_EQ(One(LMSG_CLOSE_FILE_DONE).mCardStatus, STATUS_OK);

    // Opened without FOM_CREATE this time, so the file has to be there from the first round.
    mCore->OpenFile(0, info, FOM_READ);
    opened = One(LMSG_OPEN_FILE_DONE);
    handle = opened.info.openResult.fileHandle;
    ASSERT_NE(handle, nullptr);
    std::vector<char> back(data.size());
    mCore->Read(handle, back.data(), static_cast<int>(back.size()));
    const Message read = One(LMSG_READ_DONE);
    EXPECT_EQ(read.info.readResult.bytesRead, 20000);
    // Compared once LMSG_READ_DONE has arrived, the sign that the read is over.
    EXPECT_EQ(back, data);
    mCore->Seek(handle, 10, SF_SET);
    EXPECT_EQ(One(LMSG_SEEK_DONE).mCardStatus, STATUS_OK);
    // From position 10 this read would end at 32,778, beyond the 20,000 bytes written and also
    // beyond the two whole blocks that hold them.
    std::vector<char> past(2 * 16384);
    mCore->Read(handle, past.data(), static_cast<int>(past.size()));
    const Message tooFar = One(LMSG_READ_DONE);
    EXPECT_EQ(tooFar.mTaskResult, RESULT_FAILED);
    EXPECT_EQ(tooFar.mCardStatus, STATUS_RANGE_ERROR);
    mCore->CloseFile(handle);  // the range error closed it already
    const Message closed = One(LMSG_CLOSE_FILE_DONE);
    // A range error uses up the handle. Closing it again is reported as a failure, so a caller
    // must not go on with the handle after such a read.
    EXPECT_EQ(closed.mTaskResult, RESULT_FAILED);
    EXPECT_EQ(closed.mCardStatus, STATUS_FAILED);

    // Without FOM_CREATE a missing name is an error, and the result carries no handle to close.
    const FileInfo none{.fileName = "NONE"};
    mCore->OpenFile(0, none, FOM_READ);
    opened = One(LMSG_OPEN_FILE_DONE);
    EXPECT_EQ(opened.mCardStatus, STATUS_ENTRY_NOT_FOUND);
    EXPECT_EQ(opened.info.openResult.fileHandle, nullptr);
}

TEST_F(PlainTaskTest, AFailedWriteStillReportsTheRequestedSize) {
    FileInfo info;
    info.fileName = "F";
    info.fileByteSize = 16384;
    mCore->OpenFile(0, info, FileOpenMode(FOM_READ_WRITE | FOM_CREATE));
    OpenFileDescriptor* handle = One(LMSG_OPEN_FILE_DONE).info.openResult.fileHandle;
    ASSERT_NE(handle, nullptr);
    // Injected after the open has finished, so that the fault meets the write and not the creation
    // of the file.
    Host::Flash::InjectAnswer(Host::NandCall::Write, NAND_RESULT_CORRUPT);
    const std::vector<char> data(16384, 'd');
    mCore->Write(handle, data.data(), 16384);
    const Message written = One(LMSG_WRITE_DONE);
    EXPECT_EQ(written.mTaskResult, RESULT_FAILED);
    EXPECT_EQ(written.mCardStatus, STATUS_CARD_DAMAGED);
    // The byte count repeats the request even when the write failed, so mTaskResult is what tells
    // a caller whether the data was stored.
    EXPECT_EQ(written.info.writeResult.bytesWritten, 16384);
    // How the close ends does not matter here, but its done message is still collected so that no
    // task is left running.
    mCore->CloseFile(handle);
    (void)One(LMSG_CLOSE_FILE_DONE);
}

TEST_F(PlainTaskTest, DeletingTheLastFileTakesTheBannerWithIt) {
    PutHostFile("banner.bin", "b");
    PutHostFile("KSTRBQ0", "0");
    PutHostFile("KSTRBQ1", "1");
    // KSTRBQ1 still remains after this delete, so the banner has to stay; the next delete removes
    // the last file and the banner goes too.
    mCore->DeleteFile(0, nullptr, "KSTRBQ0");
    EXPECT_EQ(One(LMSG_DELETE_FILE_DONE).mCardStatus, STATUS_OK);
    EXPECT_TRUE(HostHas("banner.bin"));
    mCore->DeleteFile(0, nullptr, "KSTRBQ1");
    EXPECT_EQ(One(LMSG_DELETE_FILE_DONE).mCardStatus, STATUS_OK);
    EXPECT_FALSE(HostHas("banner.bin"));

    mCore->DeleteFile(0, nullptr, "KSTRBQ1");
    Message missing = One(LMSG_DELETE_FILE_DONE);
    EXPECT_EQ(missing.mTaskResult, RESULT_FAILED);
    EXPECT_EQ(missing.mCardStatus, STATUS_ENTRY_NOT_FOUND);
    PutHostFile("KSTRBQ0", "0");
    // The flash refuses this one delete, which leaves KSTRBQ0 in place for the checks further
    // down.
    Host::Flash::InjectAnswer(Host::NandCall::Delete, NAND_RESULT_CORRUPT);
    mCore->DeleteFile(0, nullptr, "KSTRBQ0");
    EXPECT_EQ(One(LMSG_DELETE_FILE_DONE).mCardStatus, STATUS_CARD_DAMAGED);
    // A name that does not fit the task is refused, not cut to another file's name.
    PutHostFile("A", "a");
    const std::string tooLong = std::string(35, 'A') + "B";
    mCore->DeleteFile(0, nullptr, tooLong.c_str());
    EXPECT_EQ(One(LMSG_DELETE_FILE_DONE).mCardStatus, STATUS_FAILED);
    EXPECT_TRUE(HostHas("KSTRBQ0"));

    mCore->SetFileAttribute(0, nullptr, "KSTRBQ0", FA_NO_MOVE);
    EXPECT_EQ(One(LMSG_SET_ATTRIBUTE_DONE).mCardStatus, STATUS_OK);
    NANDStatus status{};
    // Asks the flash directly, past the core, to see that the attribute was really stored.
    ASSERT_EQ(NANDGetStatus("KSTRBQ0", &status), NAND_RESULT_OK);
    EXPECT_EQ(status.attribute, FA_NO_MOVE);
    // A missing file gives the general STATUS_FAILED here, where a delete gives
    // STATUS_ENTRY_NOT_FOUND.
    mCore->SetFileAttribute(0, nullptr, "NONE", FA_NO_MOVE);
    EXPECT_EQ(One(LMSG_SET_ATTRIBUTE_DONE).mCardStatus, STATUS_FAILED);
}

TEST_F(PlainTaskTest, FindReportsEachMatchingFileButNeverTheBanner) {
    mCore->FindFile(0, nullptr, "*");
    Message done = One(LMSG_FIND_FILE_DONE);
    // Finding nothing is not a failed task: the search succeeds, and just the card status says
    // that no file matched.
    EXPECT_EQ(done.mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(done.mCardStatus, STATUS_ENTRY_NOT_FOUND);

    PutHostFile("banner.bin", "b");
    PutHostFile("KSTRBQ0", "00");
    PutHostFile("KSTRBQ1", "111");
    PutHostFile("OTHER", "x");
    // The # takes one digit, so OTHER and the banner do not match. The contents differ in length,
    // 2 and 3 bytes, so the sizes tell the two reports apart.
    mCore->FindFile(0, nullptr, "KSTRBQ#");
    const std::vector<Message> messages = Until(LMSG_FIND_FILE_DONE);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].mMsg, LMSG_FILE_INFO);
    EXPECT_EQ(messages[0].info.fileInfo.fileSize, 2);
    EXPECT_EQ(messages[1].info.fileInfo.fileSize, 3);
    EXPECT_EQ(messages[2].mCardStatus, STATUS_OK);

    mCore->FindFile(0, nullptr, "*");
    EXPECT_EQ(Until(LMSG_FIND_FILE_DONE).size(), 4u);  // three files, then done
}

TEST_F(PlainTaskTest, CardQuestionsAndMounting) {
    mCore->CardExists(0);
    EXPECT_EQ(One(LMSG_CARD_EXISTS_DONE).mCardStatus, STATUS_OK);
    // The home and system limits differ, so the answer shows which pair is used: 100 free blocks
    // and 50 files less four directories, 46, come from the system pair.
    Host::Flash::SetLimits({.homeBlocks = 10, .homeFiles = 5, .systemBlocks = 100, .systemFiles = 50});
    mCore->GetCardInfo(0);
    Message info = One(LMSG_CARD_INFO_DONE);
    EXPECT_EQ(info.mCardStatus, STATUS_OK);
    EXPECT_EQ(info.info.cardInfo.freeSpace, 100);
    EXPECT_EQ(info.info.cardInfo.freeFiles, 50 - 4);  // the directories of the flash
    Host::Flash::InjectAnswer(Host::NandCall::GetAvailableArea, NAND_RESULT_UNKNOWN);
    mCore->GetCardInfo(0);
    info = One(LMSG_CARD_INFO_DONE);
    // The task counts as done although the flash gave no usable answer; the card status alone
    // shows the failure.
    EXPECT_EQ(info.mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(info.mCardStatus, STATUS_FAILED);

    mCore->Mount(0);
    (void)One(LMSG_MOUNT_DONE);
    EXPECT_TRUE(REVDriver::mMounted);
    mCore->Unmount(0);
    (void)One(LMSG_UNMOUNT_DONE);
    EXPECT_FALSE(REVDriver::mMounted);
    // Unmounting keeps the note that a card was present; only the reset below clears it. Both
    // flags are static, so they outlive a single task.
    EXPECT_TRUE(REVDriver::mWasCardPresent);
    mCore->ResetAutosaveCardDetection();
    EXPECT_FALSE(REVDriver::mWasCardPresent);
}

TEST(PlainTaskStatus, DriverResultsMapByOperation) {
    struct Case {
        PlainOperation operation;
        ICardResult result;
        CardStatus status;
    };
    // Each operation has its own mapping, so one driver result can mean different things:
    // CR_NOFILE is STATUS_ENTRY_NOT_FOUND for Open but STATUS_FILE_NOT_FOUND for Read, and
    // CR_ERROR is STATUS_FAILED for Open but STATUS_UNKNOWN for Seek. Results an operation does
    // not expect can end as STATUS_UNKNOWN, so a new case belongs to one operation, not to all.
    const Case cases[] = {
        {PlainOperation::Open, CR_SUCCESS, STATUS_OK},
        {PlainOperation::Open, CR_NOFILE, STATUS_ENTRY_NOT_FOUND},
        {PlainOperation::Open, CR_ERROR, STATUS_FAILED},
        {PlainOperation::Open, CR_NAMETOOLONG, STATUS_UNKNOWN},
        {PlainOperation::Close, CR_DAMAGED, STATUS_UNKNOWN},
        {PlainOperation::Close, CR_NAMETOOLONG, STATUS_FAILED},
        {PlainOperation::Read, CR_NOFILE, STATUS_FILE_NOT_FOUND},
        {PlainOperation::Read, CR_CORRUPT, STATUS_FILE_CORRUPTED},
        {PlainOperation::Write, CR_CORRUPT, STATUS_FAILED},
        {PlainOperation::Write, CR_ENTRY_FULL, STATUS_CARD_FULL},
        {PlainOperation::Seek, CR_RANGE_ERROR, STATUS_RANGE_ERROR},
        {PlainOperation::Seek, CR_ERROR, STATUS_UNKNOWN},
        {PlainOperation::Flush, CR_NOCARD, STATUS_FAILED},
        {PlainOperation::Delete, CR_NOPERM, STATUS_ACCESS_DENIED},
        {PlainOperation::SetAttribute, CR_DAMAGED, STATUS_FAILED},
        {PlainOperation::SetAttribute, CR_NOCARD, STATUS_NO_CARD},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainStatus(c.operation, c.result), c.status) << static_cast<int>(c.operation) << " " << c.result;
    }
}

}  // namespace plain_tasks_test
