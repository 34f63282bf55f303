list(APPEND FRONTEND_ENGINE_SOURCES
    FEng/fe_hash.cpp
    FEng/fe_list.cpp
    FEng/fe_maths.cpp
    FEng/fe_memory.cpp
    FEng/fe_multi_pool.cpp
    FEng/fe_ring_buffer.cpp)
list(APPEND FRONTEND_ENGINE_TESTS
    tests/fe_list_test.cpp
    tests/fe_maths_test.cpp
    tests/fe_pools_test.cpp)
