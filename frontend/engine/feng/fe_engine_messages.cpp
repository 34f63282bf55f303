// The engine's message queue: messages queued with a sender, a package, a target and the controllers that
// caused them, delivered in order.
#include "frontend/engine/feng/fe_code_list_box.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_list_box.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_game_interface.h"
#include "platform/os/os_report.h"

namespace {

// Object visitor that looks for one address. The match is by pointer alone, so the object looked
// for is not read.
class FEContains : public FEObjectCallback {
public:
    explicit FEContains(const FEObject* object) : mObject(object) {}
    bool Callback(FEObject* object) override {
        // Once true, found stays true, so a later call for another object cannot undo the match.
        found = found || object == mObject;
        // False tells the caller that no further objects are needed.
        return !found;
    }
    bool found = false;

private:
    const FEObject* mObject;
};

// Tells whether an object belongs to a package by walking the package's objects. The object must
// still be in the package when this runs, so PurgeMessagesOf has to come before the objects are
// taken out.
bool Holds(const FEPackage* package, const FEObject* object) {
    // A message without a sender or target object belongs to no package on that account, and the
    // walk is spared.
    if (object == nullptr) {
        return false;
    }
    FEContains contains(object);
    package->ForAllObjects(contains);
    return contains.found;
}

}  // namespace

// Short form with no package and controller mask 0. Without a package, the codes kOwnPackage,
// kPackageObjects and kEngine have no effect in Deliver, and an object's responses run nothing
// beyond their conditions. A list box still scrolls and the game is still told.
void FEngine::QueueMessage(const std::uint32_t msgID, FEObject* from, const std::uint32_t target,
                           FEObject* targetObject) {
    QueueMessage(msgID, from, nullptr, targetObject, target, 0);
}

// Appends a message to the queue; nothing is delivered here, so a response can call this while the
// queue is being processed. A target object takes precedence over a target code: with both given,
// the code is stored as 0 and Deliver goes by the object.
void FEngine::QueueMessage(const std::uint32_t msgID, FEObject* from, FEPackage* package, FEObject* targetObject,
                           const std::uint32_t targetCode, const std::uint32_t controlMask) {
    FEMessageNode* node = MsgQ.Alloc();
    // With no free slot the new message is lost and those already queued stay. The caller gets no
    // result, so the report is the one trace of it.
    if (node == nullptr) {
        OSReport("front-end message queue full: message 0x%08X dropped\n", msgID);
        return;
    }
    *node = FEMessageNode{from, targetObject, targetObject != nullptr ? 0u : targetCode, package, msgID, controlMask};
    if (bDebugMessages && pInterface != nullptr) {
        // The debug hook gets the code as stored, which is 0 when there is a target object, and
        // not the code passed in.
        pInterface->DebugMessageQueued(msgID, from, package, targetObject, node->TargetCode, controlMask);
    }
}

// Cancels the pending messages that came from a package, or whose sender or target is one of its
// objects. Entries are marked and not removed, so the order and count of the queue stay as they
// are, and ProcessMessageQueue drops them when their turn comes.
void FEngine::PurgeMessagesOf(const FEPackage* package) {
    for (std::int32_t i = 0; i < MsgQ.GetNumElements(); ++i) {
        // The queue is a ring whose oldest entry is at mLastFree. With mCount 8, mLastFree 6 and
        // four messages waiting, the walk visits slots 6, 7, 0 and 1.
        FEMessageNode* node = MsgQ.Get((MsgQ.mLastFree + i) % MsgQ.mCount);
        // Spares the object walks for an entry that is already cancelled.
        if (node->bPurged) {
            continue;
        }
        if (node->pFromPackage == package || Holds(package, node->pMsgFrom) || Holds(package, node->pMsgTarget)) {
            node->bPurged = true;
        }
    }
}

namespace {

// The two messages that Deliver acts on under kEngine: they clear and set the sending package's
// bInputEnabled, which gates its pads and pointers in Update.
constexpr std::uint32_t kMsgInputOff = 0x5D4CE32Du;
constexpr std::uint32_t kMsgInputOn = 0x59BED120u;

// The four scroll messages move a list box's selection, plain or code-driven alike.
template <class List>
bool ScrollByMessage(List& list, const std::uint32_t msgID) {
    // True means the message was used up, and ProcessObjectMessage then skips the object's own
    // responses. The first argument of ScrollSelection is the horizontal step and the second the
    // vertical one, so kScrollUp becomes (0, -1).
    switch (msgID) {
        case FEListMsg::kScrollLeft:
            list.ScrollSelection(-1, 0);
            return true;
        case FEListMsg::kScrollRight:
            list.ScrollSelection(1, 0);
            return true;
        case FEListMsg::kScrollUp:
            list.ScrollSelection(0, -1);
            return true;
        case FEListMsg::kScrollDown:
            list.ScrollSelection(0, 1);
            return true;
        default:
            return false;
    }
}

}  // namespace

