// The package stack: pushes, pops, switches and controller transfers queued by screens and responses and run
// once per update, the asynchronous loader, and unloading with idle reuse and library counts.
#include <cstring>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_game_interface.h"
#include "platform/os/os_report.h"

namespace {

// Sent by TransferControllers to the objects of the package that receives controllers.
constexpr std::uint32_t kMsgControllersArrived = 0x334C5493u;

// A null node stays null through the cast, which is what ends the loops that step with next and
// prev. The cast is unchecked, so the node must come from a list of packages.
FEPackage* ToPackage(FEMinNode* node) {
    return static_cast<FEPackage*>(node);
}

// Tests a bit instead of comparing values so that a switch counts as both: 3 & kPop is 1 and 3 &
// kPush is 2.
bool HasBit(const FEPackageCommand* c, const std::int32_t bit) {
    return (c->iCommand & bit) != 0;
}

}  // namespace

FEPackage* FEngine::ReadPackage(const std::uint8_t* data, const std::size_t size, const bool isLibrary) {
    FEPackageReader reader;
    return reader.Load(data, size, pInterface, this, bLoadObjectNames, bLoadScriptNames, isLibrary);
}

FEPackage* FEngine::LoadPackage(const void* data, const std::size_t size, const bool isLibrary) {
    return ReadPackage(static_cast<const std::uint8_t*>(data), size, isLibrary);
}

// Meant for packages that are not on the running stack. Messages are purged first, while the
// package still exists, and the interface is asked before the shutdown; if it refuses, the package
// is shut down but not deleted.
void FEngine::DropPackage(FEPackage* package) {
    PurgeMessagesOf(package);
    const bool del = pInterface == nullptr || pInterface->PackageWillUnload(package);
    package->Shutdown(pInterface);
    if (del) {
        delete package;
    }
}

FEPackage* FEngine::PushPackage(const char* name, const std::int32_t level, const std::uint32_t controlMask,
                                const bool isErrorPackage, FEPackageCommandCallback callback, void* data) {
    // An idle copy is preferred to reading the data again. The full name is tried first, then the
    // part FindLastSlash returns; comparing the pointers skips a second search when both are the
    // same string.
    FEPackage* package = FindIdlePackage(name);
    if (package == nullptr && name != nullptr && FindLastSlash(name) != name) {
        package = FindIdlePackage(FindLastSlash(name));
    }
    // An idle package still has the state it was left in, so its objects are put back to their
    // initial state. bUseIdleList is set so that the next unload returns it to the idle list, and
    // it has to leave that list before it can be linked into the running one.
    if (package != nullptr) {
        PackageInitStateCB init;
        package->ForAllObjects(init);
        package->bUseIdleList = true;
        RemoveFromIdleList(package);
    } else if (mpLoadingPackage != nullptr && name != nullptr && mpLoadingPackage->name != nullptr &&
               FENamesEqualFolded(mpLoadingPackage->name, name)) {
        package = mpLoadingPackage;
        // The slot is emptied because the package now belongs to the stack; left set, it would
        // look like a load still waiting to be pushed.
        mpLoadingPackage = nullptr;
    } else {
        if (pInterface == nullptr) {
            return nullptr;
        }
        std::uint8_t* block = nullptr;
        std::size_t size = 0;
        bool release = false;
        const std::uint8_t* file = pInterface->GetPackageData(name, &block, size, release);
        if (file == nullptr) {
            // Named so that a disc lacking a package the game switches to is seen, not a screen left blank.
            OSReport("front end: could not open the package %s: no loaded stream holds it\n",
                     name != nullptr ? name : "(none)");
            return nullptr;
        }
        package = ReadPackage(file, size, false);
        // The block is released as soon as it has been read, also when reading failed, so this
        // must come before the null check.
        if (release) {
            FEngFree(block);
        }
        if (package == nullptr) {
            return nullptr;
        }
    }
    package->Controllers = controlMask;
    package->Priority = static_cast<std::uint8_t>(level);
    package->bExecuting = bExecuting;
    package->bErrorScreen = isErrorPackage;
    package->mpPushedFor = callback != nullptr ? data : nullptr;
    // The interface and then the callback see the package with its controllers and priority set,
    // but before it is on the running stack, so searches of PackList don't find it yet.
    if (pInterface != nullptr) {
        pInterface->PackageWasLoaded(package);
    }
    if (callback != nullptr) {
        callback(package, data);
    }
    PackList.AddPackage(package);
    return package;
}

