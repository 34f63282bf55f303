set(_nearestrailroad_sources
    nearestrailroad/minigame_nearestrailroad.cpp
    nearestrailroad/nearestrailroad_input.cpp
    nearestrailroad/nearestrailroad_per_player.cpp
    nearestrailroad/nearestrailroad_rules.cpp)
list(APPEND MINIGAMES_SOURCES ${_nearestrailroad_sources})
# The emitters' header and the sound definitions' header each define the sound-name hash; the race's
# files keep their file-local helpers to themselves.
set_source_files_properties(${_nearestrailroad_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND MINIGAMES_TESTS
    tests/nearestrailroad_rules_test.cpp
    tests/nearestrailroad_game_test.cpp)