// Hands a message to the game, or drops it when no interface is set. The interface takes the mask
// before the package, the reverse of the order here.
void FEngine::SendMessageToGame(const std::uint32_t msgID, FEObject* object, FEPackage* package,
                                const std::uint32_t controlMask) {
    if (pInterface != nullptr) {
        pInterface->NotificationMessage(msgID, object, controlMask, package);
    }
}

// Asks whether a package is still on the stack. Code that has just run responses calls this before
// it reads the package again, because a response may have unloaded it. Null counts as not running.
bool FEngine::IsRunning(const FEPackage* package) const {
    return package != nullptr && PackList.Packages.IsInList(package);
}

// Delivers from the oldest message on, including those queued during the loop. Update sets
// mDeliveriesLeft once, and every call within that update draws on the same allowance. Two
// messages that keep queuing one another therefore cannot hold up the frame; what is left over
// waits for the next update.
void FEngine::ProcessMessageQueue() {
    while (MsgQ.GetNumElements() > 0 && mDeliveriesLeft > 0) {
        // Copied out: a delivery may queue more messages behind it, and the slot stays taken until it is done.
        const FEMessageNode node = *MsgQ.Get(MsgQ.mLastFree);
        // A purged message is removed without using up any of the allowance.
        if (!node.bPurged) {
            --mDeliveriesLeft;
            if (bDebugMessages && pInterface != nullptr) {
                pInterface->DebugMessageProcessed(node.MsgID, node.pMsgTarget, node.TargetCode, node.pMsgFrom,
                                                  node.pFromPackage, node.ControlMask);
            }
            Deliver(node);
        }
        MsgQ.BaseDelete();
    }
}

// Gives a message to the package's own responses first, then to the objects listed as targets for
// that message.
void FEngine::DeliverToPackage(FEPackage* package, const std::uint32_t msgID, const std::uint32_t controlMask) {
    ProcessGlobalMessage(package, msgID, controlMask);
    if (!IsRunning(package)) {
        return;  // a response unloaded it
    }
    // Looked up after the package's responses have run and the package is known to be running, so
    // the list is not taken from an unloaded package. A null list means no object wants the
    // message.
    const FEMsgTargetList* targets = package->GetMessageTargets(msgID);
    for (std::uint32_t i = 0; targets != nullptr && i < targets->Count; ++i) {
        // Slots in the target list may be empty.
        if (targets->pTargets[i] != nullptr) {
            ProcessObjectMessage(targets->pTargets[i], package, msgID, controlMask);
        }
    }
}

// Routes one message: to its target object if it has one, otherwise by target code. An unknown
// code drops the message.
void FEngine::Deliver(const FEMessageNode& node) {
    if (node.pMsgTarget != nullptr) {
        ProcessObjectMessage(node.pMsgTarget, node.pFromPackage, node.MsgID, node.ControlMask);
        // A message aimed at an object is reported to the game as well, with the target as its
        // object. Under kGame below, the object passed is the sender.
        SendMessageToGame(node.MsgID, node.pMsgTarget, node.pFromPackage, node.ControlMask);
        return;
    }
    switch (node.TargetCode) {
        case FEMsgTarget::kBroadcast:
        case FEMsgTarget::kAllPackages:
            for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr;) {
                // Read before the delivery, since p may be gone afterwards and its link with it.
                FEPackage* next = static_cast<FEPackage*>(p->next);
                // Both codes visit the whole stack, but kBroadcast also reaches the target objects
                // in each package, while kAllPackages stops at the package's own responses.
                if (node.TargetCode == FEMsgTarget::kBroadcast) {
                    DeliverToPackage(p, node.MsgID, node.ControlMask);
                } else {
                    ProcessGlobalMessage(p, node.MsgID, node.ControlMask);
                }
                // A response may have changed the stack; carry on from where the walk stands when it can.
                p = IsRunning(p) ? static_cast<FEPackage*>(p->next) : (IsRunning(next) ? next : nullptr);
            }
            break;
        case FEMsgTarget::kGame:
            SendMessageToGame(node.MsgID, node.pMsgFrom, node.pFromPackage, node.ControlMask);
            break;
        case FEMsgTarget::kOwnPackage:
            // The sending package may have left the stack between queuing and delivery; the
            // message then lapses.
            if (IsRunning(node.pFromPackage)) {
                ProcessGlobalMessage(node.pFromPackage, node.MsgID, node.ControlMask);
            }
            break;
        case FEMsgTarget::kPackageObjects:
            if (IsRunning(node.pFromPackage)) {
                DeliverToPackage(node.pFromPackage, node.MsgID, node.ControlMask);
            }
            break;
        case FEMsgTarget::kSound:
            if (pInterface != nullptr) {
                pInterface->NotifySoundMessage(node.MsgID, node.pMsgFrom, node.ControlMask, node.pFromPackage);
            }
            break;
        case FEMsgTarget::kEngine:
            // Other messages sent to the engine are ignored, as are these two without a package.
            if (node.pFromPackage != nullptr && node.MsgID == kMsgInputOff) {
                node.pFromPackage->bInputEnabled = false;
            } else if (node.pFromPackage != nullptr && node.MsgID == kMsgInputOn) {
                node.pFromPackage->bInputEnabled = true;
            }
            break;
        default:
            break;
    }
}

