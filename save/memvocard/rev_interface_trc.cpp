/*
 * Starts the tasks that talk to the player. Each method resets its task with Init(true), copies
 * the request into it and makes it current, all inside the setup that StartTaskWith runs; the
 * questions and the done message then reach the game through GetMessage. File names are copied
 * into a buffer of the task, and the copied file info is pointed at that buffer.
 */
#include "save/memvocard/rev_interface.h"

namespace Memvo {

void REVInterface::TrcStartGame(const StartGameInfo& info) {
    StartTaskWith(mTaskTrcStartGame, [&] {
        mTaskTrcStartGame.Init(true);
        mTaskTrcStartGame.mInfo = info;
        mTaskTrcStartGame.mNameFits = CopyTaskName(mTaskTrcStartGame.mFileName, info.fileInfo.fileName);
        // Has to follow the assignment of mInfo, which brings the caller's own pointer along and
        // would undo this.
        mTaskTrcStartGame.mInfo.fileInfo.fileName = mTaskTrcStartGame.mFileName;
        mTaskTrcStartGame.mSlotStatus = STATUS_UNKNOWN;
    });
}

void REVInterface::TrcCardExists(const CardID&) {
    StartTaskWith(mTaskTrcCardExists, [&] { mTaskTrcCardExists.Init(true); });
}

void REVInterface::TrcGetCardInfo(const CardID&) {
    StartTaskWith(mTaskTrcGetCardInfo, [&] { mTaskTrcGetCardInfo.Init(true); });
}

void REVInterface::TrcListFiles(const CardID&, const FileInfo& info) {
    StartTaskWith(mTaskTrcListFiles, [&] {
        mTaskTrcListFiles.Init(true);
        mTaskTrcListFiles.mFileInfo = info;
        mTaskTrcListFiles.mPatternFits = CopyTaskName(mTaskTrcListFiles.mPattern, info.fileName);
        mTaskTrcListFiles.mFileInfo.fileName = mTaskTrcListFiles.mPattern;
    });
}

void REVInterface::TrcLoadFile(const CardID&, const FileInfo& info) {
    StartTaskWith(mTaskTrcLoadFile, [&] {
        mTaskTrcLoadFile.Init(true);
        mTaskTrcLoadFile.mRequest.Set(info);
    });
}

void REVInterface::TrcSaveFile(const CardID&, const FileInfo& info, SaveTaskType type, std::uint32_t blocks,
                               std::uint32_t files) {
    StartTaskWith(mTaskTrcSaveFile, [&] {
        mTaskTrcSaveFile.Init(true);
        mTaskTrcSaveFile.mRequest.Set(info);
        mTaskTrcSaveFile.mSaveType = type;
        // Both numbers count for a save check alone; CheckSpace passes 0 in their place when the
        // task is a real save.
        mTaskTrcSaveFile.mBlocksNeeded = blocks;
        mTaskTrcSaveFile.mFilesNeeded = files;
    });
}

void REVInterface::TrcDeleteFile(const CardID&, const FileInfo& info) {
    StartTaskWith(mTaskTrcDeleteFile, [&] {
        mTaskTrcDeleteFile.Init(true);
        mTaskTrcDeleteFile.mRequest.Set(info);
    });
}

}  // namespace Memvo
