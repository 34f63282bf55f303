list(APPEND RENDER_FRAMEWORK_SOURCES shadows/shadow_render.cpp)
