/*
 * Holds each external service's hooks in a table indexed by enum value.
 */
#include "framework/services/service_hooks.h"

namespace KRELL {

namespace {
// Constant-initialised to null pointers, so hooks installed from static constructors survive.
ServiceHook gServiceHooks[static_cast<int>(ExternalService::Count)];
}

void InstallServiceHook(ExternalService service, const ServiceHook& hook) {
    gServiceHooks[static_cast<int>(service)] = hook;
}

const ServiceHook& GetServiceHook(ExternalService service) {
    return gServiceHooks[static_cast<int>(service)];
}

}  // namespace KRELL
