list(APPEND PLATFORM_SOURCES wpad/live_keys.cpp wpad/live_remotes.cpp wpad/terminal_keys.cpp wpad/terminal_remote.cpp wpad/script_file.cpp wpad/wenc.cpp wpad/wpad.cpp)
list(APPEND PLATFORM_TESTS tests/terminal_keys_test.cpp tests/live_remotes_test.cpp)