FEPackage* FEngine::PushDialogPackage(const char* name, const std::uint32_t controlMask, const bool isErrorPackage) {
    // A running copy is removed before the package in control is looked up, so that the new dialog
    // can't take as its parent a package that is about to go.
    if (FEPackage* running = FindRunningPackage(name)) {
        UnloadPackage(running);
    }
    FEPackage* controlling = FindPackageWithControl();
    // With a mask of 0 the dialog takes all the controllers the package in control holds. That
    // package keeps them in OldControllers, from which PopDialogPackage restores them.
    const std::uint32_t mask = HandOffPackageControlMask(controlling, controlMask);
    for (std::uint32_t i = 0; i < NumJoyPads && pInterface != nullptr; ++i) {
        pJoyPad[i].Update(pInterface->GetJoyPadMask(static_cast<std::uint8_t>(i)), 0);
    }
    // Dialogs start at level 100 and go higher to stay above the package in control: over priority
    // 5 the dialog gets 100, over priority 100 it gets 101.
    std::int32_t level = 100;
    if (controlling != nullptr && controlling->Priority + 1 > level) {
        level = controlling->Priority + 1;
    }
    FEPackage* dialog = PushPackage(name, level, mask, isErrorPackage, nullptr, nullptr);
    if (dialog != nullptr) {
        dialog->pParentPackage = controlling;
    }
    return dialog;
}

void FEngine::PopDialogPackage(FEPackage* package) {
    if (package == nullptr) {
        return;
    }
    // Packages whose parent is this dialog are moved to the dialog's own parent. This must precede
    // UnloadPackage, which sets any links still pointing here to null. The controllers are handed
    // back first too, since the dialog may be deleted there.
    PackList.ReplaceParentLinks(package, package->pParentPackage);
    if (package->pParentPackage != nullptr) {
        package->pParentPackage->Controllers = package->pParentPackage->OldControllers;
    }
    UnloadPackage(package);
}

// Returns false for a package that is not on the running stack, leaving it undeleted with its
// commands and messages in place. After true the pointer may be dangling, because the package may
// have been deleted.
bool FEngine::UnloadPackage(FEPackage* package) {
    PackList.ReplaceParentLinks(package, nullptr);
    if (!PackList.RemovePackage(package)) {
        return false;
    }
    // The interface is told even when the package goes to the idle list, where its answer has no
    // effect.
    const bool del = pInterface == nullptr || pInterface->PackageWillUnload(package);
    DeleteCommandsFor(package);
    PurgeMessagesOf(package);
    // Returning here skips both the shutdown and the library counts: an idle package still needs
    // its libraries when it is pushed again.
    if (package->bUseIdleList) {
        AddToIdleList(package);
        return true;
    }
    // Gives up one use of each library. A library used by two packages goes from 2 to 1 and stays;
    // the second unload brings it to 0 and unloads it. This runs before the shutdown and deletion,
    // while the list of names is still there.
    for (FENode* n = static_cast<FENode*>(package->LibrariesUsed.GetHead()); n != nullptr; n = n->GetNext()) {
        std::uint32_t hash = FEHashUpper(FindLastSlash(n->name));
        if (FEPackage* library = FindLibraryPackage(hash)) {
            if (--library->Priority <= 0) {
                UnloadLibraryPackage(library);
            }
        }
    }
    package->Shutdown(pInterface);
    if (del) {
        delete package;
    }
    return true;
}

void FEngine::UnloadLibraryPackage(FEPackage* library) {
    // The interface can keep a library that nobody uses; it then stays in the library list and can
    // be found by a later load.
    if (pInterface != nullptr && !pInterface->UnloadUnreferencedLibrary(library)) {
        return;
    }
    RemoveFromLibraryList(library);
    DropPackage(library);
}

void FEngine::UnloadPackageAsset(const char* name) {
    if (name == nullptr) {
        return;
    }
    for (FEPackage* p = ToPackage(PackList.Packages.GetTail()); p != nullptr;) {
        // Read before unloading, because p may be deleted by then.
        FEPackage* below = ToPackage(p->prev);
        if (p->name != nullptr && std::strcmp(p->name, name) == 0) {
            UnloadPackage(p);
        }
        p = below;
    }
    // Queued commands for the name go as well; otherwise a waiting push would bring the package
    // back.
    DeleteCommandsNamed(name);
}

