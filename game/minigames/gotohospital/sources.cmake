set(_gotohospital_sources
    gotohospital/gotohospital_input.cpp
    gotohospital/gotohospital_per_player.cpp
    gotohospital/gotohospital_rules.cpp
    gotohospital/minigame_gotohospital.cpp)
list(APPEND MINIGAMES_SOURCES ${_gotohospital_sources})
# The chase's files keep their file-local helpers to themselves.
set_source_files_properties(${_gotohospital_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND MINIGAMES_TESTS
    tests/gotohospital_rules_test.cpp
    tests/gotohospital_game_test.cpp)
