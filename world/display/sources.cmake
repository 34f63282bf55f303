list(APPEND WORLD_SOURCES
    display/debug_sphere.cpp
    display/display_utils.cpp
    display/text_display.cpp
    display/VN_FontDrawer.cpp)
list(APPEND WORLD_TESTS
    tests/display_utils_test.cpp
    tests/font_drawer_test.cpp)
