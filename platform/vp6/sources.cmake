list(APPEND PLATFORM_SOURCES vp6/vp6.cpp vp6/vp6_libav.cpp vp6/libav_calls.cpp)
list(APPEND PLATFORM_TESTS tests/vp6_test.cpp)
