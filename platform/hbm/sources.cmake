list(APPEND PLATFORM_SOURCES hbm/hbm.cpp)
list(APPEND PLATFORM_TESTS tests/hbm_test.cpp)
