list(APPEND PLATFORM_SOURCES gx/gx.cpp)
list(APPEND PLATFORM_TESTS tests/gx_test.cpp)
