/*
 * Keeps the two shared callbacks in constant-initialised holders, so the references bound to them
 * here are already valid when other files' dynamic initialisers run.
 */
#include "frontend/engine/feng/fe_object_callbacks.h"

constinit StartUpObject<EnableCallBack> gEnableCallBackStartUp{"gEnableCallBack"};
constinit EnableCallBack& gEnableCallBack = gEnableCallBackStartUp.Object();
constinit StartUpObject<DisableCallBack> gDisableCallBackStartUp{"gDisableCallBack"};
constinit DisableCallBack& gDisableCallBack = gDisableCallBackStartUp.Object();

namespace {
const StartUpFallback gEnableCallBackOwnStartUp(gEnableCallBackStartUp);
const StartUpFallback gDisableCallBackOwnStartUp(gDisableCallBackStartUp);
}  // namespace