// Runs the package's own responses to a message. They run with no object, so a script change does
// nothing, "if" conditions fail and "if not" conditions hold.
void FEngine::ProcessGlobalMessage(FEPackage* package, const std::uint32_t msgID, const std::uint32_t controlMask) {
    if (const FEMessageResponse* list = package->FindResponse(msgID)) {
        ProcessResponses(list, nullptr, package, controlMask);
    }
}

// Lets a list box scroll itself. The type test is what makes the downcast valid, and the two kinds
// are cast to different classes; an object of another type returns false and goes on to its own
// responses.
bool FEngine::ProcessListBoxResponses(FEObject* object, const std::uint32_t msgID) {
    if (object->Type == FE_CodeList) {
        return ProcessCodeListBoxResponses(object, msgID);
    }
    if (object->Type != FE_List) {
        return false;
    }
    return ScrollByMessage(*static_cast<FEListBox*>(object), msgID);
}

// Casts without testing the type, so the caller must already know that the object is a code list
// box, as ProcessListBoxResponses does.
bool FEngine::ProcessCodeListBoxResponses(FEObject* object, const std::uint32_t msgID) {
    return ScrollByMessage(*static_cast<FECodeListBox*>(object), msgID);
}

// Delivers a message to one object. A scroll message to a list box ends here, even if the object
// has a response of its own for that message.
void FEngine::ProcessObjectMessage(FEObject* object, FEPackage* package, const std::uint32_t msgID,
                                   const std::uint32_t controlMask) {
    if (ProcessListBoxResponses(object, msgID)) {
        return;
    }
    if (const FEMessageResponse* list = object->FindResponse(msgID)) {
        ProcessResponses(list, object, package, controlMask);
    }
}

// Runs a response list as a small program: 768 is "if the current script is", 769 is "if it is
// not" and 1280 jumps unconditionally. The object may be null for a package's own responses, and
// the package may be null as well.
void FEngine::ProcessResponses(const FEMessageResponse* list, FEObject* object, FEPackage* package,
                               const std::uint32_t controlMask) {
    for (std::uint32_t i = 0; i < list->Count; ++i) {
        const FEResponse& r = list->pResponseList[i];
        // Without an object or a current script no script has the ID: "if" fails, "if not" holds.
        const bool scriptIs =
            object != nullptr && object->pCurrentScript != nullptr && object->pCurrentScript->ID == r.ResponseParam;
        // A condition that holds is not caught here; it goes on to RunResponse, which does nothing
        // for it, and the block after it runs.
        if ((r.ResponseID == 768 && !scriptIs) || (r.ResponseID == 769 && scriptIs) || r.ResponseID == 1280) {
            // The loop still adds one after the continue, so work resumes behind the returned
            // entry: if entry 2 fails and the branch target is 5, entry 6 is next.
            i = list->FindConditionBranchTarget(i);
            continue;
        }
        if (package == nullptr) {
            continue;  // every other response acts on its package
        }
        RunResponse(r, object, package, controlMask);
    }
}

