set(_schooltax_sources
    schooltax/minigame_schooltax.cpp
    schooltax/schooltax_book.cpp
    schooltax/schooltax_per_player.cpp
    schooltax/schooltax_pointer.cpp
    schooltax/schooltax_rules.cpp)
list(APPEND MINIGAMES_SOURCES ${_schooltax_sources})
# The school-bag game's files keep their file-local helpers to themselves.
set_source_files_properties(${_schooltax_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND MINIGAMES_TESTS
    tests/schooltax_rules_test.cpp
    tests/schooltax_game_test.cpp)
