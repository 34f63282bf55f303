list(APPEND PLATFORM_SOURCES dvd/dvd.cpp)
list(APPEND PLATFORM_TESTS tests/dvd_test.cpp)
# Where the build writes the demo disc: the disc the program plays when no "-disc" option is given.
set_property(SOURCE dvd/dvd.cpp APPEND PROPERTY COMPILE_DEFINITIONS "VANTOR_DEMO_DISC=\"${CMAKE_BINARY_DIR}/disc\"")
