list(APPEND PLATFORM_SOURCES wpad/terminal_keys.cpp wpad/terminal_remote.cpp wpad/wenc.cpp wpad/wpad.cpp)
list(APPEND PLATFORM_TESTS tests/terminal_keys_test.cpp)
