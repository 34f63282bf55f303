list(APPEND PLATFORM_SOURCES pad/pad.cpp)