void FEngine::DeleteCommandsFor(const FEPackage* package) {
    for (FEPackageCommand* c = static_cast<FEPackageCommand*>(PackageCommands.GetHead()); c != nullptr;) {
        // The next node is fetched before the current one is deleted.
        FEPackageCommand* next = c->GetNext();
        if (c->pPackage == package) {
            PackageCommands.RemNode(c);
            delete c;
        }
        c = next;
    }
}

void FEngine::DeleteCommandsNamed(const char* name) {
    for (FEPackageCommand* c = static_cast<FEPackageCommand*>(PackageCommands.GetHead()); c != nullptr;) {
        FEPackageCommand* next = c->GetNext();
        if (c->name != nullptr && std::strcmp(c->name, name) == 0) {
            PackageCommands.RemNode(c);
            delete c;
        }
        c = next;
    }
}

void FEngine::QueuePackagePush(const char* name, const std::uint32_t controlMask, FEPackageCommandCallback callback,
                               void* data) {
    QueuePackageCommand(FEPackageCmd::kPush, controlMask, name, callback, data, nullptr);
}

void FEngine::QueuePackageSwitch(const char* name, const std::uint32_t controlMask, FEPackageCommandCallback callback,
                                 void* data, FEPackage* package) {
    QueuePackageCommand(FEPackageCmd::kSwitch, controlMask, name, callback, data, package);
}

// The package is looked up here and not left to QueuePackageCommand, because its name is needed
// for the command.
void FEngine::QueuePackagePop(FEPackage* package) {
    if (package == nullptr) {
        package = FindPackageWithControl();
    }
    QueuePackageCommand(FEPackageCmd::kPop, 0, package != nullptr ? package->name : nullptr, nullptr, nullptr, package);
}

void FEngine::QueuePackageCommand(const std::int32_t command, const std::uint32_t controlMask, const char* name,
                                  FEPackageCommandCallback callback, void* data, FEPackage* package) {
    if (package == nullptr) {
        package = FindPackageWithControl();
    }
    // A switch that follows a plain push still in the queue redirects that push to the new name.
    // If A is waiting to be pushed and a switch to B arrives, B is pushed in its place, with the
    // mask and requesting package of the earlier command. No controllers are handed off a second
    // time.
    if (command == FEPackageCmd::kSwitch) {
        for (auto* c = static_cast<FEPackageCommand*>(PackageCommands.GetTail()); c != nullptr; c = c->GetPrev()) {
            if (c->iCommand == FEPackageCmd::kPush) {
                (void)c->SetName(name);
                c->mfpPackageCommandCallback = callback;
                c->mpCallbackData = data;
                return;
            }
        }
    }
    auto* c = new ("FEPackageCommand") FEPackageCommand;
    // Checked before the controllers are handed off, so a failed allocation leaves them with their
    // package.
    if (c == nullptr) {
        return;
    }
    // An error screen keeps its controllers when something is pushed or switched over it. pPackage
    // stays null, which makes the command wait until no error screen is up; ProcessPackageCommands
    // then finds the package it applies to.
    if (command == FEPackageCmd::kPop || package == nullptr || !package->bErrorScreen) {
        c->pPackage = package;
        c->uControlMask = HandOffPackageControlMask(package, controlMask);
    } else {
        c->uControlMask = controlMask;
    }
    c->iCommand = command;
    (void)c->SetName(name);
    c->mfpPackageCommandCallback = callback;
    c->mpCallbackData = data;
    PackageCommands.AddTail(c);
}

void FEngine::QueuePackageUserTransfer(FEPackage* package, const bool bToChild, const std::uint32_t mask) {
    if (package == nullptr) {
        return;
    }
    auto* c = new ("FEPackageCommand") FEPackageCommand;
    if (c == nullptr) {
        return;
    }
    c->iCommand = bToChild ? FEPackageCmd::kToChild : FEPackageCmd::kToParent;
    // Limited to the controllers the package holds now. They stay with it until the command runs,
    // unlike those of a push or pop.
    c->uControlMask = mask & package->Controllers;
    c->pPackage = package;
    (void)c->SetName(package->name);
    PackageCommands.AddTail(c);
}

