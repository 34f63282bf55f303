list(APPEND RENDER_FRAMEWORK_SOURCES presentation/bitmap_renderer.cpp presentation/presentation_quads.cpp
     presentation/string_renderer.cpp)
list(APPEND RENDER_FRAMEWORK_TESTS tests/presentation_renderers_test.cpp)
