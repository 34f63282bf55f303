/*
 * Forwards each VP6 call to the current backend, and routes the decoder's memory through
 * replaceable hooks. Backend and hooks are plain globals without a lock.
 */
#include "platform/vp6/vp6.h"

#include <cstdlib>

#include "platform/vp6/vp6_libav.h"

namespace {

iVp6Backend* s_pBackend = nullptr;
Vp6AllocHook s_Alloc = nullptr;
Vp6FreeHook s_Free = nullptr;

// Chosen anew on each call, so an instance must be stopped under the backend that started it:
// another backend would take the pointer for its own type.
iVp6Backend& Backend() {
    return s_pBackend != nullptr ? *s_pBackend : Vp6LibavBackend();
}

}  // namespace

iVp6Backend* VP6_SetBackend(iVp6Backend* backend) {
    iVp6Backend* previous = s_pBackend;
    s_pBackend = backend;
    return previous;
}

int VP6_VPInitLibrary() {
    return Backend().InitLibrary();
}
void VP6_VPDeInitLibrary() {
    Backend().DeInitLibrary();
}
int VP6_StartDecoder(VP6_INSTANCE* instance, int width, int height) {
    return Backend().StartDecoder(instance, width, height);
}
void VP6_StopDecoder(VP6_INSTANCE* instance) {
    Backend().StopDecoder(instance);
}
void VP6_SetPbParam(VP6_INSTANCE instance, int a, int b) {
    Backend().SetPbParam(instance, a, b);
}
int VP6_DecodeFrameToYUV(VP6_INSTANCE instance, const std::uint8_t* data, std::uint32_t size, int width, int height) {
    return Backend().DecodeFrameToYUV(instance, data, size, width, height);
}
int VP6_GetYUVConfig(VP6_INSTANCE instance, YUV_BUFFER_CONFIG* config) {
    return Backend().GetYUVConfig(instance, config);
}

// Change the pair only while no block is outstanding: duck_free uses the hook of the moment, not
// the one that allocated the block.
void VP6_SetMemoryHooks(Vp6AllocHook alloc, Vp6FreeHook free) {
    s_Alloc = alloc;
    s_Free = free;
}

void* duck_malloc(std::size_t size) {
    return s_Alloc != nullptr ? s_Alloc(size) : std::malloc(size);
}

void duck_free(void* block) {
    if (s_Free != nullptr) {
        s_Free(block);
    } else {
        std::free(block);
    }
}
