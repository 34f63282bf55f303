list(APPEND MINIGAMES_SOURCES
    screens/intro_instruction_screens.cpp
    screens/results_screen.cpp)
list(APPEND MINIGAMES_TESTS)
