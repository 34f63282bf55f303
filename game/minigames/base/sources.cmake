list(APPEND MINIGAMES_SOURCES
    base/minigame_component.cpp)
list(APPEND MINIGAMES_TESTS)
