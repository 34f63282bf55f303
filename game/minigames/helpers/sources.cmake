list(APPEND MINIGAMES_SOURCES
    helpers/minigame_input_manager.cpp
    helpers/timeline_sound.cpp
    helpers/unique_random_list.cpp)
# The emitters' header and the sound definitions' header each define the sound-name hash.
set_source_files_properties(tests/fake_emitter_pool.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND MINIGAMES_TESTS tests/helpers_test.cpp tests/fake_emitter_pool.cpp)
