list(APPEND FRAMEWORK_SOURCES flow/game_state.cpp flow/game_flow_state_controller.cpp flow/game_states.cpp
     flow/load_level_state.cpp)
list(APPEND FRAMEWORK_TESTS tests/flow_controller_test.cpp tests/flow_level_load_test.cpp)
