// The two object callbacks a package runs over all its objects to clear or set their ignore flags.
#pragma once
#include "foundation/core/start_up_object.h"
#include "frontend/engine/feng/fe_object.h"

extern StartUpObject<EnableCallBack> gEnableCallBackStartUp;  // built by the program's start-up
extern EnableCallBack& gEnableCallBack;
extern StartUpObject<DisableCallBack> gDisableCallBackStartUp;
extern DisableCallBack& gDisableCallBack;
