// The leak check of the sanitizer build, for a process that ends without running its exit handlers.
#pragma once
#include <cstddef>

namespace Host {

// Memory outside the C++ heap that holds pointers into it (the console arenas): the leak check scans it
// as it scans globals and stacks, so what the engine keeps there is not reported as leaked.
void AddLeakRoots(const void* begin, std::size_t size);

// In a build with LeakSanitizer, checks the heap now and ends the process with the sanitizer's status
// when something leaked; in any other build, nothing.
void CheckForLeaks();

}  // namespace Host
