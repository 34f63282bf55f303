list(APPEND INPUT_TESTS tests/control_mapper_test.cpp tests/input_manager_test.cpp tests/motion_test.cpp
     tests/pad_manager_test.cpp tests/pointer_test.cpp tests/rumble_test.cpp tests/speaker_test.cpp)
