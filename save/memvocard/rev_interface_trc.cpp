#include "save/memvocard/rev_interface.h"

namespace Memvo {

void REVInterface::TrcStartGame(const StartGameInfo& info) {
    mTaskTrcStartGame.Init(true);
    mTaskTrcStartGame.mInfo = info;
    mTaskTrcStartGame.mNameFits = CopyTaskName(mTaskTrcStartGame.mFileName, info.fileInfo.fileName);
    mTaskTrcStartGame.mInfo.fileInfo.fileName = mTaskTrcStartGame.mFileName;
    mTaskTrcStartGame.mSlotStatus = STATUS_UNKNOWN;
    StartTask(mTaskTrcStartGame);
}

void REVInterface::TrcCardExists(const CardID&) {
    mTaskTrcCardExists.Init(true);
    StartTask(mTaskTrcCardExists);
}

void REVInterface::TrcGetCardInfo(const CardID&) {
    mTaskTrcGetCardInfo.Init(true);
    StartTask(mTaskTrcGetCardInfo);
}

void REVInterface::TrcListFiles(const CardID&, const FileInfo& info) {
    mTaskTrcListFiles.Init(true);
    mTaskTrcListFiles.mFileInfo = info;
    mTaskTrcListFiles.mPatternFits = CopyTaskName(mTaskTrcListFiles.mPattern, info.fileName);
    mTaskTrcListFiles.mFileInfo.fileName = mTaskTrcListFiles.mPattern;
    StartTask(mTaskTrcListFiles);
}

void REVInterface::TrcLoadFile(const CardID&, const FileInfo& info) {
    mTaskTrcLoadFile.Init(true);
    mTaskTrcLoadFile.mRequest.Set(info);
    StartTask(mTaskTrcLoadFile);
}

void REVInterface::TrcSaveFile(const CardID&, const FileInfo& info, SaveTaskType type, std::uint32_t blocks,
                               std::uint32_t files) {
    mTaskTrcSaveFile.Init(true);
    mTaskTrcSaveFile.mRequest.Set(info);
    mTaskTrcSaveFile.mSaveType = type;
    mTaskTrcSaveFile.mBlocksNeeded = blocks;
    mTaskTrcSaveFile.mFilesNeeded = files;
    StartTask(mTaskTrcSaveFile);
}

void REVInterface::TrcDeleteFile(const CardID&, const FileInfo& info) {
    mTaskTrcDeleteFile.Init(true);
    mTaskTrcDeleteFile.mRequest.Set(info);
    StartTask(mTaskTrcDeleteFile);
}

}  // namespace Memvo
