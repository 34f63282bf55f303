/*
 * Keeps a table of distinct exit functions and one zeroed processor record, whose address
 * CPU_getinfo hands out.
 */
#include "foundation/threads/system_exit.h"

namespace SystemExit {
SYSTEMEXITFN exitfunctions[kExitFunctionSlots] = {};
}

namespace system_exit {
CPUINFO cpuinfo = {};
}

void SYSTEM_addexit(SYSTEMEXITFN function) {
    SYSTEMEXITFN* empty = nullptr;
    for (SYSTEMEXITFN& slot : SystemExit::exitfunctions) {
        // A null function matches the first empty slot and leaves here without storing anything.
        if (slot == function) {
            return;
        }
        if (slot == nullptr && empty == nullptr) {
            empty = &slot;
        }
    }
    if (empty != nullptr) {
        *empty = function;
    }
}

CPUINFO* CPU_getinfo() { return &system_exit::cpuinfo; }