// Example: a package holding 0x3 with a mask of 0 gives 0x3 to the next one. With a mask of 0x1 it
// gives 0x1, but still loses both and remembers 0x3.
std::uint32_t FEngine::HandOffPackageControlMask(FEPackage* package, std::uint32_t mask) {
    if (package == nullptr) {
        // With no package in control, the controllers may be travelling with a queued push, so the
        // mask of the latest one is used. Failing that, the mask is 0xFF.
        if (const FEPackageCommand* push = FindQueuedNodeWithControl()) {
            return mask != 0 ? mask : push->uControlMask;
        }
        return mask != 0 ? mask : 0xFFu;
    }
    if (mask == 0) {
        mask = package->Controllers;
    }
    // A package that has already handed off holds 0; saving that would wipe the controllers it
    // should get back.
    if (package->Controllers != 0) {
        package->OldControllers = package->Controllers;
    }
    package->Controllers = 0;
    return mask;
}

// The topmost package that holds controllers and isn't about to be popped. A queued switch also
// counts as a pop.
FEPackage* FEngine::FindPackageWithControl() const {
    for (FEPackage* p = ToPackage(PackList.Packages.GetTail()); p != nullptr; p = ToPackage(p->prev)) {
        if (p->Controllers == 0) {
            continue;
        }
        bool popping = false;
        for (auto* c = static_cast<FEPackageCommand*>(PackageCommands.GetHead()); c != nullptr; c = c->GetNext()) {
            popping = popping || (c->pPackage == p && HasBit(c, FEPackageCmd::kPop));
        }
        if (!popping) {
            return p;
        }
    }
    return nullptr;
}

FEPackageCommand* FEngine::FindQueuedNodeWithControl() const {
    for (auto* c = static_cast<FEPackageCommand*>(PackageCommands.GetTail()); c != nullptr; c = c->GetPrev()) {
        if (HasBit(c, FEPackageCmd::kPush)) {
            return c;
        }
    }
    return nullptr;
}

// False while a running child of the package still holds controllers. A package being popped must
// have its own cleared first, or it would count as such a child.
bool FEngine::PackageWillHaveControl(const FEPackage* package) const {
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = ToPackage(p->next)) {
        if (p->pParentPackage == package && p->Controllers != 0) {
            return false;
        }
    }
    return true;
}

bool FEngine::AnyErrorScreensUp() const {
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = ToPackage(p->next)) {
        if (p->bErrorScreen) {
            return true;
        }
    }
    return false;
}

bool FEngine::IsPackageBeingPopped(const char* name) const {
    const FEPackage* target = FindRunningPackage(name);
    // Idle packages are searched too, since a command may still point at one.
    if (target == nullptr) {
        target = FindIdlePackage(name);
    }
    if (target == nullptr) {
        return false;
    }
    for (auto* c = static_cast<FEPackageCommand*>(PackageCommands.GetHead()); c != nullptr; c = c->GetNext()) {
        if (c->pPackage == target && HasBit(c, FEPackageCmd::kPop)) {
            return true;
        }
    }
    return false;
}

bool FEngine::PackageHasCommands(const char* name) const {
    const FEPackage* target = FindRunningPackage(name);
    if (target == nullptr) {
        return false;
    }
    for (auto* c = static_cast<FEPackageCommand*>(PackageCommands.GetHead()); c != nullptr; c = c->GetNext()) {
        if (c->pPackage == target) {
            return true;
        }
    }
    return false;
}

// Running packages count when strictly below the level; one exactly at it does not.
std::int32_t FEngine::GetNumPackagesBelowPriority(const std::int32_t level) const {
    std::int32_t count = 0;
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = ToPackage(p->next)) {
        count += p->Priority < level ? 1 : 0;
    }
    for (auto* c = static_cast<FEPackageCommand*>(PackageCommands.GetHead()); c != nullptr; c = c->GetNext()) {
        const bool push = HasBit(c, FEPackageCmd::kPush);
        const bool pop = HasBit(c, FEPackageCmd::kPop);
        if (count == 0) {
            count += (push || pop) ? 1 : 0;
        } else if (push) {
            ++count;
        } else if (pop) {
            --count;
        }
    }
    return count;
}

