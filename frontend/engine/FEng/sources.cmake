list(APPEND FRONTEND_ENGINE_SOURCES
    FEng/fe_hash.cpp
    FEng/fe_list.cpp
    FEng/fe_memory.cpp)
list(APPEND FRONTEND_ENGINE_TESTS
    tests/fe_list_test.cpp)
