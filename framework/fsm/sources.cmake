list(APPEND FRAMEWORK_SOURCES fsm/finite_state_machine.cpp fsm/state_transition.cpp)
list(APPEND FRAMEWORK_TESTS tests/fsm_state_machine_test.cpp tests/fsm_state_transition_test.cpp)
