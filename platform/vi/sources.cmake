list(APPEND PLATFORM_SOURCES vi/vi.cpp vi/live_timing.cpp vi/live_video.cpp vi/sdl_calls.cpp)
list(APPEND PLATFORM_TESTS tests/live_video_test.cpp)
