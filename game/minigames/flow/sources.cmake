list(APPEND MINIGAMES_SOURCES flow/minigame_flow_manager.cpp flow/minigame_manager_flow.cpp)
list(APPEND MINIGAMES_TESTS tests/minigame_flow_manager_test.cpp)
