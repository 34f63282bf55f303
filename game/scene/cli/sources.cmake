list(APPEND SCENE_SOURCES cli/text_render_device.cpp)
list(APPEND SCENE_TESTS tests/cli_text_render_device_test.cpp)
