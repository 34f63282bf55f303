list(APPEND FOUNDATION_SOURCES core/start_up_object.cpp)
list(APPEND FOUNDATION_TESTS tests/core_test.cpp)
