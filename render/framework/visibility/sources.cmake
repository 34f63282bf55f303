list(APPEND RENDER_FRAMEWORK_SOURCES visibility/level.cpp visibility/visibility.cpp visibility/zone_visibility.cpp)
list(APPEND RENDER_FRAMEWORK_TESTS tests/visibility_test.cpp)
