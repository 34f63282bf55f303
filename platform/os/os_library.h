// Calls of a shared library the host opens at run time.
#pragma once
#include <dlfcn.h>

#include <cstdio>

// Looks the symbol up in the opened library and keeps it as the call; false when it is not there, said on
// standard error after `who` when one is given.
template <typename Call>
bool ResolveLibraryCall(void* library, const char* symbol, Call& call, const char* who = nullptr) {
    call = reinterpret_cast<Call>(dlsym(library, symbol));
    if (call == nullptr && who != nullptr) {
        std::fprintf(stderr, "%s: %s not found\n", who, symbol);
    }
    return call != nullptr;
}
