list(APPEND MINIGAMES_SOURCES
    helpers/sfx_handle.cpp
    trainride/minigame_trainride.cpp
    trainride/trainride_input.cpp
    trainride/trainride_per_player.cpp
    trainride/trainride_rules.cpp)
# The emitters' header and the sound definitions' header each define the sound-name hash.
set_source_files_properties(helpers/sfx_handle.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND MINIGAMES_TESTS
    tests/trainride_rules_test.cpp
    tests/trainride_game_test.cpp)
