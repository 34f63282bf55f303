// The message identities of the main loop: core, logic (tick) and render messages.
#pragma once
#include "framework/messages/event_handler.h"

namespace ZTS {

// Core messages, registered by MainLoop::Open.
extern CEventId iMsgDeleteEventHandler;
extern CEventId iMsgDeleteEntity;
extern CEventId iMsgOnDeleteEntity;  // payload: the handler being destroyed
extern CEventId iMsgStartSystem;
extern CEventId iMsgStopSystem;

// Logic messages, registered by MainLoop::Logic::Open. The ticks carry the frame number.
extern CEventId iMsgSetRunningMode;
extern CEventId iMsgSetPausedMode;
extern CEventId iMsgSetFrozenMode;
extern CEventId iMsgRunningPreTick;
extern CEventId iMsgRunningTick;
extern CEventId iMsgRunningPostTick;
extern CEventId iMsgPausedPreTick;
extern CEventId iMsgPausedTick;
extern CEventId iMsgPausedPostTick;
extern CEventId iMsgGSCRunningPreTick;
extern CEventId iMsgGSCRunningTick;
extern CEventId iMsgGSCRunningPostTick;
extern CEventId iMsgGSCPausedPreTick;
extern CEventId iMsgGSCPausedTick;
extern CEventId iMsgGSCPausedPostTick;

// Render messages, registered by MainLoop::Render::Open. Payload: a camera pointer, always null.
extern CEventId iMsgDoRender;
extern CEventId iMsgDoRenderDirectorsCamera;
extern CEventId iMsgPreShowRaster;

// Null identities: never registered here.
extern CEventId iMsg_SetEnableDirectorsCamera;
extern CEventId iMsg_SetDisableDirectorsCamera;
extern CEventId iMsgRequestCurrentCameraMatrix;

}  // namespace ZTS
