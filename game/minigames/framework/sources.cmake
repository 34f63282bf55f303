list(APPEND MINIGAMES_SOURCES framework/minigame_framework.cpp framework/minigame_names.cpp)
list(APPEND MINIGAMES_TESTS tests/minigame_framework_test.cpp)
