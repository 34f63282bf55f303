set(_trainride_sources
    trainride/minigame_trainride.cpp
    trainride/trainride_input.cpp
    trainride/trainride_per_player.cpp
    trainride/trainride_rules.cpp)
list(APPEND MINIGAMES_SOURCES helpers/sfx_handle.cpp ${_trainride_sources})
# The emitters' header and the sound definitions' header each define the sound-name hash; the ride's
# files keep their file-local helpers to themselves.
set_source_files_properties(helpers/sfx_handle.cpp ${_trainride_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND MINIGAMES_TESTS
    tests/trainride_rules_test.cpp
    tests/trainride_game_test.cpp)
