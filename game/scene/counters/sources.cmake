list(APPEND SCENE_SOURCES counters/game_scene_counter.cpp)
list(APPEND SCENE_TESTS tests/counters_game_scene_counter_test.cpp)