// Clears the pointers without freeing anything, so a block that has to be freed must be freed
// before this.
void FEngine::ForgetLoaderFile() {
    mpFile = nullptr;
    mpBlockStart = nullptr;
    mBlockSize = 0;
    mbDeleteBlock = false;
}

// The states fall through, so data that is ready at once takes a single call from start to
// finished package. Otherwise the call returns and the next one resumes at the stored state.
FELoadStep FEngine::AdvanceLoader(FEPackageCommand* command) {
    if (pInterface == nullptr) {
        return FELoadStep::kFailed;
    }
    if (mPackageLoadState == FE_PLS_READY) {
        if (mpFile == nullptr) {
            mpFile = pInterface->StartPackageDataLoad(command->name);
        }
        // The state stays at FE_PLS_READY, so the next call asks for the file again.
        if (mpFile == nullptr) {
            return FELoadStep::kWaiting;  // not streamed in yet
        }
        mPackageLoadState = FE_PLS_OPENNING_FILE;
    }
    if (mPackageLoadState == FE_PLS_OPENNING_FILE) {
        if (!pInterface->IsPackageDataReady(mpFile)) {
            return FELoadStep::kWaiting;
        }
        if (mpBlockStart == nullptr) {
            mpBlockStart = pInterface->DoPackageDataLoad(mpFile, mBlockSize);
        }
        mPackageLoadState = FE_PLS_LOADING_DATA;
    }
    if (mPackageLoadState == FE_PLS_LOADING_DATA) {
        if (!pInterface->IsPackageDataReady(mpFile)) {
            return FELoadStep::kWaiting;
        }
        mPackageLoadState = FE_PLS_FINISHED;
    }
    pInterface->FinishPackageDataLoad(mpFile, mbDeleteBlock);
    FEPackage* package = mpBlockStart != nullptr ? ReadPackage(mpBlockStart, mBlockSize, false) : nullptr;
    if (mbDeleteBlock) {
        FEngFree(mpBlockStart);
    }
    // Reset before the result is checked, so that a failed load leaves the loader free for the
    // next package.
    ForgetLoaderFile();
    mPackageLoadState = FE_PLS_READY;
    if (package == nullptr) {
        return FELoadStep::kFailed;
    }
    // The command takes over the package's own name, because the push that follows compares the
    // two hashes and PushPackage claims the waiting package by name.
    mpLoadingPackage = package;
    (void)command->SetName(package->name);
    return FELoadStep::kLoaded;
}

void FEngine::TransferControllers(const FEPackageCommand* command) {
    FEPackage* from = command->pPackage;
    if (from == nullptr) {
        return;
    }
    FEPackage* to = nullptr;
    if (HasBit(command, FEPackageCmd::kToParent)) {
        to = from->pParentPackage;
    } else {
        // The child is the first package from the bottom of the stack that has this one as its
        // parent.
        for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr && to == nullptr; p = ToPackage(p->next)) {
            to = p->pParentPackage == from ? p : nullptr;
        }
    }
    if (to == nullptr) {
        return;
    }
    // The mask was limited when the command was queued, but the package may have lost controllers
    // since. Holding 0x3 with a mask of 0x2, it keeps 0x1 and 0x2 moves.
    const std::uint32_t moved = from->Controllers & command->uControlMask;
    from->Controllers &= ~moved;
    to->Controllers |= moved;
    QueueMessage(kMsgControllersArrived, nullptr, to, nullptr, FEMsgTarget::kPackageObjects, moved);
}

