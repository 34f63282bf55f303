/*
 * Defines the message identities that the main loop shares with its handlers; the Open functions
 * of the loop, its logic and its rendering each register their own part by name.
 */
#include "framework/loop/loop_messages.h"

namespace ZTS {

// constinit makes the compiler refuse an identity that needs construction at run time, so each is
// ready before dynamic initialisers in other files use it.
constinit CEventId iMsgDeleteEventHandler;
constinit CEventId iMsgDeleteEntity;
constinit CEventId iMsgOnDeleteEntity;
constinit CEventId iMsgStartSystem;
constinit CEventId iMsgStopSystem;

constinit CEventId iMsgSetRunningMode;
constinit CEventId iMsgSetPausedMode;
constinit CEventId iMsgSetFrozenMode;
// The loop selects its triple by address, so each identity has to remain one single object.
constinit CEventId iMsgRunningPreTick;
constinit CEventId iMsgRunningTick;
constinit CEventId iMsgRunningPostTick;
constinit CEventId iMsgPausedPreTick;
constinit CEventId iMsgPausedTick;
constinit CEventId iMsgPausedPostTick;
constinit CEventId iMsgGSCRunningPreTick;
constinit CEventId iMsgGSCRunningTick;
constinit CEventId iMsgGSCRunningPostTick;
constinit CEventId iMsgGSCPausedPreTick;
constinit CEventId iMsgGSCPausedTick;
constinit CEventId iMsgGSCPausedPostTick;

constinit CEventId iMsgDoRender;
constinit CEventId iMsgDoRenderDirectorsCamera;
constinit CEventId iMsgPreShowRaster;

constinit CEventId iMsg_SetEnableDirectorsCamera;
constinit CEventId iMsg_SetDisableDirectorsCamera;
constinit CEventId iMsgRequestCurrentCameraMatrix;

}  // namespace ZTS
