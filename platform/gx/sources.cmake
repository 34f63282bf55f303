list(APPEND PLATFORM_SOURCES gx/gx.cpp gx/gx_display.cpp)
list(APPEND PLATFORM_TESTS tests/gx_test.cpp)
