list(APPEND FOUNDATION_TESTS tests/time_test.cpp)
