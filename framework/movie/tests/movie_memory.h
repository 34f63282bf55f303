// The movie library's memory functions over the C heap for the movie tests, counting what is out.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/movie/movie_system.h"

namespace movie_test {

struct MovieHeap {
    static inline int outstanding = 0;
    static inline std::vector<std::string> names;

    static void* Alloc(const char* name, std::uint32_t size, int, int, int alignment, int) {
        ++outstanding;
        names.emplace_back(name);
        return std::aligned_alloc(
            128, (static_cast<std::size_t>(size) + 127) / 128 * 128 + (alignment > 128 ? alignment : 0));
    }
    static void Free(void* block, MOVRA::MOVRA_SYSTEM*) {
        --outstanding;
        std::free(block);
    }
};

// Installs the counting heap for a scope.
class ScopedMovieHeap {
public:
    ScopedMovieHeap() {
        MovieHeap::outstanding = 0;
        MovieHeap::names.clear();
        MOVRA::movra_sys.AllocMemFunc = MovieHeap::Alloc;
        MOVRA::movra_sys.FreeMemFunc = MovieHeap::Free;
    }
    ~ScopedMovieHeap() {
        MOVRA::movra_sys.AllocMemFunc = nullptr;
        MOVRA::movra_sys.FreeMemFunc = nullptr;
        Vp6::SetAllocator(nullptr);
    }
    ScopedMovieHeap(const ScopedMovieHeap&) = delete;
    ScopedMovieHeap& operator=(const ScopedMovieHeap&) = delete;
};

}  // namespace movie_test
