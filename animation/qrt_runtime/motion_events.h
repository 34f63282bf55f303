// Motion events: the markers a clip's frame window crossed, with looping and backwards play, per-view
// repeat suppression, the runtime-wide callback and the view's handler.
#pragma once
#include <cstdint>

#include "animation/anim_view_info.h"

using ChrCntl_EventCallback = void (*)(ChrCntl_AnimViewInfo_s* view, const ChrCntl_EventInfo_s* event);
void ChrCntl_EventsOut_RegisterEventHandler(ChrCntl_EventCallback callback);
void ChrCntl_EventsOut_ClearEventHistory(ChrCntl_AnimViewInfo_s* view);
