list(APPEND SCENE_SOURCES events/game_scene_manager.cpp events/reverb_requests.cpp)
list(APPEND SCENE_TESTS tests/events_game_scene_manager_test.cpp)
# The reverb player's audio headers clash with the game's sound interface in one translation unit.
set_source_files_properties(events/reverb_requests.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
