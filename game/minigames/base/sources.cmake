list(APPEND MINIGAMES_SOURCES
    base/minigame_base.cpp
    base/minigame_component.cpp
    base/minigame_component_fe_package.cpp
    base/minigame_feng_screen.cpp)
list(APPEND MINIGAMES_TESTS)
