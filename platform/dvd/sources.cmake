list(APPEND PLATFORM_SOURCES dvd/dvd.cpp)
list(APPEND PLATFORM_TESTS tests/dvd_test.cpp)
