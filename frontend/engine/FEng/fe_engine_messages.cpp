// The engine's message queue: messages queued with a sender, a package, a target and the controllers that
// caused them, delivered in order.
#include "frontend/engine/FEng/fe_engine.h"
#include "frontend/engine/FEng/fe_package.h"
#include "frontend/engine/Interfaces/fe_game_interface.h"
#include "platform/os/os_report.h"

namespace {

// Looks for one object by address during a package walk. The result is sticky: once found is set,
// later callbacks cannot clear it.
class FEContains : public FEObjectCallback {
public:
    explicit FEContains(const FEObject* object) : mObject(object) {}
    bool Callback(FEObject* object) override {
        found = found || object == mObject;
        return !found;
    }
    bool found = false;

private:
    const FEObject* mObject;
};

// A null object is held by no package, so messages without a sender or target object do not match
// here.
bool Holds(const FEPackage* package, const FEObject* object) {
    if (object == nullptr) {
        return false;
    }
    FEContains contains(object);
    package->ForAllObjects(contains);
    return contains.found;
}

}  // namespace

// The short form puts the target code before the object, the long form after it. It queues with no
// package and a control mask of 0.
void FEngine::QueueMessage(const std::uint32_t msgID, FEObject* from, const std::uint32_t target,
                           FEObject* targetObject) {
    QueueMessage(msgID, from, nullptr, targetObject, target, 0);
}

// A target object takes precedence: the code is then stored as 0.
void FEngine::QueueMessage(const std::uint32_t msgID, FEObject* from, FEPackage* package, FEObject* targetObject,
                           const std::uint32_t targetCode, const std::uint32_t controlMask) {
    FEMessageNode* node = MsgQ.Alloc();
    if (node == nullptr) {
        OSReport("front-end message queue full: message 0x%08X dropped\n", msgID);
        return;
    }
    *node = FEMessageNode{from, targetObject, targetObject != nullptr ? 0u : targetCode, package, msgID, controlMask};
    if (bDebugMessages && pInterface != nullptr) {
        pInterface->DebugMessageQueued(msgID, from, package, targetObject, node->TargetCode, controlMask);
    }
}

// Marks messages in place, so queue positions do not shift. Call it while the package still has
// its objects, because Holds walks them.
void FEngine::PurgeMessagesOf(const FEPackage* package) {
    for (std::int32_t i = 0; i < MsgQ.GetNumElements(); ++i) {
        // The queue is a ring: with mLastFree 6, mCount 8 and four elements, slots 6, 7, 0 and 1
        // are visited.
        FEMessageNode* node = MsgQ.Get((MsgQ.mLastFree + i) % MsgQ.mCount);
        if (node->bPurged) {
            continue;
        }
        if (node->pFromPackage == package || Holds(package, node->pMsgFrom) || Holds(package, node->pMsgTarget)) {
            node->bPurged = true;
        }
    }
}
