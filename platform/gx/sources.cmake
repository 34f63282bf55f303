list(APPEND PLATFORM_SOURCES gx/display_tap.cpp gx/frame_capture.cpp gx/gx.cpp gx/gx_display.cpp gx/gx_draw.cpp gx/gx_vertex.cpp gx/png_image.cpp gx/rasteriser.cpp gx/rasteriser_copy.cpp gx/rasteriser_display_list.cpp gx/rasteriser_shade.cpp gx/rasteriser_state.cpp gx/rasteriser_bands.cpp gx/rasteriser_cover.cpp gx/large_pages.cpp gx/screen_picture.cpp gx/texel_decode.cpp gx/replay_hashes.cpp)
list(APPEND PLATFORM_TESTS tests/gx_test.cpp tests/large_pages_test.cpp tests/rasteriser_test.cpp tests/rasteriser_threads_test.cpp tests/rasteriser_bands_test.cpp tests/frame_capture_test.cpp tests/screen_picture_test.cpp)
list(APPEND PLATFORM_SOURCES gx/frame_hold.cpp gx/frame_skip.cpp gx/gx_recording.cpp gx/gx_replay.cpp)
list(APPEND PLATFORM_TESTS tests/gx_recording_test.cpp)
