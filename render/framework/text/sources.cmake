list(APPEND RENDER_FRAMEWORK_SOURCES text/custom_glyph_set.cpp text/font_render_services.cpp text/orvik_font.cpp
     text/orvik_text.cpp)
list(APPEND RENDER_FRAMEWORK_TESTS tests/orvik_font_fixture.cpp tests/orvik_font_test.cpp tests/orvik_text_test.cpp)
