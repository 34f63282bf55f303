list(APPEND FOUNDATION_SOURCES
    containers/default_allocator.cpp
    containers/mem_pool.cpp
    containers/tvp_container.cpp)
list(APPEND FOUNDATION_TESTS tests/containers_test.cpp)