// Carries out one response. The package must not be null, which ProcessResponses sees to; the
// object may be. Messages and package commands are queued here and not carried out on the spot, so
// the rest of the list runs before they take effect.
void FEngine::RunResponse(const FEResponse& r, FEObject* object, FEPackage* package, const std::uint32_t mask) {
    const std::uint32_t p = r.ResponseParam;
    FEPackageSink sink(*this, package);
    switch (r.ResponseID) {
        case 0:
            if (object != nullptr) {
                // An unknown script leaves the current one playing.
                if (FEScript* script = object->FindScript(p)) {
                    object->SetCurrentScript(script);
                    // Rewinds the script, so naming the one already playing starts it again.
                    script->CurTime = 0;
                }
            }
            break;
        case 1:
            // ResponseTarget is either one of these two codes or the GUID of an object in this
            // package.
            if (r.ResponseTarget == FEMsgTarget::kGame || r.ResponseTarget == FEMsgTarget::kPackageObjects) {
                QueueMessage(p, object, package, nullptr, r.ResponseTarget, mask);
            } else {
                // If no object has that GUID, the target is null and the kBroadcast code applies,
                // so the message goes to every package on the stack.
                QueueMessage(p, object, package, package->FindObjectByGUID(r.ResponseTarget), FEMsgTarget::kBroadcast,
                             mask);
            }
            break;
        case 2:
            QueueMessage(p, object, package, nullptr, FEMsgTarget::kGame, mask);
            break;
        case 3:
            QueueMessage(p, object, package, nullptr, FEMsgTarget::kSound, mask);
            break;
        case 256:
            // Parameter 0 clears the current button, while a GUID that is not found leaves it as
            // it is.
            if (p == 0) {
                package->SetCurrentButton(nullptr, true, true, &sink);
            } else if (FEObject* button = package->FindObjectByGUID(p)) {
                package->SetCurrentButton(button, true, true, &sink);
            }
            break;
        // Input is enabled by the value 1 alone; any other parameter disables it.
        case 257:
            package->bInputEnabled = (p == 1);
            break;
        case 258:
            // Stored under the package's name hash, which lets response 259 find it again. A GUID
            // of 0 records that no button was current.
            RecordLastPackageButton(package->nameHash,
                                    package->pCurrentButton != nullptr ? package->pCurrentButton->GUID : 0);
            break;
        case 259: {
            // The remembered button comes first, then the one named by the parameter. If neither
            // is found, parameter 0 clears the current button and any other value leaves it alone.
            const std::uint32_t remembered = RecallLastPackageButton(package->nameHash);
            FEObject* button = remembered != 0 ? package->FindObjectByGUID(remembered) : nullptr;
            if (button == nullptr && p != 0) {
                button = package->FindObjectByGUID(p);
            }
            if (button != nullptr || p == 0) {
                package->SetCurrentButton(button, true, true, &sink);
            }
            break;
        }
        case 261:
        case 263:
            // Concerns just the controllers that caused the message and also belong to this
            // package: mask 0x3 with Controllers 0x2 gives 0x2.
            QueuePackageUserTransfer(package, r.ResponseID == 261, mask & package->Controllers);
            break;
        case 262:
        case 264:
            // Concerns all of the package's controllers among the first eight, whoever caused the
            // message.
            QueuePackageUserTransfer(package, r.ResponseID == 262, package->Controllers & 0xFFu);
            break;
        case 512:
            QueuePackageCommand(FEPackageCmd::kSwitch, package->Controllers, r.ParamName, nullptr, nullptr, nullptr);
            break;
        case 513:
            QueuePackageCommand(FEPackageCmd::kPush, package->Controllers, r.ParamName, nullptr, nullptr, nullptr);
            break;
        case 514:
            // Pushes the package once for every controller in the mask, lowest first, so that each
            // copy has a single owner. Mask 0x5 gives two pushes, with controller masks 1 and 4.
            for (std::uint32_t n = 0; n < 8; ++n) {
                if ((mask & (1u << n)) != 0) {
                    QueuePackageCommand(FEPackageCmd::kPush, 1u << n, r.ParamName, nullptr, nullptr, nullptr);
                }
            }
            break;
        case 515:
            QueuePackageCommand(FEPackageCmd::kPop, 0, nullptr, nullptr, nullptr, nullptr);
            break;
        case 516:
            // Pushes with controller mask 0, where 513 passes on the controllers of this package.
            QueuePackageCommand(FEPackageCmd::kPush, 0, r.ParamName, nullptr, nullptr, nullptr);
            break;
        case 704:
            (void)RecordPackageMarker(package->name);
            break;
        case 705:
            // Without a recorded marker the response does nothing.
            if (const char* marker = RecallPackageMarker()) {
                QueuePackageCommand(FEPackageCmd::kSwitch, package->Controllers, marker, nullptr, nullptr, nullptr);
            }
            break;
        case 706:
            ClearPackageMarkers();
            break;
        default:
            break;  // 260 only stops automatic navigation; 1281 ends a block; others do nothing
    }
}
