list(APPEND SCENE_SOURCES events/game_scene_manager.cpp)
list(APPEND SCENE_TESTS tests/events_game_scene_manager_test.cpp)
