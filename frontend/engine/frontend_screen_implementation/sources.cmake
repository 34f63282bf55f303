list(APPEND FRONTEND_ENGINE_SOURCES frontend_screen_implementation/VN_FontDrawer.cpp
    frontend_screen_implementation/fe_debug_font.cpp)
list(APPEND FRONTEND_ENGINE_TESTS tests/font_drawer_test.cpp)
