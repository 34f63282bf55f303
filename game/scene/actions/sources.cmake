list(APPEND SCENE_SOURCES actions/action.cpp actions/action_manager.cpp actions/tile_selection_action.cpp)
list(APPEND SCENE_TESTS tests/actions_action_manager_test.cpp tests/tile_selection_action_test.cpp)
