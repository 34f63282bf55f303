/*
 * Holds the one heap manager, built on the first call.
 */
#include "render/framework/heap_manager.h"

cHeapManager* cHeapManager::GetMe() {
    static cHeapManager manager;
    return &manager;
}
