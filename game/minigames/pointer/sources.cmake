list(APPEND MINIGAMES_SOURCES
    pointer/minigame_pointer.cpp)
list(APPEND MINIGAMES_TESTS
    tests/pointer_test.cpp)
