list(APPEND PLATFORM_SOURCES wpad/wpad.cpp wpad/wenc.cpp)