void FEngine::ProcessPackageCommands() {
    // The count is taken once and bounds the loop, so commands put back in the queue can't keep it
    // running for ever.
    std::uint32_t remaining = PackageCommands.GetNumElements();
    const bool errorUp = AnyErrorScreensUp();
    while (remaining-- > 0) {
        auto* c = static_cast<FEPackageCommand*>(PackageCommands.RemHead());
        // The queue can run out before the count does, because unloading a package deletes its
        // other commands.
        if (c == nullptr) {
            break;
        }
        // While an error screen is up, only commands of error screens run; the others go to the
        // tail in their order. errorUp is read once, so they keep waiting for the rest of this
        // update even if the error screen is popped in it.
        if (errorUp && (c->pPackage == nullptr || !c->pPackage->bErrorScreen)) {
            PackageCommands.AddTail(c);
            continue;
        }
        // With no package at all the level stays at -1: a pop is skipped and a push lands at level
        // 0.
        std::int32_t level = -1;
        if (c->pPackage != nullptr) {
            level = c->pPackage->Priority;
        } else if (FEPackage* controlling = FindPackageWithControl()) {
            c->pPackage = controlling;
            level = controlling->Priority;
            c->uControlMask = HandOffPackageControlMask(controlling, c->uControlMask);
        }
        if (HasBit(c, FEPackageCmd::kPop) && level >= 0) {
            FEPackage* popped = c->pPackage;
            // After a plain pop the children move to the popped package's parent. A switch leaves
            // the links alone, and UnloadPackage sets them to null.
            if (!HasBit(c, FEPackageCmd::kPush)) {
                PackList.ReplaceParentLinks(popped, popped->pParentPackage);
            }
            // A package on its way out holds no controllers, even those a dialog popped before it in this
            // update gave back to it: they go on down to its parent.
            popped->Controllers = 0;
            FEPackage* parent = popped->pParentPackage;
            // The parent gets its controllers back unless another of its children still holds
            // some.
            if (parent != nullptr && PackageWillHaveControl(parent)) {
                parent->Controllers = parent->OldControllers;
            }
            // Unloading deletes the package's commands, this one included: hold it out of the queue meanwhile.
            if (UnloadPackage(popped)) {
                c->pPackage = nullptr;
            }
            // A switch keeps the level: with priority 5 it drops to 4 here and the new package is
            // pushed at 5. A plain push over the same package goes to 6.
            --level;
        }
        if (HasBit(c, FEPackageCmd::kPush)) {
            // The package that handed its controllers to this command still counts as the one in control;
            // a push of that very package is dropped and the controllers go back to it. A push that reports to
            // another requester (a mini-game's four strips) is a copy of its own: dropped, its requester would
            // wait for ever.
            FEPackage* controlling = c->pPackage != nullptr ? c->pPackage : FindPackageWithControl();
            const bool forAnother = controlling != nullptr && c->mfpPackageCommandCallback != nullptr &&
                                    c->mpCallbackData != nullptr && controlling->mpPushedFor != c->mpCallbackData;
            if (controlling != nullptr && c->name != nullptr && controlling->nameHash == c->nameHash && !forAnother) {
                // Controllers the package already has again are left as they are.
                if (controlling->Controllers == 0) {
                    controlling->Controllers = controlling->OldControllers;
                }
                delete c;
                continue;
            }
            if (mpLoadingPackage == nullptr) {
                const FELoadStep step = AdvanceLoader(c);
                if (step == FELoadStep::kFailed) {
                    delete c;
                    continue;
                }
                if (step == FELoadStep::kWaiting) {
                    // The pop half of a switch is already done. Were the command left as a switch,
                    // the next attempt would find whichever package is then in control and pop
                    // that too.
                    c->iCommand = FEPackageCmd::kPush;
                    PackageCommands.AddHead(c);  // what is behind it waits for its package
                    continue;
                }
            }
            if (!mpLoadingPackage->IsDataLoaded(pInterface)) {
                PackageCommands.AddTail(c);
                continue;
            }
            // The package in the slot was loaded for another name. It is dropped and the command
            // goes back as a plain push, so that its own package can be loaded. The slot is
            // cleared before the package is deleted.
            if (mpLoadingPackage->nameHash != c->nameHash) {
                FEPackage* stale = mpLoadingPackage;
                mpLoadingPackage = nullptr;
                DropPackage(stale);
                c->iCommand = FEPackageCmd::kPush;
                PackageCommands.AddTail(c);
                continue;
            }
            (void)PushPackage(c->name, level + 1, c->uControlMask, false, c->mfpPackageCommandCallback,
                              c->mpCallbackData);
            mpLoadingPackage = nullptr;
        }
        // Transfer commands have neither the pop nor the push bit, so they come straight here.
        if (HasBit(c, FEPackageCmd::kToParent) || HasBit(c, FEPackageCmd::kToChild)) {
            TransferControllers(c);
        }
        // The loop owns the command it has taken off: each way through either puts it back in the
        // queue or deletes it.
        delete c;
    }
}
