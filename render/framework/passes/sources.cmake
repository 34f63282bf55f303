list(APPEND RENDER_FRAMEWORK_SOURCES passes/bloom_render.cpp passes/blur_passes.cpp passes/fade_render.cpp
     passes/fog_map_render.cpp passes/safe_zone_render.cpp)
list(APPEND RENDER_FRAMEWORK_TESTS tests/passes_test.cpp)
