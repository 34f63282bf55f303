list(APPEND FOUNDATION_SOURCES
    resources/aligned_memory.cpp
    resources/debug_formatter.cpp
    resources/resource_allocator.cpp
    resources/shared_globals.cpp)
list(APPEND FOUNDATION_TESTS tests/resources_test.cpp)
