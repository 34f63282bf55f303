list(APPEND SCENE_SOURCES actions/action.cpp actions/action_manager.cpp)
list(APPEND SCENE_TESTS tests/actions_action_manager_test.cpp)
