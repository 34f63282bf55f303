list(APPEND FOUNDATION_TESTS tests/core_test.cpp)
