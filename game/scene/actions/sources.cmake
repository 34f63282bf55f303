list(APPEND SCENE_SOURCES actions/tile_selection_action.cpp)
list(APPEND SCENE_TESTS tests/tile_selection_action_test.cpp)
